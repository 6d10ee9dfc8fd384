#include <gtest/gtest.h>

#include <cmath>

#include "engine/doi_index.h"
#include "numeric/array_helpers.h"

namespace qv {
namespace {

ararofdoubleM Filled(int columns, int rows, double value) {
  ararofdoubleM g = MakeMatrix<arofdoubleM>(columns, rows);
  FillDoubleMatrix(g, value);
  return g;
}

TEST(DOIIndex, OneLogarithmicPassIsTheGeometricMeanOfTheCross) {
  ararofdoubleM g = Filled(3, 3, 10.0);
  g[1][1] = 1000.0;
  const ararofdoubleM once = FivePointAverage(g, 1, true);
  EXPECT_NEAR(once[1][1], std::pow(10.0, 1.4), 1e-9);  // 25.12
  // A corner counts itself twice for each clamped neighbour: 10 throughout.
  EXPECT_NEAR(once[0][0], 10.0, 1e-9);
  // The edge cell beside the body has it as one neighbour, its clamped self as another.
  EXPECT_NEAR(once[0][1], std::pow(10.0, 1.4), 1e-9);
  // The plain average, two passes, each reading the previous one.
  const ararofdoubleM twice = FivePointAverage(g, 2, false);
  const ararofdoubleM first = FivePointAverage(g, 1, false);
  EXPECT_NEAR(twice[1][1], FivePointAverage(first, 1, false)[1][1], 1e-12);
  EXPECT_NEAR(first[1][1], (4 * 10.0 + 1000.0) / 5, 1e-12);
}

TEST(DOIIndex, SameEndsGiveZeroAndEndsAtTheReferencesGiveOne) {
  const ararofdoubleM smoothed = Filled(2, 2, 100.0);
  const ararofdoubleM r1 = ScaledGrid(smoothed, kDOIReferenceFactor);
  const ararofdoubleM r2 = ScaledGrid(smoothed, 1.0 / kDOIReferenceFactor);
  ararofdoubleM m1 = Filled(2, 2, 120.0), m2 = Filled(2, 2, 120.0);
  m1[1][0] = r1[1][0];  // this cell stays at each reference
  m2[1][0] = r2[1][0];
  const arofdoubleM x{0, 2, 4}, z{0, 1, 3};
  ararofdoubleM index, deviation;
  DOIGrids(m1, m2, r1, r2, x, z, index, deviation);
  EXPECT_NEAR(index[0][0], 0.0, 1e-12);
  EXPECT_NEAR(index[1][0], 1.0, 1e-12);
  // At the references no deviation; per unit area of the 2 x 1 cell.
  EXPECT_NEAR(deviation[1][0], 0.0, 1e-12);
  const double d = 2 * std::log(3.0);
  EXPECT_NEAR(deviation[0][1],
              (std::abs(std::log(120.0 / 300.0)) + std::abs(std::log(120.0 * 3 / 100.0))) / d / 4.0,
              1e-12);
}

TEST(DOIIndex, CellsWithoutAPositiveValueGiveZeroNotNaN) {
  ararofdoubleM m1 = Filled(1, 2, 10.0), m2 = Filled(1, 2, 20.0);
  m1[0][1] = 0.0;
  const ararofdoubleM r = Filled(1, 2, 10.0);
  ararofdoubleM index, deviation;
  DOIGrids(m1, m2, ScaledGrid(r, 3), ScaledGrid(r, 1.0 / 3), {0, 1}, {0, 1, 2}, index, deviation);
  EXPECT_EQ(index[0][1], 0.0);
  EXPECT_EQ(deviation[0][1], 0.0);
  EXPECT_GT(index[0][0], 0.0);
}

}  // namespace
}  // namespace qv
