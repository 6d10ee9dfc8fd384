/*
 * Checks decay smoothing and its difference and noise helpers on curves whose right answer is
 * known in closed form. The smoothing tests build a clean curve over geometric times, copy it, let
 * the smoother overwrite the copy in place, and compare it with the original. Curves that cannot
 * be smoothed must come back exactly as given.
 */
#include "tdip/decay_smoothing.h"

#include <gtest/gtest.h>

#include <cmath>

#include "numeric/arrays.h"

namespace qv {
namespace {

// Each time is 1.5 times the one before, so samples are evenly spaced in ln t; ten of them run
// from 0.01 to about 0.384.
std::vector<double> Times(int n) {
  std::vector<double> t;
  for (int k = 0; k < n; ++k) t.push_back(0.01 * std::pow(1.5, k));
  return t;
}

TEST(NormalisedDifference, EqualSpacingGivesThePlainDifference) {
  const std::vector<double> x{1, 3, 5, 7, 9}, y{2, -1, 4, 8, 3};
  // The last three arguments are start index, stride and order, and the first term is positive:
  // here 2 + 2 + 4 = 8.
  EXPECT_NEAR(NormalisedDifference(x, y, 0, 1, 2), y[0] - 2 * y[1] + y[2], 1e-12);
  EXPECT_NEAR(NormalisedDifference(x, y, 1, 1, 3), y[1] - 3 * y[2] + 3 * y[3] - y[4], 1e-12);
  EXPECT_NEAR(NormalisedDifference(x, y, 0, 2, 2), y[0] - 2 * y[2] + y[4], 1e-12);
  // Uneven spacing: a straight line still has no second difference.
  const std::vector<double> xu{0.0, 0.3, 1.7, 2.0}, line{1.0, 1.6, 4.4, 5.0};
  // The line is 1 + 2x. Unweighted, its first three values would give 1 - 3.2 + 4.4 = 2.2, so a
  // zero proves the spacing is allowed for.
  EXPECT_NEAR(NormalisedDifference(xu, line, 0, 1, 2), 0.0, 1e-12);
  // The curvature-row variant skips a repeated x and gives 0 when too few remain.
  const std::vector<double> xr{0, 1, 1, 2}, yr{0, 1, 5, 4};
  EXPECT_NEAR(AscendingSecondDifference(xr, yr, 0), 0 - 2 * 1 + 4, 1e-12);
  // From index 1 the distinct x values are only 1 and 2, too few for a second difference.
  EXPECT_EQ(AscendingSecondDifference(xr, yr, 1), 0.0);
}

TEST(SmoothDecayCurve, StraightLineInLogTimeComesBack) {
  const std::vector<double> t = Times(10);
  std::vector<double> v;
  for (double ti : t) v.push_back(10.0 - 2.0 * std::log(ti));
  std::vector<double> s = v;
  SmoothDecayCurve(t, s, 1, false, 1.0, 10.0);
  for (size_t k = 0; k < v.size(); ++k) {
    ASSERT_TRUE(std::isfinite(s[k])) << k;
    EXPECT_NEAR(s[k], v[k], 1e-3) << k;
  }
}

TEST(SmoothDecayCurve, AnOutlierIsPulledTowardsItsNeighbours) {
  const std::vector<double> t = Times(12);
  std::vector<double> v;
  for (double ti : t) v.push_back(20.0 * std::exp(-0.3 * std::log(ti / 0.01)));
  std::vector<double> s = v;
  s[6] *= 3.0;
  const double spike = s[6];
  SmoothDecayCurve(t, s, 0, false, 1.0, 10.0);
  // The spike starts 2 v[6] off, so at most 0.4 v[6] may remain; the loop below then holds every
  // sample, neighbours included, to 15 %.
  EXPECT_LT(std::abs(s[6] - v[6]), 0.2 * std::abs(spike - v[6]));
  for (size_t k = 0; k < v.size(); ++k) EXPECT_NEAR(s[k] / v[k], 1.0, 0.15) << k;
}

TEST(SmoothDecayCurve, MissingSamplesStayAndSignedLogWorks) {
  const std::vector<double> t = Times(9);
  std::vector<double> v;
  for (double ti : t) v.push_back(5.0 - 1.0 * std::log(ti));  // crosses zero
  v[2] = NoValue;
  v[7] = NoValue;
  std::vector<double> s = v;
  SmoothDecayCurve(t, s, 0, true, 1.0, 10.0);
  EXPECT_EQ(s[2], NoValue);
  EXPECT_EQ(s[7], NoValue);
  for (size_t k = 0; k < v.size(); ++k)
    if (v[k] != NoValue) {
      EXPECT_NEAR(s[k], v[k], 0.05) << k;
    }
}

TEST(SmoothDecayCurve, UnusableCurvesStayUnchanged) {
  struct Case {
    const char* name;
    std::vector<double> t, v;
    int mode;
  };
  // Mode 1 goes with bad times, counts or NaN and mode 0, which takes logarithms, with
  // non-positive values, so each case has one reason to be refused.
  const Case cases[] = {
      {"two valid samples", {1, 2, 3}, {5, NoValue, 4}, 1},
      {"time zero", {0, 1, 2, 3}, {5, 4, 3, 2}, 1},
      {"negative time", {-1, 1, 2, 3}, {5, 4, 3, 2}, 1},
      {"equal times", {1, 2, 2, 3}, {5, 4, 3, 2}, 1},
      {"log of a negative", {1, 2, 3, 4}, {5, -4, 3, 2}, 0},
      {"log of zero", {1, 2, 3, 4}, {5, 0, 3, 2}, 0},
      {"not a number", {1, 2, 3, 4}, {5, std::nan(""), 3, 2}, 1},
      {"lengths differ", {1, 2, 3}, {5, 4, 3, 2}, 1},
  };
  for (const Case& c : cases) {
    std::vector<double> s = c.v;
    SmoothDecayCurve(c.t, s, c.mode, false, 1.0, 10.0);
    // Equality is exact, and NaN needs its own branch because it never equals itself.
    for (size_t k = 0; k < s.size(); ++k)
      EXPECT_TRUE(s[k] == c.v[k] || (std::isnan(s[k]) && std::isnan(c.v[k]))) << c.name << " " << k;
  }
}

TEST(EstimatePointNoise, NoiseFreeLineGivesZeroAndShortCurvesNothing) {
  const std::vector<double> x{0, 1, 2, 3, 4, 5, 6, 7}, y{1, 3, 5, 7, 9, 11, 13, 15};
  for (double s : EstimatePointNoise(x, y)) EXPECT_NEAR(s, 0.0, 1e-12);
  EXPECT_TRUE(EstimatePointNoise({0, 1}, {1, 2}).empty());
  // Alternating values have second differences of 2 in size, so every estimate must be clearly
  // above zero.
  const std::vector<double> bumpy{0, 1, 0, 1, 0, 1, 0, 1};
  for (double s : EstimatePointNoise(x, bumpy)) EXPECT_GT(s, 0.5);
}

}  // namespace
}  // namespace qv
