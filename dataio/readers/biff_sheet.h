#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "dataio/readers/column_import.h"

// The cells of the first worksheet of a workbook stream of binary Excel files: BIFF8
// (Excel 97 to 2003) and BIFF5 (Excel 5 and 95), told apart by the stream's first
// record. Only the records that carry cell values are read: numbers (NUMBER, RK,
// MULRK), texts (LABEL, LABELSST with the shared string table, RSTRING), the cached
// results of formulas (FORMULA, STRING) and booleans (BOOLERR). Numbers appear in their
// shortest exact notation, texts in UTF-8; number formats (dates among them) are not
// applied.
//
// Every length and count of a record is checked against the bytes of its record, every
// row and column against what a sheet of the format can hold, and the sheet's size and
// text against the limits below, so that the grid can never grow beyond them whatever
// the stream says.

namespace qv {

// At most this many cells (rows times columns of the grid) are read from a sheet.
inline constexpr long long kMaxSheetCells = 1000000;
// At most this much text (bytes of UTF-8) is read from a sheet.
inline constexpr std::size_t kMaxSheetTextBytes = std::size_t{32} << 20;

// False with the reason in `reason`; `rows` is then empty. The grid spans the cells the
// sheet holds, from row and column 0; an empty sheet gives no rows.
bool ReadBiffFirstSheet(std::string_view stream, ImportGrid& rows, std::string& reason);

}  // namespace qv
