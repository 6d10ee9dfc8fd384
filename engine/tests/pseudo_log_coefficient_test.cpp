#include "engine/pseudo_log_coefficient.h"

#include <gtest/gtest.h>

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
      {"no nonzero value", {0, 0}, 1.0},
      {"nothing", {}, 1.0},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(PseudoLogCoefficient(Values(c.values)), c.coefficient, 1e-12 * c.coefficient)
        << c.name;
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
