#pragma once

#include <string>
#include <vector>

#include "dataio/import_context.h"
#include "dataio/readers/reader_log.h"

// The ".ip" files of the SmartTEM-24 instrument: settings lines (the electrode
// configuration, the window start and end times), a header line with "c1" and "p1",
// then one reading per line (electrode coordinates, current, voltage, apparent
// resistivity, self-potential, IP windows). Every file of the open dialog's list is
// read, each with its own position shift.

namespace qv {

// The own-format reader's result on the converted files, or -1.
int ReadSmartTemIpFile(ImportSession& session, const std::string& fileName);

struct SmartTemConversion {
  bool converted = false;  // `text` holds the converted own-format file
  std::string text;
};

// The conversion alone (the shifts are asked here); what cannot be read goes into the
// log.
SmartTemConversion ConvertSmartTemFiles(ImportContext& host, const std::vector<std::string>& names,
                                        ReaderLog& log);

}  // namespace qv
