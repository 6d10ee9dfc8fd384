/*
 * Checks the text table behind topography editing: which cell text is accepted, how pasted or
 * missing values are interpolated along the line, and how longitude and latitude become UTM
 * coordinates. Cells are strings, with the position in column 1, the elevation in column 2 and X
 * and Y (or longitude and latitude) in columns 3 and 4. The tests build a table with Rows, let one
 * operation change it in place, and read numbers back through Cell.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "dataprep/topography_table.h"
#include "numeric/number_text.h"

namespace qv {
namespace {

TopographyTable Rows(std::vector<std::array<std::string, 5>> rows) {
  TopographyTable t;
  t.Rows = std::move(rows);
  return t;
}

// Parsing the text lets tests compare values whatever way the number was formatted. The row and
// column must exist, as nothing checks them here.
double Cell(const TopographyTable& t, int row, int column) {
  return StrToValue(t.Rows[row][column]);
}

TEST(TopographyTable, CellsTakeNumbersOnly) {
  EXPECT_TRUE(TopographyCellAccepted("12.5"));
  EXPECT_TRUE(TopographyCellAccepted("12,5"));
  EXPECT_TRUE(TopographyCellAccepted("-3e2"));
  EXPECT_FALSE(TopographyCellAccepted("abc"));
  EXPECT_FALSE(TopographyCellAccepted("12m"));
  // An empty cell is refused as input, although the table operations themselves may leave cells
  // empty.
  EXPECT_FALSE(TopographyCellAccepted(""));
}

// A table with its own positions pasted onto rows elsewhere on the line: the
// elevations come back at the rows' own positions, held constant beyond the table.
TEST(TopographyTable, PasteWithOwnPositionsReinterpolatesOntoTheRows) {
  // The old elevation 7 differs from every expected result, so a row that was not rewritten shows
  // up. Position 5 lies midway between 0 and 10 and gets 105; -5 and 25 take the end values 100
  // and 130.
  TopographyTable t =
      Rows({{"1", "-5", "7", "", ""}, {"2", "5", "7", "", ""}, {"3", "25", "7", "", ""}});
  PasteWithOwnPositions(t, 3, 0, {{"0", "100"}, {"10", "110"}, {"20", "130"}});
  ASSERT_EQ(t.Rows.size(), 3u);
  EXPECT_EQ(t.Rows[0][1], "-5");
  EXPECT_EQ(t.Rows[1][1], "5");
  EXPECT_EQ(t.Rows[2][1], "25");
  EXPECT_DOUBLE_EQ(Cell(t, 0, 2), 100);
  EXPECT_DOUBLE_EQ(Cell(t, 1, 2), 105);
  EXPECT_DOUBLE_EQ(Cell(t, 2, 2), 130);
}

TEST(TopographyTable, PasteWithOwnPositionsNeedsThreePoints) {
  TopographyTable t =
      Rows({{"1", "0", "7", "", ""}, {"2", "5", "8", "", ""}, {"3", "10", "9", "", ""}});
  // "no" is not a number, which leaves two usable points. The old elevations are then cleared
  // rather than kept.
  PasteWithOwnPositions(t, 3, 0, {{"0", "100"}, {"10", "110"}, {"20", "no"}});
  for (int r = 0; r < 3; ++r) EXPECT_EQ(t.Rows[r][2], "") << r;
  EXPECT_EQ(t.Rows[1][1], "5");  // the positions stay the rows' own
}

// Pasted rows beyond the table still count, a row without a position is left as it
// was, and with the geographic columns shown X and Y follow the same way.
TEST(TopographyTable, PasteWithOwnPositionsUsesEveryPastedRowAndSkipsRowsWithoutX) {
  TopographyTable t =
      Rows({{"1", "0", "1", "a", "b"}, {"2", "x?", "2", "c", "d"}, {"3", "30", "3", "e", "f"}});
  PasteWithOwnPositions(t, 5, 0,
                        {{"0", "100", "1000", "50"},
                         {"10", "110", "1010", "60"},
                         {"20", "120", "1020", "70"},
                         {"40", "140", "1040", "90"}});
  ASSERT_EQ(t.Rows.size(), 3u);
  EXPECT_EQ(t.Rows[1], (std::array<std::string, 5>{"2", "x?", "2", "c", "d"}));
  // Position 30 is midway between 20 and 40, giving (120 + 140) / 2 = 130. Without the fourth
  // pasted row the value would be held at 120.
  EXPECT_DOUBLE_EQ(Cell(t, 2, 2), 130);  // between the third and the fourth pasted row
  EXPECT_DOUBLE_EQ(Cell(t, 2, 3), 1030);
  EXPECT_DOUBLE_EQ(Cell(t, 2, 4), 80);
  EXPECT_DOUBLE_EQ(Cell(t, 0, 3), 1000);
}

TEST(TopographyTable, InterpolateEmptyFillsAndExtrapolatesLinearly) {
  TopographyTable t = Rows({{"1", "-10", "", "", ""},
                            {"2", "0", "", "1000", "500"},
                            {"3", "5", "", "", "7"},
                            {"4", "10", "", "1010", "520"},
                            {"5", "20", "", "", ""},
                            {"6", "?", "", "", ""}});
  InterpolateEmptyGeo(t);
  // X grows by 1 and Y by 2 per metre between the known rows at 0 and 10, so position -10 gives
  // 1000 - 10 and 500 - 20.
  EXPECT_DOUBLE_EQ(Cell(t, 0, 3), 990);
  EXPECT_DOUBLE_EQ(Cell(t, 0, 4), 480);
  EXPECT_DOUBLE_EQ(Cell(t, 2, 3), 1005);
  // This row had Y "7" but no X. Half a pair does not count as a known point, so the 7 is replaced
  // by the interpolated 510.
  EXPECT_DOUBLE_EQ(Cell(t, 2, 4), 510);
  EXPECT_DOUBLE_EQ(Cell(t, 4, 3), 1020);
  EXPECT_DOUBLE_EQ(Cell(t, 4, 4), 540);
  EXPECT_EQ(t.Rows[5][3], "");  // no position, no value
  EXPECT_EQ(t.Rows[1][3], "1000");
}

TEST(TopographyTable, InterpolateEmptyWithKnownPointsAtOnePositionStaysFinite) {
  // Both known points sit at position 0, so a slope between them would divide by zero; the rows at
  // -5 and 5 lie on either side.
  TopographyTable t = Rows({{"1", "0", "", "1000", "500"},
                            {"2", "0", "", "1010", "520"},
                            {"3", "-5", "", "", ""},
                            {"4", "5", "", "", ""}});
  InterpolateEmptyGeo(t);
  for (int r : {2, 3}) {
    EXPECT_TRUE(std::isfinite(Cell(t, r, 3))) << t.Rows[r][3];
    EXPECT_NE(Cell(t, r, 3), NoValue) << t.Rows[r][3];
  }
  EXPECT_DOUBLE_EQ(Cell(t, 2, 3), 1000);  // the earlier point's value

  // A single known point gives no slope to extend, so the other row stays empty.
  TopographyTable one = Rows({{"1", "0", "", "1000", "500"}, {"2", "5", "", "", ""}});
  InterpolateEmptyGeo(one);
  EXPECT_EQ(one.Rows[1][3], "");
}

TEST(TopographyTable, DegreesAsDecimalsOrDegreesMinutesSeconds) {
  // The minus sign covers the whole angle, even when the degrees are zero: " -1:0:36" is -(1 +
  // 36/3600) = -1.01. Two parts alone, as in "10:30", are rejected.
  const std::vector<std::pair<const char*, double>> cases = {
      {"0:30:0", 0.5},  {"-0:30:0", -0.5},  {"10:30:36", 10.51}, {" -1:0:36", -1.01},
      {"12,25", 12.25}, {"10:30", NoValue}, {"abc", NoValue},    {"", NoValue}};
  for (const auto& [text, value] : cases) {
    if (value == NoValue)
      EXPECT_EQ(ReadDegrees(text), NoValue) << text;
    else
      EXPECT_NEAR(ReadDegrees(text), value, 1e-12) << text;
  }
}

TEST(TopographyTable, LonLatToUtmConvertsOnlyPointsTheProjectionCovers) {
  // Only the first row converts. The others have an unreadable longitude, a longitude beyond 180,
  // a latitude beyond 90, a latitude north of the 84 degree UTM limit, and an empty longitude.
  TopographyTable t = Rows({{"1", "0", "", "3", "0"},
                            {"2", "5", "", "10:30", "45"},
                            {"3", "10", "", "200", "10"},
                            {"4", "15", "", "10", "95"},
                            {"5", "20", "", "10", "84.5"},
                            {"6", "25", "", "", "10"}});
  const TopographyTable before = t;
  std::int32_t zone = 7;
  ConvertLonLatToUtm(t, zone);
  // On the equator at the zone's central meridian: the false easting, no northing.
  EXPECT_NEAR(Cell(t, 0, 3), 500000.0, 0.05);
  EXPECT_NEAR(Cell(t, 0, 4), 0.0, 0.05);
  // Longitude 3 falls in the zone from 0 to 6 degrees, number 31. The unconverted rows after it
  // leave the zone alone.
  EXPECT_EQ(zone, 31);
  for (int r = 1; r < 6; ++r) EXPECT_EQ(t.Rows[r], before.Rows[r]) << r;

  TopographyTable south = Rows({{"1", "0", "", "-0:30:0", "-10"}});
  ConvertLonLatToUtm(south, zone);
  // Longitude -0.5 lies in zone 30, and the negative sign marks the southern hemisphere. Northings
  // there count from 10,000,000 at the equator, so latitude -10 stays above 8,000,000.
  EXPECT_EQ(zone, -30);
  EXPECT_GT(Cell(south, 0, 4), 8e6);
}

}  // namespace
}  // namespace qv
