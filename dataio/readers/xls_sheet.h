#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dataio/readers/biff_sheet.h"
#include "dataio/readers/column_import.h"

// The first sheet of a binary Excel workbook (".xls"), read by our own reader of the
// compound file and its workbook stream: every cell as text, numbers in their shortest
// exact notation. A damaged workbook is refused with a reason; whatever it declares,
// the reader never takes more memory than a small multiple of the file's size and the
// sheet limits of biff_sheet.h.

namespace qv {

// Workbooks larger than this are not read (a sheet of the import's size is a few MB).
inline constexpr std::uint64_t kMaxXlsFileBytes = std::uint64_t{64} << 20;

// False, with the reason (naming the file) in `error`, when the workbook cannot be read;
// `rows` is then empty.
bool ReadXlsSheet(const std::string& fileName, ImportGrid& rows, std::string& error);

// The same for the bytes of a workbook; the reason does not name a file.
bool ReadXlsBytes(std::string_view bytes, ImportGrid& rows, std::string& reason);

}  // namespace qv
