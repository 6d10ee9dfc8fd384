/*
 * Builds a text table cell by cell: a reader begins a row, fills the cells it has and takes the
 * finished text at the end. Keys, used marks and the cells of a row share one column order, so a
 * single index addresses all three. Filling a cell marks its column, and only marked columns are
 * written, in the header as in the rows, which keeps the two aligned.
 */
#include "dataio/readers/hand_off_table.h"

#include <cmath>

#include "dataio/readers/reader_fields.h"
#include "numeric/arrays.h"

namespace qv {

HandOffTable::HandOffTable(std::vector<std::string> keys)
    : keys_(std::move(keys)), used_(keys_.size(), false) {}

int HandOffTable::Column(std::string_view key) const {
  for (std::size_t i = 0; i < keys_.size(); ++i)
    if (keys_[i] == key) return static_cast<int>(i);
  return -1;
}

void HandOffTable::Use(int column) {
  if (column >= 0 && column < static_cast<int>(used_.size()))
    used_[static_cast<std::size_t>(column)] = true;
}

bool HandOffTable::Used(int column) const {
  return column >= 0 && column < static_cast<int>(used_.size()) &&
         used_[static_cast<std::size_t>(column)];
}

void HandOffTable::NewRow() {
  rows_.emplace_back(keys_.size(), "*");
}

void HandOffTable::Set(int column, std::string token) {
  // Column gives -1 for an unknown key, and a token for it is dropped here, as is one set before
  // the first row.
  if (rows_.empty() || column < 0 || column >= static_cast<int>(keys_.size())) return;
  rows_.back()[static_cast<std::size_t>(column)] = std::move(token);
  Use(column);
}

void HandOffTable::SetNumber(int column, double value) {
  Set(column, CellToken(value));
}

void HandOffTable::DropRow() {
  // Columns this row marked stay marked, so one that only it filled is still written, with "*" in
  // the other rows.
  if (!rows_.empty()) rows_.pop_back();
}

std::string HandOffTable::Text(const std::string& preamble, const std::string& tail) const {
  std::string out = preamble;
  for (std::size_t i = 0; i < keys_.size(); ++i)
    if (used_[i]) out += keys_[i] + " ";
  out += "\n";
  for (const std::vector<std::string>& row : rows_) {
    for (std::size_t i = 0; i < keys_.size(); ++i)
      if (used_[i]) out += row[i] + " ";
    out += "\n";
  }
  return out + tail;
}

std::string CellToken(double value) {
  return value == NoValue ? std::string("*") : NumberToken(value);
}

std::vector<std::string> WindowKeys(int count) {
  std::vector<std::string> keys;
  for (int n = 1; n <= count; ++n) keys.push_back("ipi" + std::to_string(n));
  return keys;
}

std::string ChannelTimeLine(const std::vector<double>& times, const std::vector<int>& windows) {
  if (times.empty()) return {};
  // One window outside the list switches to the whole list: with 3 times, windows 1 and 3 give the
  // first and third, windows 1 and 4 give all three.
  bool own = !windows.empty();
  for (int n : windows)
    if (n < 1 || n > static_cast<int>(times.size())) own = false;
  std::string line = "#chan_time ";
  if (own) {
    for (int n : windows) line += NumberToken(times[static_cast<std::size_t>(n - 1)]) + " ";
  } else {
    for (double t : times) line += NumberToken(t) + " ";
  }
  return line + "\n";
}

}  // namespace qv
