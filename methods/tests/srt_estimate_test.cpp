#include "methods/srt_estimate.h"

#include <gtest/gtest.h>

#include <cmath>

#include "methods/first_arrival_time.h"

namespace qv {
namespace {

// One shot at 0 with receivers every `step` m, times of the two-layer ground (1 and
// 2 m/ms, boundary at 10 m).
adatasurv TwoLayerPicks(int count, double step) {
  aasource shot;
  for (int k = 1; k <= count; ++k) {
    shot.RecX.Append(k * step);
    shot.RecDepth.Append(0.0);
    shot.Observed.Append(FirstArrivalTime({1.0, 0.5}, {10.0}, k * step));
  }
  adatasurv survey;
  survey.Append(shot);
  return survey;
}

TEST(SRTEstimate, BinsToAtMost32Offsets) {
  for (int n : {40, 5}) {
    std::vector<double> x, t;
    for (int k = 0; k < n; ++k) {
      x.push_back(2.0 + k);
      t.push_back(3.0);
    }
    const auto b = BinFirstArrivals(x, t);
    ASSERT_EQ(b.X.size(), std::min(n, 32)) << n;
    EXPECT_DOUBLE_EQ(b.X.front(), 2.0);
    EXPECT_DOUBLE_EQ(b.X.back(), 1.0 + n);
    EXPECT_NEAR(b.T[3], 3.0, 1e-12);  // a constant stays constant
  }
}

TEST(SRTEstimate, TwoLayerPicksGiveVelocitiesRisingWithDepth) {
  arofdoubleM depths{0.0, 5.0, 10.0, 15.0, 20.0};
  arofdoubleM velocities;
  ASSERT_TRUE(EstimateSRT1DModels(TwoLayerPicks(40, 2.0), depths, velocities));
  ASSERT_EQ(velocities.Length(), 4);
  for (int j = 0; j < 4; ++j) {
    EXPECT_GE(velocities[j], 0.01 - 1e-12);
    EXPECT_LE(velocities[j], 7.0 + 1e-12);
    // The slow top layer stays the slowest; below it the fit cannot tell the layers
    // under 10 m apart well, so only their rise over the top is checked.
    if (j > 0) EXPECT_GT(velocities[j], velocities[0] * 1.5) << j;
  }
}

TEST(SRTEstimate, TooFewPicksOrDepthNodesKeepTheOldEstimate) {
  arofdoubleM velocities{1.0, 2.0};
  EXPECT_FALSE(
      EstimateSRT1DModels(TwoLayerPicks(1, 10.0), arofdoubleM{0.0, 5.0, 10.0}, velocities));
  EXPECT_FALSE(EstimateSRT1DModels(TwoLayerPicks(10, 10.0), arofdoubleM{0.0, 5.0}, velocities));
  EXPECT_EQ(velocities.Length(), 2);
  EXPECT_EQ(velocities[1], 2.0);
}

}  // namespace
}  // namespace qv
