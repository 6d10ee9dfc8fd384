#pragma once

#include <string>
#include <vector>

#include "dataio/import_context.h"
#include "dataio/readers/reader_log.h"

// The text exports (".tsv") of MAE resistivity meters: a free header with Italian
// keywords (the place "località", the reference coordinates "riferimento", the array
// "configurazione", the electrode spacing "interdistanza"), a line of column names and
// one reading per line naming its electrodes by number. Several files join into one
// data set, each placed with its own spacing and a shift asked from the user.

namespace qv {

// The own-format reader's result on the converted files, or -1. After a successful
// read the project information takes the instrument "MAE instruments" and the
// territory and coordinates the header gave.
int OpenMAEDataFile(ImportSession& session, const std::string& fileName);

struct MaeConversion {
  bool converted = false;  // `text` holds the converted own-format file
  std::string text;
  std::string territory;    // empty when no header gave one
  std::string coordinates;  // likewise
};

// The conversion alone (the shifts are asked here, none in a batch run); what cannot
// be read goes into the log.
MaeConversion ConvertMaeFiles(ImportContext& host, const std::vector<std::string>& names,
                              ReaderLog& log);

}  // namespace qv
