/*
 * Checks how weights turn into error bars and how a threshold turns readings into new weights.
 * PrepareWeightPoints comes first: it derives the voltages that the threshold is then compared
 * with.
 */
#include <gtest/gtest.h>

#include "dataio/error_weight.h"
#include "numeric/arrays.h"
#include "presentation/weight_points.h"

namespace qv {
namespace {

TEST(ErrorBarBounds, NoBarAtFullWeightAndAFactorTwoAtHalfWeight) {
  double upper = 0, lower = 0;
  // The factor around the voltage is 3 - 2 * weight: weight 1 gives 1 and no bar, 0.5 gives 2 and
  // so 6 * 2 and 6 / 2.
  ASSERT_TRUE(ErrorBarBounds(6, 1, upper, lower));
  EXPECT_EQ(upper, 6);
  EXPECT_EQ(lower, 6);
  ASSERT_TRUE(ErrorBarBounds(6, 0.5, upper, lower));
  EXPECT_DOUBLE_EQ(upper, 12);
  EXPECT_DOUBLE_EQ(lower, 3);
  ASSERT_TRUE(ErrorBarBounds(6, 0, upper, lower));  // weight 0 counts as 0.001
  EXPECT_NEAR(upper / 6, 3 - 2 * 0.001, 1e-12);
  // A zero voltage has no factor around it: no bar and no point.
  EXPECT_FALSE(ErrorBarBounds(0, 0.5, upper, lower));
}

TEST(WeightPoints, AbsoluteErrorWeightsOfTheTable) {
  EXPECT_DOUBLE_EQ(ErrorWeight(true, 1, 4), 0.75);
  EXPECT_DOUBLE_EQ(ErrorWeight(true, 1, 1), 0.25);
}

TEST(WeightPoints, VoltageFromTheCurrentWhenKnownAndThresholdsFromTheSmallest) {
  std::vector<WeightPoint> points{
      {-50, 0, 4, 0.8, 0, 0.5}, {10, 0, -3, 1, 0, NoValue}, {200, 0, 7, 0.3, 0, 1}};
  // Signs are dropped: 4 * 0.5 = 2 and 1 / 50 = 0.02. Each threshold is the smallest of its own
  // column, here from different points.
  const WeightThresholds t = PrepareWeightPoints(points);
  EXPECT_DOUBLE_EQ(points[0].voltage, 2);  // current x value
  EXPECT_DOUBLE_EQ(points[1].voltage, 3);  // current unknown
  EXPECT_DOUBLE_EQ(points[2].voltage, 7);  // current 1 counts as unknown
  EXPECT_DOUBLE_EQ(points[0].invK, 0.02);
  EXPECT_EQ(points[0].newWeight, 0.8);
  EXPECT_DOUBLE_EQ(t.voltage, 2);
  EXPECT_DOUBLE_EQ(t.invK, 0.005);
}

TEST(WeightPoints, ApplyingTheThresholdDependsOnlyOnTheValues) {
  std::vector<WeightPoint> points{{1, 0, 2, 1, 0, NoValue}, {1, 0, 4, 1, 0, NoValue}};
  PrepareWeightPoints(points);
  ApplyWeightThreshold(points, 8, 0);
  EXPECT_DOUBLE_EQ(points[0].newWeight, 0.5);
  EXPECT_DOUBLE_EQ(points[1].newWeight, 0.75);
  // A repeat with the same threshold must not lower the weights further.
  ApplyWeightThreshold(points, 8, 0);
  EXPECT_DOUBLE_EQ(points[0].newWeight, 0.5);
  EXPECT_DOUBLE_EQ(points[1].newWeight, 0.75);
}

}  // namespace
}  // namespace qv
