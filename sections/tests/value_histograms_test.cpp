#include "sections/value_histograms.h"

#include <cmath>
#include <numeric>

#include <gtest/gtest.h>

namespace qv {
namespace {

int Total(const std::vector<int>& counts) {
  return std::accumulate(counts.begin(), counts.end(), 0);
}

TEST(ValueHistograms, ModelAndDataOnOneRange) {
  // Limits 10..50 widened by the model to 0..78; 40 bars, 2 apart.
  const ValueHistograms h =
      BuildValueHistograms({0, 1, 78}, {-5, 1000, NoValue, 39}, 10, 50, false);
  EXPECT_EQ(h.RangeLow, 0);
  EXPECT_EQ(h.RangeHigh, 78);
  ASSERT_EQ(h.ModelCounts.size(), 40u);
  ASSERT_EQ(h.Positions.size(), 40u);
  EXPECT_EQ(h.Positions[0], 0);
  EXPECT_EQ(h.Positions[39], 78);
  EXPECT_EQ(h.ModelCounts[0], 2);     // 0 and 1 (round(0.5) = 0)
  EXPECT_EQ(h.ModelCounts[39], 1);    // the upper end falls into the 40th bar
  EXPECT_EQ(h.DataCounts[0], 1);      // below the range: first bar
  EXPECT_EQ(h.DataCounts[39], 1);     // above it: last bar
  EXPECT_EQ(h.DataCounts[20], 1);     // 39 / 78 · 39 = 19.5, half to even
  EXPECT_EQ(Total(h.DataCounts), 3);  // the no-value mark is not counted
}

TEST(ValueHistograms, UnsetLimitsTakeNoPart) {
  // Limits at the no-value mark would put every value in the first bar.
  const ValueHistograms h = BuildValueHistograms({1, 2, 3}, {2}, NoValue, NoValue, false);
  EXPECT_EQ(h.RangeLow, 1);
  EXPECT_EQ(h.RangeHigh, 3);
  EXPECT_EQ(h.ModelCounts[0], 1);
  EXPECT_EQ(h.ModelCounts[39], 1);
  EXPECT_EQ(h.DataCounts[20], 1);  // 2 lies halfway: 19.5 → 20
}

TEST(ValueHistograms, LogarithmicAxisSkipsValuesOfZeroAndBelow) {
  const ValueHistograms h = BuildValueHistograms({-1, 0, 1, 10, 100}, {0, 10}, 0, 1000, true);
  EXPECT_EQ(h.RangeLow, 0);  // log10 1; the limit 0 takes no part
  EXPECT_DOUBLE_EQ(h.RangeHigh, 3);
  EXPECT_EQ(Total(h.ModelCounts), 3);
  EXPECT_EQ(Total(h.DataCounts), 1);
  EXPECT_DOUBLE_EQ(h.Positions[39], 1000);
  EXPECT_EQ(h.DataCounts[13], 1);  // log10 10 / 3 · 39 = 13
}

TEST(ValueHistograms, RangeWithoutWidthGivesOneBar) {
  const ValueHistograms h = BuildValueHistograms({5, 5}, {5, 7}, NoValue, NoValue, false);
  ASSERT_EQ(h.ModelCounts.size(), 1u);
  EXPECT_EQ(h.ModelCounts[0], 2);
  EXPECT_EQ(h.DataCounts[0], 2);
  EXPECT_EQ(h.Positions[0], 5);
  // Nothing at all to bin: no bars.
  EXPECT_TRUE(BuildValueHistograms({}, {}, NoValue, NoValue, false).Positions.empty());
  // No model and no limits: the data give the range.
  EXPECT_EQ(BuildValueHistograms({}, {2, 4}, NoValue, NoValue, false).RangeHigh, 4);
}

}  // namespace
}  // namespace qv
