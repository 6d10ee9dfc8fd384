#include "dataio/error_weight.h"

#include <cmath>

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(ErrorWeight, CasesOfTheTable) {
  struct Case {
    bool absolute;
    double e, v, weight;
  };
  const Case cases[] = {
      {true, 0.0, 10.0, 1.0},       // no error
      {false, 0.0, 0.0, 1.0},       // no error of a zero value
      {true, 5.0, 10.0, 0.5},       // the full width equals the value
      {true, 1.0, 10.0, 0.9},       // (1 - 2/10)/2 + 0.5
      {true, -1.0, -10.0, 0.9},     // signs do not matter
      {true, 20.0, 10.0, 0.125},    // wider than the value: 10/40/2
      {false, 1.0, 10.0, 0.99},     // 1 percent
      {false, 80.0, 10.0, 0.3125},  // 80 percent: 25/80
      {true, 3.0, 0.0, 0.0},        // an absolute error of a zero value
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(ErrorWeight(c.absolute, c.e, c.v), c.weight)
        << c.absolute << " e=" << c.e << " v=" << c.v;
}

TEST(ErrorWeight, PercentErrorOfAZeroValueWeighsAsForAnyValue) {
  // 0/0 once: the weight of a percent error does not depend on the value.
  for (double e : {0.5, 10.0, 50.0, 80.0, 400.0}) {
    const double atZero = ErrorWeight(false, e, 0.0);
    EXPECT_TRUE(std::isfinite(atZero)) << e;
    EXPECT_NEAR(atZero, ErrorWeight(false, e, 3.7), 1e-15) << e;
    EXPECT_NEAR(atZero, ErrorWeight(false, e, -1e-9), 1e-15) << e;
  }
}

TEST(ErrorBounds, GateAroundTheValue) {
  double upper = 0, lower = 0;
  ErrorBounds(true, upper, lower, 1.0, 7.0);
  EXPECT_EQ(upper, 7.0);
  EXPECT_EQ(lower, 7.0);

  // w = 0.9, v = 10: half-width 2 (weight 0.8) beats 5.56 (weight 0.45).
  ErrorBounds(true, upper, lower, 0.9, 10.0);
  EXPECT_DOUBLE_EQ(lower, 8.0);
  EXPECT_DOUBLE_EQ(upper, 12.0);
  // The same gate as a factor around the value: 10 / 1.2 .. 10 * 1.2.
  ErrorBounds(false, upper, lower, 0.9, 10.0);
  EXPECT_DOUBLE_EQ(upper, 12.0);
  EXPECT_DOUBLE_EQ(lower, 10.0 / 1.2);
  EXPECT_NEAR(lower * upper, 100.0, 1e-12);

  // A small weight gives the wider candidate and stays finite at w = 0.
  ErrorBounds(true, upper, lower, 0.0, 10.0);
  EXPECT_TRUE(std::isfinite(upper) && std::isfinite(lower));
  EXPECT_NEAR(upper - 10.0, 10.0 - lower, 1e-9);
}

TEST(ErrorBounds, ZeroValueHasAClosedGate) {
  for (bool additive : {true, false}) {
    double upper = 1, lower = 1;
    ErrorBounds(additive, upper, lower, 0.3, 0.0);
    EXPECT_EQ(upper, 0.0) << additive;
    EXPECT_EQ(lower, 0.0) << additive;
  }
}

}  // namespace
}  // namespace qv
