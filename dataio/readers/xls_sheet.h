#pragma once

#include <string>

#include "dataio/readers/column_import.h"

// The first sheet of a binary Excel workbook (".xls"), read with FreeXL: every cell as
// text, numbers in their shortest exact notation.

namespace qv {

// At most this many cells are read from a sheet.
inline constexpr long long kMaxSheetCells = 1000000;

// False, with the reason (naming the file) in `error`, when the workbook cannot be read;
// `rows` is then empty.
bool ReadXlsSheet(const std::string& fileName, ImportGrid& rows, std::string& error);

}  // namespace qv
