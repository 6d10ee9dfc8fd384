#pragma once

#include <string>

#include "dataio/import_context.h"
#include "dataio/readers/reader_log.h"

// The files of Zonge receivers: field files (".fld", "h" header and "d" reading lines
// of complex resistivity, time-domain or frequency-domain IP) and averaged files
// (".avg", a line of column names and one reading per line). Both gather one record per
// electrode configuration and channel, average repeated readings, ask in "Settings" how
// station numbers become positions, and merge the channels of one configuration into
// one row.

namespace qv {

// The own-format reader's result on the converted file, or -1. They set no
// instrument name.
int OpenZongeFile(ImportSession& session, const std::string& fileName);   // ".fld"
int OpenZongeFile1(ImportSession& session, const std::string& fileName);  // ".avg"

struct ZongeConversion {
  bool converted = false;  // `text` holds the converted own-format file
  std::string text;
};

// The conversions alone ("Settings" is asked here); what cannot be read goes into the
// log.
ZongeConversion ConvertZongeFieldFile(ImportContext& host, const std::string& fileName,
                                      ReaderLog& log);
ZongeConversion ConvertZongeAveragedFile(ImportContext& host, const std::string& fileName,
                                         ReaderLog& log);

}  // namespace qv
