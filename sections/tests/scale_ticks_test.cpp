#include <cmath>
#include <vector>

#include "numeric/array_helpers.h"
#include "sections/scale_ticks.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(ScaleTicks, StepComesNearestTheAimedLabelDensity) {
  // 0..100 on 300 pixels with labels 10 high: steps 100 (density 0.1), 50 (0.13),
  // 10 (0.4), 5 (0.73, near enough): 21 ticks.
  const arofdoubleM ticks = ChooseTickStep(300, 10, 100, 0);
  ASSERT_EQ(ticks.Length(), 21);
  for (int i = 0; i < ticks.Length(); ++i) EXPECT_NEAR(ticks[i], 5.0 * i, 1e-9);

  // A range that does not start on a step: the ticks are the multiples inside it.
  const arofdoubleM inner = ChooseTickStep(60, 10, 7.3, 1.2);
  ASSERT_GE(inner.Length(), 2);
  const double step = inner[1] - inner[0];
  EXPECT_GE(inner[0], 1.2);
  EXPECT_LE(inner[inner.High()], 7.3);
  EXPECT_LT(inner[0] - step, 1.2);
  EXPECT_GT(inner[inner.High()] + step, 7.3);
  const double mantissa = step / std::pow(10.0, std::floor(std::log10(step)));
  EXPECT_TRUE(std::fabs(mantissa - 1) < 1e-9 || std::fabs(mantissa - 2) < 1e-9 ||
              std::fabs(mantissa - 5) < 1e-9)
      << step;
}

TEST(ScaleTicks, NoRoomOrNoRange) {
  // Room for fewer than three labels: one tick in the middle.
  const arofdoubleM one = ChooseTickStep(29, 10, 40, 10);
  ASSERT_EQ(one.Length(), 1);
  EXPECT_EQ(one[0], 25);
  EXPECT_EQ(ChooseTickStep(300, 10, 5, 5).Length(), 0);
  EXPECT_EQ(ChooseTickStep(300, 10, std::nan(""), 5).Length(), 0);
  // Limits given the wrong way round describe the same axis.
  EXPECT_EQ(ChooseTickStep(300, 10, 0, 100).ToVector(), ChooseTickStep(300, 10, 100, 0).ToVector());
}

TEST(ScaleTicks, RoundingTakesTheCoarsestPowerWithinTheTolerance) {
  arofdoubleM ticks = {0.98, 2.03, 2.97};
  RoundTickValues(ticks, false, 0.05);
  EXPECT_EQ(ticks.ToVector(), (std::vector<double>{1, 2, 3}));
  // Logarithmic: the tolerance is a fraction of the spacing of the logarithms.
  arofdoubleM logTicks = {9.93, 101.2, 1004};
  RoundTickValues(logTicks, true, 0.1);
  EXPECT_EQ(logTicks.ToVector(), (std::vector<double>{10, 100, 1000}));
  // Near zero between ticks of either sign: exactly 0.
  arofdoubleM across = {-10.2, 0.03, 9.9};
  RoundTickValues(across, false, 0.05);
  EXPECT_EQ(across[1], 0.0);
  arofdoubleM single = {3.14159};
  RoundTickValues(single, false, 0.05);
  EXPECT_EQ(single[0], 3.14159);
}

TEST(ScaleTicks, BarTicksRunFromTheLargestDown) {
  // A short logarithmic bar: one tick per decade.
  EXPECT_EQ(ScaleAxisTicks(0, 1, 60, 10, 1000, 1, 1).ToVector(),
            (std::vector<double>{1000, 100, 10, 1}));
  // Linear.
  const arofdoubleM linear = ScaleAxisTicks(0, 1, 300, 10, 100, 0, 0);
  ASSERT_EQ(linear.Length(), 21);
  EXPECT_EQ(linear[0], 100);
  EXPECT_EQ(linear[20], 0);
  // Signed logarithmic: the ticks are mapped back from the signed logarithm, so they
  // lie within the limits, descend and cross zero.
  const arofdoubleM signedTicks = ScaleAxisTicks(0, 10, 200, 10, 2000, -50, 2);
  ASSERT_GE(signedTicks.Length(), 3);
  for (int i = 0; i < signedTicks.Length(); ++i) {
    EXPECT_LE(signedTicks[i], 2000 * (1 + 1e-12));
    EXPECT_GE(signedTicks[i], -50 * (1 + 1e-12));
    if (i > 0) {
      EXPECT_LT(signedTicks[i], signedTicks[i - 1]);
    }
  }
  EXPECT_LT(signedTicks[signedTicks.High()], 0);
  // A stepped palette labels the step boundaries.
  const arofdoubleM stepped = ScaleAxisTicks(4, 1, 300, 10, 100, 0, 0);
  EXPECT_EQ(stepped.ToVector(), (std::vector<double>{75, 50, 25}));
}

TEST(ScaleTicks, FractionAlongTheAxis) {
  EXPECT_DOUBLE_EQ(ScaleAxisFraction(25, 100, 0, 0, 1), 0.25);
  EXPECT_NEAR(ScaleAxisFraction(10, 1000, 1, 1, 1), 1.0 / 3, 1e-12);
  const double zone = 10;
  EXPECT_NEAR(ScaleAxisFraction(0, 2000, -50, 2, zone),
              std::log10(6.0) / (std::log10(6.0) + std::log10(201.0)), 1e-12);
}

}  // namespace
}  // namespace qv
