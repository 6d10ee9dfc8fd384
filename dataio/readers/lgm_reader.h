#pragma once

#include <string>

#include "dataio/import_context.h"
#include "dataio/readers/reader_log.h"

// The ".tx0" files of the LGM resistivity meter: a header that lists the electrodes
// ("* Electrode [  1] x y z (m) = ..."), then a data section ("* Data ***") with a
// legend of column names, a line of units and one reading per line naming its
// electrodes by number ("-" for a value not measured).

namespace qv {

// -1 when the file has no data section, no voltage or current column, no readings or
// no electrodes; else the own-format reader's result on the converted file. Sets the
// instrument after a successful read.
int OpenLipman(ImportSession& session, const std::string& fileName);

struct LgmConversion {
  bool converted = false;  // `text` holds the converted own-format file
  std::string text;
};

// The conversion alone; what cannot be read goes into the log.
LgmConversion ConvertLgmFile(const std::string& fileName, ReaderLog& log);

}  // namespace qv
