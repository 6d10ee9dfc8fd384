#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dataio/import_context.h"
#include "dataio/readers/reader_log.h"

// Res2dInv data files in the keyword form: the standard arrays 1 to 8 (position,
// spacing and factor per line), the offset pole-dipole (10) and the general array (11),
// with time sections, error estimates, remote electrodes, IP values or windows, global
// coordinates, topography and an underwater survey. Several files chosen together are
// joined into one data set.

namespace qv {

struct Res2dInvConversion {
  bool converted = false;  // `text` holds the own-format file
  std::string text;
  double pulseTime = NoValue;         // from the IP windows, s; NoValue when not given
  std::int32_t electrodeLayout = -1;  // 1 global coordinates, 2 equatorial dipole-dipole
  std::int32_t utmZone = 0;           // of coordinates converted from degrees; 0 for none
  // Not converted because the file is of the borehole form, whose reader has already
  // told the user why it could not read it.
  bool explainedElsewhere = false;
};

// Converts the files, in order, into one own-format file. `fileName` is the file the
// dispatcher was given: the log is named after it, and when it is of array type 12 or 13
// the general-array reader has already told why it could not read it. What cannot be
// read goes into the log; a refused or damaged file stops the conversion.
Res2dInvConversion ConvertRes2dInvFiles(ImportContext& host, const std::vector<std::string>& names,
                                        const std::string& fileName, ReaderLog& log);

// ReadRes2dInvFile: reads the files of the open dialog's list (the file name alone when
// the list is empty). -1 for a refused array type or a damaged file, with the open
// dialog's list unchanged; otherwise ParseDataTable's result on the converted file,
// raised to 1 when the file is an inversion file (".inv") whose model the host reads.
int ReadRes2dInvFile(ImportSession& session, const std::string& fileName);

}  // namespace qv
