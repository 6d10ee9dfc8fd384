#pragma once

#include <cstdint>
#include <string>

#include "dataio/import_context.h"
#include "dataio/readers/reader_log.h"

// Column exports of Syscal and Prosys resistivity meters: comma-separated ".csv" files
// and tab- or blank-separated text, with a header line holding "Spa.1" or "xA (m)".
// The readings, IP windows, water depth and resistivity of underwater surveys, a GPS
// track and electrode elevations are converted into the own measurement format and
// read from there.

namespace qv {

// The name under which the Syscal reader gives its reasons.
inline constexpr const char* SyscalReaderName = "Syscal/Prosys reader";

// Reads the file; the result of the own-format reader on the converted data, or -1.
// What could not be read is shown in one message (a refusal goes to the dispatcher).
int ReadSyscalCsv(ImportSession& session, const std::string& fileName);

// As ReadSyscalCsv, but what could not be read is left in `log` for the caller to
// show. `recognised` tells whether the file had the header line of such an export.
int ConvertSyscalFile(ImportSession& session, const std::string& fileName, ReaderLog& log,
                      bool& recognised);

// The converted file and what the reader sets beside it once the data are read.
struct SyscalConversion {
  bool recognised = false;  // the file has the header line of such an export
  bool converted = false;   // `text` holds the converted own-format file
  std::string text;
  // (position along the line, water resistivity) of the water-resistivity meter.
  arofcomplexM waterResistivity;
  double pulseTime = NoValue;  // s; NoValue when the file gives none
  std::int32_t utmZone = 0;    // of the last converted GPS fix; 0 for none
};

// Converts the file into the own measurement format, asking the host and the user
// what the file leaves open (distances of the GPS and water meters, units of the GPS
// fixes, positions along the ground).
SyscalConversion ConvertSyscalExport(ImportContext& host, const std::string& fileName,
                                     ReaderLog& log);

}  // namespace qv
