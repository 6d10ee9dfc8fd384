/*
 * Checks the import grid in which the user marks columns before gravity or magnetic data are read.
 * A grid is built from text lines or sheet cells, the tests set type and unit per column as a user
 * would, and WriteGMText turns the marked columns into text with a header line, converting units
 * and, for X and Y, calling the projection.
 */
#include "methods/gm_import.h"

#include <gtest/gtest.h>

#include <cmath>

#include "numeric/arrays.h"

namespace qv {
namespace {

// Row 0 holds the types and row 1 the units; data start at row 2, and column 0 holds the labels
// and row numbers.
void Type(GMGrid& grid, int column, const char* type, const char* unit) {
  grid[0][column] = type;
  grid[1][column] = unit;
}

TEST(GMImport, TextFileGridLayout) {
  const GMGrid grid = GMGridFromText({"pos grav", "", "1 2 3", "4\t5"});
  // Two heading rows and three lines; the empty line gets no row.
  ASSERT_EQ(grid.size(), 5u);
  ASSERT_EQ(grid[0].size(), 4u);  // one column more than the widest line
  EXPECT_EQ(grid[0][0], "Type");
  EXPECT_EQ(grid[1][0], "Units");
  EXPECT_EQ(grid[2][0], "1");
  EXPECT_EQ(grid[0][1], "None");
  EXPECT_EQ(grid[1][1], "");
  EXPECT_EQ(grid[2][1], "pos");
  EXPECT_EQ(grid[2][3], "*");  // padding of a short line
  EXPECT_EQ(grid[4][2], "5");

  const GMGrid none = GMGridFromText({"no numbers here", "at all"});
  ASSERT_EQ(none.size(), 2u);
  EXPECT_EQ(none[0][0], "N");

  // A short sheet row is padded with empty cells, not with the "*" of text lines.
  const GMGrid sheet = GMGridFromSheet({{"a", "b"}, {"1"}});
  ASSERT_EQ(sheet.size(), 4u);
  EXPECT_EQ(sheet[2][2], "b");
  EXPECT_EQ(sheet[3][2], "");
  EXPECT_EQ(sheet[0][2], "None");
}

TEST(GMImport, PositionsAndUnitsConvert) {
  GMGrid grid = GMGridFromText({"0.5 1500", "1.5 *", "2 x", "3 20"});
  Type(grid, 1, "ProfPos", "km");
  Type(grid, 2, "Grav", "uGal");
  // Output is in metres and mGal: 0.5 km gives 500, 1500 uGal gives 1.5 and 20 uGal gives 0.02.
  const GMGridText out = WriteGMText(grid, -1, -1, 2, nullptr);
  ASSERT_TRUE(out.written);
  // "*" and text hold no number: the row has one number only and is not written.
  EXPECT_EQ(out.text, "prpos grav \n500 1.5 \n3000 0.02 \n");
}

TEST(GMImport, MissingColumnsWriteNothing) {
  GMGrid grid = GMGridFromText({"1 2", "3 4"});
  Type(grid, 1, "ProfPos", "m");
  EXPECT_FALSE(WriteGMText(grid, -1, -1, 2, nullptr).written);
  Type(grid, 1, "X", "m");
  Type(grid, 2, "Grav", "mGal");
  EXPECT_FALSE(WriteGMText(grid, -1, -1, 2, nullptr).written);  // X without Y
}

TEST(GMImport, CoordinatesAreProjectedOntoTheLine) {
  // Points along y = x in km; the projection gives the distance from the origin.
  GMGrid grid = GMGridFromText({"0 0 100", "0.3 0.4 200", "0.6 0.8 ", "0.9 1.2 300"});
  Type(grid, 1, "X", "km");
  Type(grid, 2, "Y", "km");
  Type(grid, 3, "Grav", "uGal");
  std::vector<GMGridPoint> seen;
  const GMProjection project = [&](const std::vector<GMGridPoint>& points) {
    seen = points;
    std::vector<double> d;
    for (const GMGridPoint& p : points) d.push_back(std::hypot(p.x, p.y));
    return std::optional<std::vector<double>>(d);
  };
  const GMGridText out = WriteGMText(grid, 2, 5, 2, project);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_DOUBLE_EQ(seen[1].x, 300.0);
  // Rows are grid rows: the second data line sits below two heading rows and one line, hence 3.
  // Its point (300, 400) m lies 500 m from the origin.
  EXPECT_EQ(seen[1].row, 3);
  EXPECT_EQ(grid[0][1], "ProfPos");
  EXPECT_EQ(grid[1][1], "m");
  // The row without gravity holds one number and is not written.
  EXPECT_EQ(out.text, "prpos grav \n0 0.1 \n500 0.2 \n1500 0.3 \n");

  GMGrid again = GMGridFromText({"0 0 100", "0.3 0.4 200"});
  Type(again, 1, "X", "m");
  Type(again, 2, "Y", "m");
  Type(again, 3, "Grav", "mGal");
  // A projection that returns nothing stops the writing.
  EXPECT_FALSE(WriteGMText(again, -1, -1, 2, [](const auto&) {
                 return std::optional<std::vector<double>>();
               }).written);
}

TEST(GMImport, RowLimitsAreKeptInsideTheGrid) {
  GMGrid grid = GMGridFromText({"1 2", "3 4"});
  Type(grid, 1, "ProfPos", "m");
  Type(grid, 2, "Mag", "nTl");
  // Limits of -7 and 99 shrink to the two data rows present.
  const GMGridText out = WriteGMText(grid, -7, 99, 0, nullptr);
  EXPECT_EQ(out.text, "prpos mag \n1 2 \n3 4 \n");
}

}  // namespace
}  // namespace qv
