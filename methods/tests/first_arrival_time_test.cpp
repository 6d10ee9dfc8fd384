#include "methods/first_arrival_time.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

// Two layers of 1 and 2 m/ms (slownesses 1 and 0.5) with the refractor at 10 m: the
// intercept time 2h·sqrt(s0² − s1²) = 17.32 ms and the crossover distance
// 2h·sqrt((s0 + s1) / (s0 − s1)) = 34.64 m.
TEST(FirstArrivalTime, TwoLayersFollowTheDirectAndHeadWaves) {
  const std::vector<double> s{1.0, 0.5}, h{10.0};
  const double intercept = 20.0 * std::sqrt(0.75);
  const double crossover = 20.0 * std::sqrt(1.5 / 0.5);
  EXPECT_NEAR(intercept, 17.32, 0.005);
  EXPECT_NEAR(crossover, 34.64, 0.005);
  for (double x : {1.0, 10.0, 30.0, 34.0, 35.0, 40.0, 90.0}) {
    const double expected = std::min(x, x / 2 + intercept);
    EXPECT_NEAR(FirstArrivalTime(s, h, x), expected, 1e-12) << x;
  }
  // A slower layer below refracts nothing.
  EXPECT_DOUBLE_EQ(FirstArrivalTime({1.0, 2.0}, {10.0}, 50.0), 50.0);
}

TEST(FirstArrivalTime, ThreeLayersTakeTheFastestRefractor) {
  // Slownesses 1, 0.5, 0.25 over 10 m and 20 m: the deep head wave's intercept is
  // Σ 2 hj sqrt(sj² − s2²).
  const std::vector<double> s{1.0, 0.5, 0.25}, h{10.0, 20.0};
  const double deep = 20 * std::sqrt(1 - 0.0625) + 40 * std::sqrt(0.25 - 0.0625);
  const double x = 500.0;
  EXPECT_NEAR(FirstArrivalTime(s, h, x), x * 0.25 + deep, 1e-9);
}

}  // namespace
}  // namespace qv
