#pragma once

#include <string>

#include "dataio/import_context.h"
#include "dataio/readers/reader_log.h"

// Res2dInv data files of the borehole form (array types 12 and 13): every data line
// gives its electrodes as (x, z) pairs; a block of surface electrodes may give the
// topography.

namespace qv {

// Name of the converted file in the private folder.
inline constexpr const char* GeneralArrayHandOffName = "tmp.qvd";

struct GeneralArrayConversion {
  bool ownFormat = false;  // line 3 names array type 12 or 13
  bool converted = false;  // `text` holds the own-format file
  std::string text;
};

// Converts the file into the own measurement format. A file of another array type is
// not this reader's (ownFormat false) and leaves the log untouched; a file of type 12
// or 13 that cannot be read gives the reason in the log.
GeneralArrayConversion ConvertGeneralArrayFile(const std::string& fileName, ReaderLog& log);

// ReadGeneralArrayFile: -1 (and the open dialog's list unchanged) for a file of another
// array type, which the dispatcher then offers to the keyword reader, and for a file
// that ends before its data; otherwise ParseDataTable's result on the converted file.
int ReadGeneralArrayFile(ImportSession& session, const std::string& fileName);

}  // namespace qv
