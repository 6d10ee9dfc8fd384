#pragma once

#include <string>
#include <vector>

// A table of text cells addressed by column and row (both from 0), as the spreadsheet
// exports fill it, and its two writers: an Office Open XML workbook (a cell whose text
// is a number becomes a number cell) and delimited text. The table grows with what is
// put into it, so nothing is cut off.

namespace qv {

class SheetTable {
 public:
  void Clear() { rows_.clear(); }
  // Sets the text of a cell, growing the table as needed.
  void Set(int column, int row, std::string text);
  // The text of a cell; empty outside the table.
  const std::string& At(int column, int row) const;
  int RowCount() const { return static_cast<int>(rows_.size()); }
  // The widest row's cell count.
  int ColumnCount() const;

 private:
  std::vector<std::vector<std::string>> rows_;
};

// The number a cell's text stands for: the whole text a decimal number, the first comma
// read as a point when `decimalComma`. False for anything else (empty, "*", words).
bool SheetCellNumber(const std::string& text, bool decimalComma, double& value);

// An Office Open XML workbook of one sheet holding the table; numbers as number cells.
// Written whole or not at all; false after the message naming the file when it cannot
// be written.
bool SaveSheetWorkbook(const SheetTable& table, const std::string& fileName, bool decimalComma);

// The table as text: one line per row (CR LF), the cells joined by `separator`.
bool SaveSheetText(const SheetTable& table, const std::string& fileName, char separator);
std::string SheetText(const SheetTable& table, char separator);

}  // namespace qv
