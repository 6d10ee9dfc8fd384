/*
 * Checks how readings become coloured points of a resistance plot. Every usable reading yields an
 * observed and a calculated point, and its position between the lowest and highest of the data set
 * picks a colour index from 1 to 98 in a palette of 101. Readings that cannot be drawn on
 * logarithmic axes are dropped.
 */
#include <gtest/gtest.h>

#include "presentation/resistance_plot.h"

namespace qv {
namespace {

// The positions set the number of receivers, so the other two lists must be at least as long.
// Calculated values are 10 % above the observed ones.
source Record(const std::vector<double>& positions, const std::vector<double>& obs,
              const std::vector<double>& k) {
  source s;
  const int n = static_cast<int>(positions.size());
  s.mIndex = arofintM(n);
  s.nIndex = arofintM(n);
  s.receivers = DynArray<grpar>(n);
  s.resObs = arofdoubleM(n);
  s.dvCalc = arofdoubleM(n);
  for (int r = 0; r < n; ++r) {
    s.receivers[r].pseudoX = positions[r];
    s.receivers[r].geomFactor = k[r];
    s.resObs[r] = obs[r];
    s.dvCalc[r] = obs[r] * 1.1;
  }
  return s;
}

TEST(ResistancePlot, AllReadingsAtOnePositionAreRed) {
  Asource sources;
  // With one shared position the range is 0, so scaling by it would divide by zero; index 1 is
  // expected instead.
  sources.Append(Record({5, 5, 5}, {1, 2, 3}, {10, 20, 30}));
  const ResistancePlot plot = BuildResistancePlot(sources);
  ASSERT_EQ(plot.observed.size(), 3u);
  ASSERT_EQ(plot.calculated.size(), 3u);
  for (const ResistancePoint& p : plot.observed) {
    EXPECT_EQ(p.colorIndex, 1);
    // Red sits in the lowest byte and blue in the third.
    EXPECT_EQ(p.color & 0xFF, 0xFF);  // red
    EXPECT_EQ(p.color & 0xFF0000, 0);
  }
}

TEST(ResistancePlot, ColoursRunFromRedThroughYellowToBlueAlongTheLine) {
  Asource sources;
  sources.Append(Record({0, 10}, {1, 2}, {10, 20}));
  // The range spans both records, 0 to 20. Scaled within the first record alone, position 10 would
  // get 98 instead of 50.
  sources.Append(Record({20}, {3}, {30}));
  const ResistancePlot plot = BuildResistancePlot(sources);
  ASSERT_EQ(plot.observed.size(), 3u);
  EXPECT_EQ(plot.observed[0].colorIndex, 1);
  EXPECT_EQ(plot.observed[1].colorIndex, 50);  // 1 + 97 / 2 = 49.5, rounded half to even
  EXPECT_EQ(plot.observed[2].colorIndex, 98);
  const arofintM colors = ResistancePlotColors();
  EXPECT_EQ(colors.Length(), 101);
  EXPECT_EQ(colors[0], 0x0000FF);
  EXPECT_EQ(colors[50], 0x00FFFF);
  EXPECT_EQ(colors[100], 0xFF0000);
  // The middle reading is yellowish: much red and green, little blue.
  const int mid = plot.observed[1].color;
  EXPECT_GT(mid & 0xFF, 0xE0);
  EXPECT_GT((mid >> 8) & 0xFF, 0xE0);
  EXPECT_LT((mid >> 16) & 0xFF, 0x20);
}

TEST(ResistancePlot, ReadingsWithoutALogarithmAreLeftOut) {
  Asource sources;
  sources.Append(
      Record({0, 1, 2, 3, 4}, {0.0, NoValue, 5.0, 6.0, -1.0}, {10, 10, 0.0, NoValue, 10}));
  const ResistancePlot plot = BuildResistancePlot(sources);
  EXPECT_TRUE(plot.observed.empty());
  // A record whose value arrays are shorter than its receivers is read safely.
  source shortRecord = Record({0, 1}, {1, 2}, {10, 10});
  // Two receivers but one observed value: only the first reading can give a point.
  shortRecord.resObs = arofdoubleM{3.0};
  Asource other;
  other.Append(shortRecord);
  EXPECT_EQ(BuildResistancePlot(other).observed.size(), 1u);
}

}  // namespace
}  // namespace qv
