#pragma once

#include <string>
#include <vector>

#include "dataio/import_context.h"
#include "dataio/readers/reader_log.h"

// The text export of GDD resistivity/IP receivers: a free header with the IP window
// timing, a line of column names ("c1"/"tx1", "p1"/"rx1", "vp", "in", "m", windows
// "ip1" or "m1", ...) and one reading per line. A file with several survey lines
// offers one of them in "Select line"; pole-dipole readings may send the remote
// current electrode to infinity ("Remote to infinite?").

namespace qv {

// The own-format reader's result on the converted file, or -1. Sets the instrument
// "GDD" and the data file's name after a successful read.
int OpenGDDFile(ImportSession& session, const std::string& fileName);

struct GddConversion {
  bool converted = false;  // `text` holds the converted own-format file
  std::string text;
};

// The conversion alone (the questions and "Select line" are asked here); what cannot be
// read goes into the log.
GddConversion ConvertGddFile(ImportContext& host, const std::string& fileName, ReaderLog& log);

// The centre times (s) of the windows of a timing line (lower-cased), which gives the
// delay and the window widths in milliseconds. False for a line without the unit
// "(ms)" (read in milliseconds all the same).
bool GddWindowTimes(const std::string& line, std::vector<double>& times);

}  // namespace qv
