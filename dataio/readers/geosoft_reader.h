#pragma once

#include <string>

#include "dataio/import_context.h"
#include "dataio/readers/reader_log.h"

// Geosoft column exports of resistivity/IP surveys: a free header (the window timing
// "t=", the array "pldp"), a line of column names (electrode east, north and elevation,
// or C1/P1 style positions; Vp, current, apparent resistivity, chargeability, IP
// windows "ip[n]") and one reading per line. The east coordinate is the position along
// the line (north serves where no east is given); electrode elevations become the
// topography with the electrodes on it.

namespace qv {

// The own-format reader's result on the converted file, or -1. Sets the data file's
// name after a successful read.
int OpenGeosoftFile(ImportSession& session, const std::string& fileName);

struct GeosoftConversion {
  bool converted = false;  // `text` holds the converted own-format file
  std::string text;
};

// The conversion alone (the IP unit is asked here); what cannot be read goes into the
// log.
GeosoftConversion ConvertGeosoftFile(ImportContext& host, const std::string& fileName,
                                     ReaderLog& log);

}  // namespace qv
