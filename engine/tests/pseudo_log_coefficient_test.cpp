#include "engine/pseudo_log_coefficient.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace qv {
namespace {

arofdoubleM Values(const std::vector<double>& v) {
  return arofdoubleM::FromVector(v);
}

// Worked by hand for {1, 10}: from a = 1 / 5 the spread |s(10) - s(1)| is 0.9294; it falls
// to 0.8709 (ratio 0.937) at a = 0.4, 0.7782 (0.837) at 0.8 and 0.6495 (0.699 < 0.8) at 1.6.
// Scaling the values scales the coefficient: the search is the same in units of m / 5.
TEST(PseudoLogCoefficient, TheSearchDoublesUntilTheSpreadHasFallenBelowFourFifths) {
  struct Case {
    const char* name;
    std::vector<double> values;
    double coefficient;
  };
  const Case cases[] = {
      {"1 and 10", {1, 10}, 1.6},
      {"ten times larger values", {10, 100}, 16.0},
      {"a ten times wider range", {1, 100}, 3.2},
      {"5 and 10", {5, 10}, 4.0},
      // Only pairs of one sign count: the one positive value adds no spread.
      {"two signs", {-1, -10, 5}, 1.6},
      {"zeros and no-values left out", {0, 1, NoValue, 10, 0}, 1.6},
      // No spread to lose: the first doubling above the largest magnitude.
      {"one value three times", {2, 2, 2}, 3.2},
      {"three decades", {1, 10, 100}, 3.2},
      // No pair of one sign: the first doubling above the largest magnitude.
      {"one of each sign", {2, -3}, 3.2},
      {"no nonzero value", {0, 0}, 1.0},
      {"nothing", {}, 1.0},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(PseudoLogCoefficient(Values(c.values)), c.coefficient, 1e-12 * c.coefficient)
        << c.name;
}

// The spread by the definition (every pair of one sign) for {1, 10, 100}: from a = 0.2
// the ratios S(a) / S(0.2) are 0.966, 0.910, 0.828 and 0.724, so 3.2 is the first below
// 0.8.
TEST(PseudoLogCoefficient, ThreeDecadesStopAtTheFirstRatioBelowFourFifths) {
  const std::vector<double> v{1, 10, 100};
  auto spread = [&](double a) {
    double sum = 0.0;
    for (std::size_t i = 0; i < v.size(); ++i)
      for (std::size_t j = i + 1; j < v.size(); ++j)
        sum += std::abs(std::log10(v[i] / a + 1.0) - std::log10(v[j] / a + 1.0));
    return sum;
  };
  const double first = spread(0.2);
  const std::pair<double, double> ratios[] = {
      {0.4, 0.966}, {0.8, 0.910}, {1.6, 0.828}, {3.2, 0.724}};
  for (auto [a, ratio] : ratios) EXPECT_NEAR(spread(a) / first, ratio, 0.0005) << a;
  EXPECT_DOUBLE_EQ(PseudoLogCoefficient(Values(v)), 3.2);
}

TEST(PseudoLogCoefficient, OnlyTheFirst2000ValuesTakePart) {
  std::vector<double> v;
  for (int i = 0; i < kMaxCoefficientValues; ++i) v.push_back(i % 2 == 0 ? 1.0 : 10.0);
  const double first = PseudoLogCoefficient(Values(v));
  EXPECT_DOUBLE_EQ(first, 1.6);
  v.push_back(0.001);  // would start the search far lower
  EXPECT_EQ(PseudoLogCoefficient(Values(v)), first);
}

}  // namespace
}  // namespace qv
