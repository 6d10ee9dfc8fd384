#pragma once

#include <string>

#include "dataio/import_context.h"

// ABEM ".amp" exports: free lines, then a header line of column names (the first line
// with "A(x)"), then one line of fields per reading.

namespace qv {

// ReadAbemAmpFile: 0 when readings were read into the raw table; -1 (and nothing
// changed) without a header, without the columns of a current and a potential electrode
// and of the apparent resistivity, or without a usable reading.
int ReadAbemAmpFile(ImportSession& session, const std::string& fileName);

// The header line of names as the columns are found: every single blank between two
// other characters removed ("App. R" is one name), names apart by more blanks or tabs.
std::string JoinHeaderNames(const std::string& header);

}  // namespace qv
