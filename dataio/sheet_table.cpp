/*
 * Keeps a table of text cells that grows as cells are set, and writes it as a workbook or as
 * delimited text. A workbook is built by libxlsxwriter in a scratch file, whose bytes are read
 * back and then replace the target; text is built in memory and takes the same last step. Any
 * failure before that step shows a warning and leaves the target untouched. Whether a cell is a
 * number is decided only while the workbook is written, from its text alone.
 */
#include "dataio/sheet_table.h"

#include <xlsxwriter.h>

#include <unistd.h>
#include <atomic>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/file_replace.h"
#include "platform/messages.h"
#include "platform/private_folder.h"

namespace qv {

namespace {

// What one worksheet of the format holds.
constexpr int kSheetRows = 1048576;
constexpr int kSheetColumns = 16384;

// SheetTable::At returns a reference, so a cell outside the table needs a string that outlives the
// call.
const std::string& EmptyText() {
  static const std::string empty;
  return empty;
}

void Refuse(const std::string& fileName, const std::string& reason) {
  platform::ShowMessage("The file " + fileName + " could not be written: " + reason + ".",
                        platform::MessageKind::Warning);
}

// A fresh name in the private folder for the workbook while it is put together.
std::string ScratchName() {
  // The process id keeps running programs apart, the counter the calls within one; being atomic,
  // it gives different names to several threads too.
  static std::atomic<int> counter{0};
  return platform::PrivateFolder() + "sheet-" + std::to_string(::getpid()) + "-" +
         std::to_string(counter.fetch_add(1)) + ".xlsx";
}

}  // namespace

// A negative column or row is ignored. Each row has its own width: setting column 5 in a new row
// makes six cells there and leaves the other rows alone.
void SheetTable::Set(int column, int row, std::string text) {
  if (column < 0 || row < 0) return;
  if (row >= RowCount()) rows_.resize(static_cast<std::size_t>(row) + 1);
  std::vector<std::string>& cells = rows_[static_cast<std::size_t>(row)];
  if (column >= static_cast<int>(cells.size())) cells.resize(static_cast<std::size_t>(column) + 1);
  cells[static_cast<std::size_t>(column)] = std::move(text);
}

const std::string& SheetTable::At(int column, int row) const {
  if (row < 0 || row >= RowCount() || column < 0) return EmptyText();
  const std::vector<std::string>& cells = rows_[static_cast<std::size_t>(row)];
  return column < static_cast<int>(cells.size()) ? cells[static_cast<std::size_t>(column)]
                                                 : EmptyText();
}

int SheetTable::ColumnCount() const {
  std::size_t widest = 0;
  for (const auto& cells : rows_) widest = std::max(widest, cells.size());
  return static_cast<int>(widest);
}

// std::from_chars knows only the point, whatever the locale, so the comma is replaced first:
// "12,5" gives 12.5 with decimalComma and stays text without it.
bool SheetCellNumber(const std::string& text, bool decimalComma, double& value) {
  if (text.empty()) return false;
  std::string plain = text;
  if (decimalComma) {
    const std::size_t comma = plain.find(',');
    if (comma != std::string::npos) plain[comma] = '.';
  }
  const char* first = plain.data();
  const char* last = first + plain.size();
  // std::from_chars does not accept a leading plus sign.
  if (*first == '+') ++first;
  const auto [end, ec] = std::from_chars(first, last, value);
  // The whole text must be used up, so "12 m" stays text; the last test turns away "inf" and
  // "nan", which std::from_chars would take.
  return ec == std::errc() && end == last && std::isfinite(value);
}

bool SaveSheetWorkbook(const SheetTable& table, const std::string& fileName, bool decimalComma) {
  if (table.RowCount() > kSheetRows || table.ColumnCount() > kSheetColumns) {
    Refuse(fileName, "the table has " + std::to_string(table.RowCount()) + " rows and " +
                         std::to_string(table.ColumnCount()) + " columns, a sheet holds at most " +
                         std::to_string(kSheetRows) + " rows and " + std::to_string(kSheetColumns) +
                         " columns");
    return false;
  }
  if (platform::PrivateFolder().empty()) {
    Refuse(fileName, "there is no folder for temporary files");
    return false;
  }
  // The library writes under a name of its own in the private folder; the finished
  // workbook then replaces the target whole.
  const std::string scratch = ScratchName();
  std::error_code ec;
  std::filesystem::remove(scratch, ec);
  std::string tmpdir = platform::PrivateFolder();
  lxw_workbook_options options{};
  // Sends the library's own temporary files to the private folder as well.
  options.tmpdir = tmpdir.data();
  lxw_workbook* book = workbook_new_opt(scratch.c_str(), &options);
  if (!book) {
    Refuse(fileName, "the workbook could not be started");
    return false;
  }
  lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
  bool ok = sheet != nullptr;
  for (int r = 0; ok && r < table.RowCount(); ++r)
    for (int c = 0; ok && c < table.ColumnCount(); ++c) {
      const std::string& text = table.At(c, r);
      if (text.empty()) continue;
      double value = 0.0;
      const lxw_error e =
          SheetCellNumber(text, decimalComma, value)
              ? worksheet_write_number(sheet, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c),
                                       value, nullptr)
              : worksheet_write_string(sheet, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c),
                                       text.c_str(), nullptr);
      ok = e == LXW_NO_ERROR;
    }
  // Closing writes the file and frees the workbook, so it has to run even after a cell has failed,
  // and before the scratch file is read.
  const lxw_error closed = workbook_close(book);
  std::string bytes;
  if (ok && closed == LXW_NO_ERROR) {
    std::ifstream in(scratch, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    ok = in.good() || in.eof();
  } else {
    ok = false;
  }
  // Removed before the result is judged, so success and failure alike clear it away.
  std::filesystem::remove(scratch, ec);
  if (!ok || bytes.empty()) {
    Refuse(fileName, closed != LXW_NO_ERROR ? lxw_strerror(closed) : "the workbook failed");
    return false;
  }
  return platform::WriteFileReplacing(fileName, bytes);
}

// Every line is padded to the widest row and so has the same number of separators. Cells are
// joined unquoted, so the separator must be a character that no cell contains.
std::string SheetText(const SheetTable& table, char separator) {
  std::string text;
  const int columns = table.ColumnCount();
  for (int r = 0; r < table.RowCount(); ++r) {
    for (int c = 0; c < columns; ++c) {
      if (c > 0) text += separator;
      text += table.At(c, r);
    }
    text += "\r\n";
  }
  return text;
}

bool SaveSheetText(const SheetTable& table, const std::string& fileName, char separator) {
  return platform::WriteFileReplacing(fileName, SheetText(table, separator));
}

}  // namespace qv
