#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dataio/import_context.h"
#include "dataio/readers/reader_log.h"

// Tab-separated text exports of ABEM Terrameter instruments (a header line with
// "A(x)", ..., "R(Ohm)", "Var(%)", IP windows "IP#n", GPS fixes). ".txt" and ".csv"
// files are offered to the Syscal reader first; what it refuses is read here.

namespace qv {

// The result of the Syscal reader when it reads the file, else the own-format
// reader's result on the converted Terrameter data, or -1. What could not be read is
// shown in one message (of the reader the file belongs to).
int ReadTerrameterText(ImportSession& session, const std::string& fileName);

struct TerrameterConversion {
  bool converted = false;  // `text` holds the converted own-format file
  std::string text;
  std::int32_t utmZone = 0;  // of the mean GPS position; 0 for none
};

// Converts a Terrameter export into the own measurement format (without offering it to
// the Syscal reader); what cannot be read goes into the log.
TerrameterConversion ConvertTerrameterExport(const std::string& fileName, ReaderLog& log);

// The fields of a tab-separated line, an empty field between two tabs kept as a field
// of one blank; a tab at the start or the end of the line gives no field. The first
// `skip` fields are left out.
std::vector<std::string> SplitTabFieldsKeepEmpty(std::string_view line, int skip);

}  // namespace qv
