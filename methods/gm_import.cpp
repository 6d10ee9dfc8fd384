/*
 * Builds a grid of strings from text lines or sheet cells, and turns a grid whose columns have
 * been given types into the text of a gravity and magnetic file. The two builders leave the
 * columns untyped, so types and units must be entered in rows 0 and 1 before WriteGMText finds a
 * column to write. That function looks up the typed columns, has coordinates projected when there
 * is no position column, and then writes the chosen rows. The projection step changes the caller's
 * grid.
 */
#include "methods/gm_import.h"

#include <algorithm>
#include <charconv>

#include "numeric/arrays.h"
#include "numeric/number_text.h"

namespace qv {

namespace {

constexpr double kFeet = 0.305;

// Writes the captions of column 0 and makes every row as wide as the widest.
void Caption(GMGrid& grid, const std::string& pad) {
  // Both heading rows must exist and the width must be at least 1, as the cells below are written
  // without a check. Grid row 2 gets the caption "1".
  std::size_t width = 0;
  for (const auto& row : grid) width = std::max(width, row.size());
  for (auto& row : grid) row.resize(width, pad);
  grid[0][0] = "Type";
  grid[1][0] = "Units";
  for (std::size_t r = 2; r < grid.size(); ++r) grid[r][0] = std::to_string(r - 1);
  for (std::size_t c = 1; c < width; ++c) {
    grid[0][c] = "None";
    grid[1][c] = "";
  }
}

std::string Shortest(double v) {
  char buffer[32];
  // Without a format argument to_chars writes the fewest digits that read back as the same double.
  // It adds no terminating zero, so the text ends at result.ptr.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, result.ptr);
}

// The number in a cell; NoValue for an empty cell or text.
double CellValue(const std::string& cell) {
  return cell.empty() ? NoValue : StrToValue(cell);
}

double ToMetres(double v, int unit) {
  // NoValue passes unscaled so that later comparisons still recognise it. The unit is an index
  // into GMColumnUnits, and -1 (unknown) counts as metres: 2.5 gives 2500 with unit 1 and stays
  // 2.5 with -1.
  if (v == NoValue) return v;
  return unit == 1 ? v * 1000.0 : (unit == 2 ? v * kFeet : v);
}

}  // namespace

// The order is fixed: ToMetres and the gravity divisor in WriteGMText work with the index of a
// unit in these lists.
std::vector<std::string> GMColumnUnits(int type) {
  switch (type) {
    case gmcolumn::ProfPos:
    case gmcolumn::X:
    case gmcolumn::Y:
      return {"m", "km", "ft"};
    case gmcolumn::Grav:
      return {"mGal", "uGal"};
    case gmcolumn::Mag:
      return {"nTl"};
    default:
      return {};
  }
}

GMGrid GMGridFromText(const std::vector<std::string>& lines) {
  GMGrid empty{{"N", "", ""}, {"", "", ""}};
  bool anyNumber = false;
  for (const std::string& line : lines) {
    std::string spaced = line;
    std::replace(spaced.begin(), spaced.end(), ',', ' ');
    if (!SplitToDoubles(spaced, 0).IsEmpty()) {
      anyNumber = true;
      break;
    }
  }
  if (!anyNumber) return empty;
  GMGrid grid(2);
  for (const std::string& line : lines) {
    const arofstrM fields = SplitToStrings(line, 0);
    if (fields.IsEmpty()) continue;
    std::vector<std::string> row{"*"};
    for (const std::string& f : fields) row.push_back(f);
    grid.push_back(row);
  }
  Caption(grid, "*");
  return grid;
}

GMGrid GMGridFromSheet(const std::vector<std::vector<std::string>>& sheet) {
  // The single cell in each heading row keeps the width at 1 or more, so Caption can write its
  // captions even for an empty sheet.
  GMGrid grid(2, std::vector<std::string>(1));
  for (const auto& cells : sheet) {
    std::vector<std::string> row{""};
    row.insert(row.end(), cells.begin(), cells.end());
    grid.push_back(row);
  }
  Caption(grid, "");
  return grid;
}

GMGridText WriteGMText(GMGrid& grid, int startRow, int endRow, int currentRow,
                       const GMProjection& project) {
  GMGridText out;
  const int rows = static_cast<int>(grid.size());
  std::array<int, GMColumnTypes.size()> column;
  std::array<int, GMColumnTypes.size()> unit;
  column.fill(-1);
  unit.fill(-1);
  for (std::size_t t = 0; t < GMColumnTypes.size(); ++t) {
    for (std::size_t c = 1; rows > 0 && c < grid[0].size(); ++c)
      if (grid[0][c] == GMColumnTypes[t]) column[t] = static_cast<int>(c);
    if (column[t] < 0 || rows < 2) continue;
    const std::vector<std::string> units = GMColumnUnits(static_cast<int>(t));
    const auto it = std::find(units.begin(), units.end(), grid[1][column[t]]);
    if (it != units.end()) unit[t] = static_cast<int>(it - units.begin());
  }
  const bool hasPos = column[gmcolumn::ProfPos] >= 0;
  const bool hasXY = column[gmcolumn::X] >= 0 && column[gmcolumn::Y] >= 0;
  const bool hasGrav = column[gmcolumn::Grav] >= 0, hasMag = column[gmcolumn::Mag] >= 0;
  if (!(hasPos || hasXY) || !(hasGrav || hasMag)) {
    out.missing = "Type a ProfPos column (or an X and a Y column) and a Grav or a Mag column.";
    return out;
  }
  if (startRow == -1) startRow = currentRow;
  if (endRow == -1) endRow = rows - 1;
  // A grid without data rows has rows - 1 = 1, and std::clamp is undefined when the upper bound is
  // below the lower one, hence the max. The loops then stop at r < rows.
  startRow = std::clamp(startRow, 2, std::max(rows - 1, 2));
  endRow = std::clamp(endRow, 2, std::max(rows - 1, 2));
  auto cell = [&](int r, int c) -> std::string& {
    if (static_cast<int>(grid[r].size()) <= c) grid[r].resize(c + 1);
    return grid[r][c];
  };

  if (!hasPos) {
    const int cx = column[gmcolumn::X], cy = column[gmcolumn::Y];
    std::vector<GMGridPoint> points;
    for (int r = startRow; r <= endRow && r < rows; ++r) {
      const double x = ToMetres(CellValue(cell(r, cx)), unit[gmcolumn::X]);
      const double y = ToMetres(CellValue(cell(r, cy)), unit[gmcolumn::Y]);
      if (x != NoValue && y != NoValue) points.push_back({x, y, r});
    }
    if (!points.empty()) {
      // An empty function object would throw when called, so it is treated like a cancelled
      // projection. The sizes must match because distances and points are paired by index below.
      const auto distances = project ? project(points) : std::nullopt;
      if (!distances || distances->size() != points.size()) {
        out.missing = "The positions along the line were not set.";
        return out;
      }
      // Clearing the range first keeps an old X coordinate from being read as a position in rows
      // that got no distance. The "*" is no number, so such rows are dropped later.
      for (int r = startRow; r <= endRow && r < rows; ++r) cell(r, cx) = "*";
      for (std::size_t i = 0; i < points.size(); ++i)
        if ((*distances)[i] != NoValue)
          cell(points[i].row, cx) = FormatValue((*distances)[i], 2, true);
    }
    grid[0][cx] = GMColumnTypes[gmcolumn::ProfPos];
    grid[1][cx] = "m";
    column[gmcolumn::ProfPos] = cx;
    unit[gmcolumn::ProfPos] = 0;
  }

  std::string& text = out.text;
  if (column[gmcolumn::ProfPos] >= 0) text += "prpos ";
  if (hasGrav) text += "grav ";
  if (hasMag) text += "mag ";
  text += "\n";
  for (int r = startRow; r <= endRow && r < rows; ++r) {
    out.written = true;
    std::string line;
    int numbers = 0;
    bool skip = false;
    auto add = [&](int type, double divisor, bool skipWhenText) {
      const int c = column[type];
      if (c < 0 || skip) return;
      const std::string& s = cell(r, c);
      if (s.empty()) {
        line += "* ";
        return;
      }
      double v = StrToValue(s);
      if (v == NoValue) {
        if (skipWhenText) skip = true;
        line += "* ";
        return;
      }
      ++numbers;
      if (type == gmcolumn::ProfPos) {
        line += FormatValue(ToMetres(v, unit[type]), 1, true) + " ";
      } else {
        line += Shortest(v / divisor) + " ";
      }
    };
    // The calls follow the order of the header words above. Text in the position column drops the
    // row; text in a value column drops it only when the other value column is absent, otherwise
    // "*" stands in its place.
    add(gmcolumn::ProfPos, 1.0, true);
    add(gmcolumn::Grav, unit[gmcolumn::Grav] == 1 ? 1000.0 : 1.0, !hasMag);
    add(gmcolumn::Mag, 1.0, !hasGrav);
    // A position alone counts as one number and is not written.
    if (!skip && numbers >= 2) text += line + "\n";
  }
  return out;
}

}  // namespace qv
