#include "numeric/random_noise.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

// The magnitude fraction f = ln(1 - b)/ln(1e-5) of a uniform b exceeds t with
// probability 10^(-5t): above 0.5 in 10^-2.5 of the draws.
TEST(RandomNoiseTest, StaysWithinTheAmplitudeAndIsRarelyLarge) {
  NoiseSource source(20240601u);
  constexpr int kDraws = 1000000;
  constexpr double kAmplitude = 0.25;
  int large = 0;
  int positive = 0;
  for (int i = 0; i < kDraws; ++i) {
    const double v = source.Noise(kAmplitude);
    ASSERT_LE(std::fabs(v), kAmplitude);
    large += std::fabs(v) > 0.5 * kAmplitude;
    positive += v > 0;
  }
  // Expected 3162 of a million with a standard deviation of 56: five of them either way.
  const double expected = kDraws * std::pow(10.0, -2.5);
  EXPECT_NEAR(large, expected, 5 * std::sqrt(expected));
  // Either sign half of the time.
  EXPECT_NEAR(positive, kDraws / 2, 5 * std::sqrt(kDraws / 4.0));
}

TEST(RandomNoiseTest, SignOfZeroIsPlus) {
  EXPECT_EQ(SignOf(0.0), 1.0);
  EXPECT_EQ(SignOf(-1e-300), -1.0);
  EXPECT_EQ(SignOf(3.0), 1.0);
}

}  // namespace
}  // namespace qv
