/*
 * Saves and loads a table of text cells as a tab-separated file and shares out pixel sizes for its
 * rows or columns. Escaping on save keeps tabs and line ends inside a cell apart from the
 * separators, and loading undoes it after splitting. A failed load leaves the caller's cells
 * alone.
 */
#include "modeltools/information_table.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace qv {

namespace {

constexpr const char* kHeader = "Quarvelin table 1";
constexpr int kMaxCount = 1000;

// The backslash is doubled so that a cell holding a backslash and a "t" does not come back as a
// tab.
std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

bool Unescape(const std::string& text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    // A backslash at the end of a cell has nothing to escape and counts as damage.
    if (++i >= text.size()) return false;
    switch (text[i]) {
      case '\\':
        out += '\\';
        break;
      case 't':
        out += '\t';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      default:
        return false;
    }
  }
  return true;
}

// The number must fill the whole text: "12x", " 3" and an empty text are refused, as are 0 and
// 1001.
bool ReadCount(std::string_view text, int& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && value >= 1 && value <= kMaxCount;
}

}  // namespace

// Whatever follows the last point counts as an extension: "site" becomes "site.tbl", but "site.2"
// is kept.
std::string TableFileName(const std::string& chosenName) {
  return std::filesystem::path(chosenName).has_extension() ? chosenName : chosenName + ".tbl";
}

bool SaveTableFile(const std::string& fileName, const TableCells& cells) {
  size_t columns = 0;
  for (const auto& row : cells) columns = std::max(columns, row.size());
  std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out << kHeader << '\n' << cells.size() << ' ' << columns << '\n';
  for (const auto& row : cells) {
    // Shorter rows are filled up with empty cells, because the loader demands the same number of
    // cells in every row.
    for (size_t c = 0; c < columns; ++c) {
      if (c > 0) out << '\t';
      if (c < row.size()) out << Escape(row[c]);
    }
    out << '\n';
  }
  // Flushing first brings out errors of writes that were still buffered.
  return static_cast<bool>(out.flush());
}

bool LoadTableFile(const std::string& fileName, TableCells& cells, std::string& error) {
  std::ifstream in(fileName, std::ios::binary);
  const auto fail = [&](int line, const std::string& reason) {
    error = fileName + ", line " + std::to_string(line) + ": " + reason;
    return false;
  };
  if (!in) return fail(0, "the file cannot be read");
  std::string line;
  const auto next = [&]() {
    if (!std::getline(in, line)) return false;
    // A carriage return inside a cell is stored escaped, so a bare one here belongs to the line
    // end.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  };
  if (!next() || line != kHeader) return fail(1, "not a table file");
  if (!next()) return fail(2, "the table size is missing");
  const size_t space = line.find(' ');
  int rows = 0, columns = 0;
  if (space == std::string::npos || !ReadCount(std::string_view(line).substr(0, space), rows) ||
      !ReadCount(std::string_view(line).substr(space + 1), columns))
    return fail(2, "the table size is not two counts from 1 to 1000");
  TableCells read(rows);
  for (int r = 0; r < rows; ++r) {
    const int number = r + 3;
    if (!next()) return fail(number, "the row is missing");
    std::vector<std::string> row;
    size_t start = 0;
    while (true) {
      const size_t tab = line.find('\t', start);
      std::string cell;
      if (!Unescape(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start),
                    cell))
        return fail(number, "a cell holds a bad escape");
      row.push_back(std::move(cell));
      // Checked after the cell is stored, so an empty line gives one empty cell and a trailing tab
      // an empty last cell.
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    if (static_cast<int>(row.size()) != columns)
      return fail(number, "the row has " + std::to_string(row.size()) + " cells, not " +
                              std::to_string(columns));
    read[r] = std::move(row);
  }
  cells = std::move(read);
  return true;
}

// With sizes 1 and 3, total 100 and margin 2 the shares are 25 and 75 and the result 23 and 73.
// The minimum of 3 can push the sum above the total.
std::vector<int> ShareSizes(const std::vector<int>& sizes, int total, int margin) {
  double sum = 0.0;
  for (int s : sizes) sum += s;
  if (sizes.empty() || !(sum > 0.0)) return {};
  std::vector<int> result;
  for (int s : sizes) {
    const double v = std::nearbyint(total * (s / sum) - margin);
    result.push_back(std::max(static_cast<int>(v), 3));
  }
  return result;
}

}  // namespace qv
