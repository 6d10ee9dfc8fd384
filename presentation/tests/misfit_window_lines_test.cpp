/*
 * Checks the cross plot's equality and threshold lines and its axis range, the reading of a typed
 * threshold, and the binning of the misfit histogram. Lines are compared by slope and intercept,
 * so their end points stay free. NoValue marks an absent or refused threshold.
 */
#include <gtest/gtest.h>

#include "numeric/arrays.h"
#include "presentation/misfit_window_lines.h"

namespace qv {
namespace {

// The line through two points, as slope and intercept.
void ExpectLine(const CrossPlotPoint& a, const CrossPlotPoint& b, double slope, double offset) {
  // The points need different x, or the slope divides by zero.
  EXPECT_NEAR((b.y - a.y) / (b.x - a.x), slope, 1e-12);
  EXPECT_NEAR(a.y - slope * a.x, offset, 1e-12);
}

TEST(MisfitCrossPlotLines, ResistivityLinesAreFactorsAndIpLinesAreOffsets) {
  const auto res = MisfitCrossPlotLines(2, 50, 10, false);
  ASSERT_EQ(res.size(), 6u);
  ExpectLine(res[0], res[1], 1.0, 0.0);
  EXPECT_TRUE(res[1].gap);
  // Threshold 10 gives the factor 1 + 2 * 10 / 100 = 1.2; the lower line takes its reciprocal.
  ExpectLine(res[2], res[3], 1.2, 0.0);
  EXPECT_TRUE(res[3].gap);
  ExpectLine(res[4], res[5], 1.0 / 1.2, 0.0);

  const auto ip = MisfitCrossPlotLines(-3, 30, 10, true);
  ASSERT_EQ(ip.size(), 6u);
  ExpectLine(ip[2], ip[3], 1.0, 10.0);
  ExpectLine(ip[4], ip[5], 1.0, -10.0);

  // Without a threshold only the equality line is drawn.
  EXPECT_EQ(MisfitCrossPlotLines(2, 50, NoValue, false).size(), 2u);
}

TEST(MisfitCrossPlotLines, RangeCoversBothAxes) {
  double lo = 0, hi = 0;
  EXPECT_FALSE(CrossPlotRange({}, {}, lo, hi));
  ASSERT_TRUE(CrossPlotRange({5, 40}, {3, 60}, lo, hi));
  EXPECT_EQ(lo, 3);
  EXPECT_EQ(hi, 60);
}

TEST(ReadMisfitThreshold, TakesZeroToOneHundredAndRefusesTheRest) {
  const struct {
    const char* text;
    double value;
  } cases[] = {{"0.5", 0.5},     {"100", 100},     {"0", 0},         {"12,5", 12.5},
               {"150", NoValue}, {"-10", NoValue}, {"-60", NoValue}, {"abc", NoValue}};
  // Exact comparison works for refused texts only because NoValue equals itself, as NaN would not.
  for (const auto& c : cases) EXPECT_EQ(ReadMisfitThreshold(c.text), c.value) << c.text;
}

TEST(BuildMisfitHistogram, SymmetricBinsWithTheLargestMisfitInTheLastBar) {
  const MisfitHistogram h = BuildMisfitHistogram({-4, 1, 1.1, 8}, 35);
  EXPECT_EQ(h.R, 8);
  // 8 lies on the upper edge: (8 + 8) / (16 / 70) = 70, one past the last index, so it must be
  // held in bin 69.
  EXPECT_EQ(h.counts.back(), 1);
  const MisfitHistogram g = BuildMisfitHistogram({-1200, 1, 1500}, 35);
  EXPECT_EQ(g.R, 1500);
  ASSERT_EQ(g.counts.size(), 70u);
  ASSERT_EQ(g.positions.size(), 70u);
  EXPECT_NEAR(g.positions.front(), -g.positions.back(), 1e-9);
  EXPECT_EQ(g.counts.back(), 1);  // 1500 = R
  // Bins are 3000 / 70 = 42.86 wide, and (1 + 1500) / 42.86 = 35.02.
  EXPECT_EQ(g.counts[35], 1);     // 1, just above 0
  int total = 0;
  for (const int c : g.counts) total += c;
  EXPECT_EQ(total, 3);
}

TEST(BuildMisfitHistogram, NoMisfitsSpanTheStartRangeAndZeroMisfitsAUnitOne) {
  const MisfitHistogram none = BuildMisfitHistogram({}, 35);
  EXPECT_EQ(none.R, 1000);
  EXPECT_EQ(none.counts.size(), 70u);
  for (const int c : none.counts) EXPECT_EQ(c, 0);
  // All misfits 0 would give R = 0 and bins of width 0.
  const MisfitHistogram zeros = BuildMisfitHistogram({0, 0}, 10);
  EXPECT_EQ(zeros.R, 1);
  // Zero lies on the edge between bins 9 and 10 and counts in the upper one.
  EXPECT_EQ(zeros.counts[10], 2);
}

}  // namespace
}  // namespace qv
