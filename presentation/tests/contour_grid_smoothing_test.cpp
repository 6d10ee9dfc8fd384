#include "presentation/contour_grid_smoothing.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

TEST(SmoothGridForContours, ASingleCellStaysWhatItIs) {
  for (bool logarithmic : {false, true})
    for (int passes : {0, 1, 5}) {
      const ararofdoubleM out = SmoothGridForContours({{7.5}}, {}, logarithmic, passes);
      ASSERT_EQ(out.Length(), 1);
      ASSERT_EQ(out[0].Length(), 1);
      EXPECT_NEAR(out[0][0], 7.5, 1e-14) << logarithmic << passes;
    }
}

TEST(SmoothGridForContours, OneRowIsSmoothedAlongItOnly) {
  // Above and below a single row lies the row itself: (left + 3 centre + right) / 5,
  // an edge counting itself for the missing neighbour.
  const ararofdoubleM out = SmoothGridForContours({{1, 2, 4}}, {}, false, 1);
  EXPECT_DOUBLE_EQ(out[0][0], 6.0 / 5);
  EXPECT_DOUBLE_EQ(out[0][1], 11.0 / 5);
  EXPECT_DOUBLE_EQ(out[0][2], 18.0 / 5);
  // Two passes work on the first pass's values.
  const ararofdoubleM twice = SmoothGridForContours({{1, 2, 4}}, {}, false, 2);
  EXPECT_DOUBLE_EQ(twice[0][1], (6.0 + 3 * 11 + 18) / 25);
}

TEST(SmoothGridForContours, LogarithmicMeansAreGeometric) {
  // Cell (0, 0) averages itself three times (two clamped neighbours), 100 and 10.
  const ararofdoubleM grid{{1, 100}, {10, 1000}};
  const ararofdoubleM out = SmoothGridForContours(grid, {}, true, 1);
  EXPECT_NEAR(out[0][0], std::pow(1000.0, 0.2), 1e-12);
  EXPECT_NEAR(out[1][1], std::pow(100.0 * 10 * std::pow(1000.0, 3), 0.2), 1e-9);
  const ararofdoubleM linear = SmoothGridForContours(grid, {}, false, 1);
  EXPECT_DOUBLE_EQ(linear[0][0], 113.0 / 5);
  // No pass: the values come back as they were (through ln and exp in log mode).
  EXPECT_NEAR(SmoothGridForContours(grid, {}, true, 0)[1][0], 10, 1e-12);
  EXPECT_EQ(grid[0][1], 100);  // the input is not touched
}

TEST(SmoothGridForContours, PlanesKeepTheirInterior) {
  // The mean of a point and its four neighbours on a plane is the point itself.
  ararofdoubleM plane(6);
  for (int i = 0; i < 6; ++i) {
    plane[i] = arofdoubleM(5);
    for (int j = 0; j < 5; ++j) plane[i][j] = 3.0 * i - 2.0 * j + 1;
  }
  const ararofdoubleM out = SmoothGridForContours(plane, {}, false, 1);
  for (int i = 1; i < 5; ++i)
    for (int j = 1; j < 4; ++j) EXPECT_NEAR(out[i][j], plane[i][j], 1e-12) << i << " " << j;
  // A corner counts itself three times, then its right and lower neighbours.
  EXPECT_NEAR(out[0][0], (3 * 1.0 + (1 - 2.0) + (1 + 3.0)) / 5, 1e-12);
  EXPECT_TRUE(SmoothGridForContours({}, {}, true, 3).IsEmpty());
  EXPECT_TRUE(ContourGridHook(plane).IsEmpty());
}

}  // namespace
}  // namespace qv
