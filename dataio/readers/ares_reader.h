#pragma once

#include <string>

#include "dataio/import_context.h"
#include "dataio/readers/reader_log.h"

// Text exports of ARES resistivity instruments (".dat", ".2dm"): a free header with the
// electrode distance and the IP timing, then a column table whose header names the
// columns.

namespace qv {

struct AresConversion {
  bool ownFormat = false;  // a column header with electrode and voltage columns was found
  bool converted = false;  // at least one data line was written into `text`
  std::string text;
  double pulseTime = NoValue;  // s, from a "pulse len" line; NoValue when not given
};

// Converts the export into the own measurement format; what cannot be read goes into
// the log.
AresConversion ConvertAresFile(const std::string& fileName, ReaderLog& log);

// ReadAresFile: ParseDataTable's result on the converted file, and the instrument
// "ARES"; -1 when the file is no ARES export or holds no usable line (the dispatcher
// then offers it to the Res2dInv readers). Only a file with an ARES column header has
// its problems shown: other ".dat" files are not this reader's.
int ReadAresFile(ImportSession& session, const std::string& fileName);

}  // namespace qv
