#pragma once

#include <string>
#include <string_view>
#include <vector>

// The converted own-format table built cell by cell, for readers that join several
// files or whose files may each lack a column: every row fills the cells it has, the
// header names each column some row filled (in the reader's fixed order), and a cell a
// row left empty is "*". So files with different columns join under one header line.

namespace qv {

class HandOffTable {
 public:
  // The column keys in the order of the header line.
  explicit HandOffTable(std::vector<std::string> keys);

  // The position of a key given to the constructor; -1 for any other text.
  int Column(std::string_view key) const;
  // The header names the column even when no row fills it.
  void Use(int column);
  bool Used(int column) const;

  void NewRow();
  // A cell of the row begun last (the column is used from now on).
  void Set(int column, std::string token);
  // NumberToken of the value; "*" for the no-value mark.
  void SetNumber(int column, double value);
  // Forgets the row begun last (a reading left out after it was begun).
  void DropRow();
  int RowCount() const { return static_cast<int>(rows_.size()); }

  // `preamble` (whole lines), the header line, one line per row, then `tail`.
  std::string Text(const std::string& preamble = {}, const std::string& tail = {}) const;

 private:
  std::vector<std::string> keys_;
  std::vector<bool> used_;
  std::vector<std::vector<std::string>> rows_;
};

// The value as a cell: NumberToken, "*" for the no-value mark and non-finite values.
std::string CellToken(double value);

// The keys "ipi1" ... "ipi<count>" of the IP window columns.
std::vector<std::string> WindowKeys(int count);

// The "#chan_time" line of the windows `windows` (numbers from 1, ascending) from the
// times of windows 1, 2, ... of the file: each window its own time when the list
// reaches every one of them, else the whole list in order. Empty without times.
std::string ChannelTimeLine(const std::vector<double>& times, const std::vector<int>& windows);

}  // namespace qv
