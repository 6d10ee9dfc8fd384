#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dataio/import_context.h"
#include "dataio/readers/reader_log.h"

// Column text files of the Omega-48 and Skala-48/64 resistivity meters: a header line
// of column names, then one reading per line. Every file of the open dialog's list is
// read; several files are joined, each with its own position shift, or (Skala) read as
// a time-lapse series with one resistance channel per file.

namespace qv {

// The own-format reader's result on the converted files, or -1.
int ReadOmegaFile(ImportSession& session, const std::string& fileName);
int ReadSkalaCsv(ImportSession& session, const std::string& fileName);

struct MeterConversion {
  bool converted = false;  // `text` holds the converted own-format file
  std::string text;
};

// The conversions alone; what cannot be read goes into the log. The questions (shifts,
// time lapse) are asked here, none in a batch run of `host`.
MeterConversion ConvertOmegaFiles(ImportContext& host, const std::vector<std::string>& names,
                                  ReaderLog& log);
MeterConversion ConvertSkalaFiles(ImportContext& host, const std::vector<std::string>& names,
                                  ReaderLog& log);

// The fields of a data line of either meter: lower-cased, its separators made blanks
// (Skala: commas and semicolons; Omega: commas, when the line as it stands gives fewer
// than 4 numbers), and neighbouring fields that are both no number joined by "-" into
// one, so that a remark of several words keeps the columns after it in place.
std::vector<std::string> PrepareMeterRow(std::string_view line, bool skala);

}  // namespace qv
