#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The grid of the "Import text data" window for gravity and magnetic columns: row 0
// the type of every column, row 1 its unit, column 0 the row captions, data from row 2.
// The typed columns are turned into a ".gm" text with a position, gravity (mGal) and
// magnetic (nT) column; positions come from coordinates through a projection onto the
// line where the file has none.
namespace qv {

using GMGrid = std::vector<std::vector<std::string>>;  // cells[row][column]

inline constexpr std::array<const char*, 6> GMColumnTypes{"None", "ProfPos", "Grav",
                                                          "Mag",  "X",       "Y"};
namespace gmcolumn {
inline constexpr int None = 0, ProfPos = 1, Grav = 2, Mag = 3, X = 4, Y = 5;
}

// The units of a column type, the first the default ("None" has none).
std::vector<std::string> GMColumnUnits(int type);

// The grid of a text file: every line with a field is a data row (fields split at
// blanks and tabs, short rows padded with "*"). Without a number in the whole file the
// empty grid (two rows, "N" in the corner).
GMGrid GMGridFromText(const std::vector<std::string>& lines);
// The grid of a sheet's cell texts.
GMGrid GMGridFromSheet(const std::vector<std::vector<std::string>>& sheet);

// One point to be placed on the line: coordinates in metres and its grid row.
struct GMGridPoint {
  double x = 0.0;
  double y = 0.0;
  int row = 0;
};
// Distances along the line for the points (NoValue: a point left out), or nothing when
// the user cancels.
using GMProjection =
    std::function<std::optional<std::vector<double>>(const std::vector<GMGridPoint>&)>;

struct GMGridText {
  bool written = false;  // a row was processed
  std::string text;
  std::string missing;  // why nothing was written
};

// The ".gm" text of rows startRow..endRow (-1: the current row, the last row; both
// kept inside the data rows). Without a ProfPos column the X column is replaced in
// `grid` by the projected positions first.
GMGridText WriteGMText(GMGrid& grid, int startRow, int endRow, int currentRow,
                       const GMProjection& project);

}  // namespace qv
