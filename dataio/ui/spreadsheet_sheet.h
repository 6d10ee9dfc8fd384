#pragma once

#include <cstdint>
#include <string>

#include "dataio/readers/column_import.h"

// The first sheet of a workbook as text cells: ".xls" by our own bounds-checked reader
// (readers/xls_sheet.h), ".xlsx" from its zip container, whose every entry is bounded in
// size and in compression ratio before it is unpacked, so that a damaged or hostile
// workbook cannot exhaust the memory.

namespace qv {

inline constexpr std::uint64_t kMaxXlsxEntryBytes = 64ull << 20;
inline constexpr std::uint64_t kMaxXlsxRatio = 200;

// False, with the reason naming the file (and the entry) in `error`; `rows` is then empty.
bool ReadXlsxSheet(const std::string& fileName, ImportGrid& rows, std::string& error);

// ".xls" or ".xlsx" by the lower-cased extension.
bool ReadSpreadsheetSheet(const std::string& fileName, ImportGrid& rows, std::string& error);

}  // namespace qv
