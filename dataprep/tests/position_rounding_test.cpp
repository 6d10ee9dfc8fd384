/*
 * Checks how slightly irregular positions are brought onto a regular grid. The fixture tests set a
 * step and a mode in the preparation options, then either run the whole preparation and read the
 * electrodes or call the rounding directly and read the raw rows. The free-standing tests use no
 * prepared state: they pass imports, electrode lists or plain numbers to the functions that
 * estimate a receiver spacing, even out surface gaps and measure the misfit to a step.
 */
#include "dataprep/position_rounding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "dataprep/tests/prep_test_support.h"

namespace qv {
namespace {

using testing::PrepTest;
using testing::RawRow;

class PositionRoundingTest : public PrepTest {
 protected:
  // The electrodes come in order of x, not of A, B, M, N, so the expected lists are ascending.
  std::vector<double> ElectrodeXs() const {
    std::vector<double> xs;
    for (const elecrec& e : st.data.Electrodes) xs.push_back(e.x);
    return xs;
  }
};

TEST_F(PositionRoundingTest, PositionsSnapToTheStepFromTheFirstOne) {
  st.prep.RoundElectrodePositions = true;
  st.prep.RoundingStep = 5;
  Add(0, 14.99, 4.98, 10.03, 100);
  Prepare();
  EXPECT_EQ(ElectrodeXs(), (std::vector<double>{0, 5, 10, 15}));

  // The first position is the anchor: the grid starts there, not at 0.
  st.raw.RawDataTable = ararofdoubleM();
  Add(1.2, 16.19, 6.18, 11.23, 100);
  Prepare();
  const std::vector<double> xs = ElectrodeXs();
  // Steps are counted from 1.2: 6.18 lies 4.98 beyond it, which rounds to one step and gives 6.2.
  // A grid from 0 would give 0, 5, 10 and 15.
  const std::vector<double> expected{1.2, 6.2, 11.2, 16.2};
  ASSERT_EQ(xs.size(), expected.size());
  for (std::size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], expected[i], 1e-12);
}

TEST_F(PositionRoundingTest, WithoutTheMenuItemNothingIsRounded) {
  // In a full preparation the step has no effect until RoundElectrodePositions is set. The tests
  // that call RoundRawPositions directly get rounding without that flag.
  st.prep.RoundingStep = 5;
  Add(0, 14.99, 4.98, 10.03, 100);
  Prepare();
  EXPECT_EQ(ElectrodeXs(), (std::vector<double>{0, 4.98, 10.03, 14.99}));
}

TEST_F(PositionRoundingTest, RecordsMoveWithTheirSourceWhenRoundedForSources) {
  st.prep.RoundForSources = true;
  st.prep.RoundingStep = 1;
  // Pole-dipole records (no C2) whose current electrodes lie at 0.03, 1.02 and 2.04.
  for (double c : {0.03, 1.02, 2.04}) st.raw.RawDataTable.Append(RawRow(c, NoValue, c + 1, c + 2));
  RoundRawPositions(st.raw, st.prep);
  // The grid starts at 0.03 with step 1, so 1.02 goes to 1.03 and 2.04 to 2.03. P1 and P2 take the
  // shift of their own source, which keeps the distances within the record.
  const double shift[3] = {0, 0.01, -0.01};
  const double source[3] = {0.03, 1.02, 2.04};
  ASSERT_EQ(st.raw.RawDataTable.Length(), 3);
  for (int r = 0; r < 3; ++r) {
    const arofdoubleM& row = st.raw.RawDataTable[r];
    EXPECT_NEAR(row[rawcol::C1], source[r] + shift[r], 1e-12) << r;
    EXPECT_NEAR(row[rawcol::P1], source[r] + 1 + shift[r], 1e-12) << r;
    EXPECT_NEAR(row[rawcol::P2], source[r] + 2 + shift[r], 1e-12) << r;
    EXPECT_EQ(row[rawcol::C2], NoValue);
  }
}

// A remote electrode stands far off the line: it neither anchors the grid nor moves.
TEST_F(PositionRoundingTest, RemoteElectrodesTakeNoPart) {
  st.prep.RoundingStep = 5;
  // This test sets no flag in RemoteElectrodes, so the stored value itself has to mark the
  // electrode as remote.
  const double remote = 1002 - RemoteShift;
  st.raw.RawDataTable.Append(RawRow(0.1, remote, 4.9, 10.2));
  RoundRawPositions(st.raw, st.prep);
  const arofdoubleM& row = st.raw.RawDataTable[0];
  EXPECT_NEAR(row[rawcol::C1], 0.1, 1e-12);
  // The anchor is 0.1: 4.9 lies 4.8 beyond it and rounds to one step, 10.2 lies 10.1 beyond it and
  // rounds to two.
  EXPECT_NEAR(row[rawcol::P1], 5.1, 1e-12);
  EXPECT_NEAR(row[rawcol::P2], 10.1, 1e-12);
  EXPECT_EQ(row[rawcol::C2], remote);

  st.prep.RoundForSources = true;
  // Rounding for sources shifts whole records, so this row needs a source off the grid: 2.3 is
  // 0.44 of a step past the anchor. The remote electrode must not take part in that shift.
  st.raw.RawDataTable.Append(RawRow(2.3, remote, 7.3, 12.3));
  RoundRawPositions(st.raw, st.prep);
  EXPECT_EQ(st.raw.RawDataTable[1][rawcol::C2], remote);
}

TEST_F(PositionRoundingTest, RoundedRepeatsAreCleanedAgain) {
  st.prep.RoundingStep = 1;
  st.prep.RemoveDuplicates = true;
  st.raw.RawDataTable.Append(RawRow(0, 3, 1, 2));
  // It differs from the first row until 3.1 and 1.1 become 3 and 1. Duplicates therefore have to
  // be removed after the rounding too.
  st.raw.RawDataTable.Append(RawRow(0, 3.1, 1.1, 2));
  RoundRawPositions(st.raw, st.prep);
  EXPECT_EQ(st.raw.RawDataTable.Length(), 1);
}

TEST(EstimateReceiverSpacing, IrregularReceiversHandTheirMeanGap) {
  struct Case {
    std::vector<double> receivers;
    double expected;
  };
  // The gaps 1, 9 and 1 have the mean 11 / 3. Evenly spaced receivers and a single receiver give
  // NoValue instead of a spacing.
  const Case cases[] = {
      {{0, 1, 10, 11}, 11.0 / 3},
      {{0, 5, 10, 15}, NoValue},
      {{7}, NoValue},
  };
  for (const Case& c : cases) {
    RawImport raw;
    for (double p : c.receivers) raw.RawDataTable.Append(RawRow(-10, NoValue, p, NoValue));
    EXPECT_DOUBLE_EQ(EstimateReceiverSpacing(raw), c.expected) << c.receivers.size();
  }
}

elecarray SurfaceElectrodes(const std::vector<double>& s) {
  elecarray el;
  for (double v : s) {
    elecrec e;
    e.x = e.xRead = v;
    e.onSurface = true;
    el.Append(e);
  }
  return el;
}

TEST(RegulariseElectrodeSpacing, ElevenSurfaceElectrodesSnapToAFifthOfTheSpacing) {
  // The spacing of 1 gives a step of 0.2, and 1.01 and 1.99 snap to 1 and 2.
  std::vector<double> s{0, 1.01, 1.99, 3, 4, 5, 6, 7, 8, 9, 10};
  elecarray el = SurfaceElectrodes(s);
  // A borehole electrode between them is no part of the surface line.
  elecrec buried;
  buried.x = buried.xRead = 4.6;
  buried.depth = 3;
  el.Append(buried);
  // The buried electrode was appended last; sorting puts it between 4 and 5, where it would split
  // a gap if it were counted.
  std::stable_sort(el.begin(), el.end(),
                   [](const elecrec& a, const elecrec& b) { return a.x < b.x; });
  RegulariseElectrodeSpacing(el);
  std::vector<double> surface;
  for (const elecrec& e : el) {
    if (e.onSurface) {
      surface.push_back(e.xRead);
    } else {
      EXPECT_EQ(e.xRead, 4.6);
    }
  }
  ASSERT_EQ(surface.size(), 11u);
  for (std::size_t i = 0; i < surface.size(); ++i) EXPECT_NEAR(surface[i], double(i), 1e-12);

  // Ten are left alone.
  s.pop_back();
  el = SurfaceElectrodes(s);
  RegulariseElectrodeSpacing(el);
  // 1.01 and 1.99 are still in the list, so exact equality shows that nothing was snapped.
  for (std::size_t i = 0; i < s.size(); ++i) EXPECT_EQ(el[static_cast<int>(i)].xRead, s[i]);
}

TEST(RegulariseElectrodeSpacing, MixedGapsKeepTheirWholeNumberOfSteps) {
  // Gaps of 0.5 m and 1.5 m, some positions off by a centimetre: the typical gap 0.5
  // gives the step 0.1, and every gap becomes a whole number of steps again.
  std::vector<double> s;
  double x = 0;
  for (int i = 0; i < 12; ++i) {
    // The offset is not added to `x`, so errors do not pile up along the line. It falls on
    // positions after short gaps and after long ones.
    s.push_back(x + (i % 3 == 1 ? 0.01 : 0));
    x += i % 2 ? 1.5 : 0.5;
  }
  elecarray el = SurfaceElectrodes(s);
  RegulariseElectrodeSpacing(el);
  // The same walk without the offsets: 0, 0.5, 2, 2.5 and so on, gaps of 5 and 15 steps of 0.1.
  x = 0;
  for (int i = 0; i < 12; ++i) {
    EXPECT_NEAR(el[i].xRead, x, 1e-9) << i;
    x += i % 2 ? 1.5 : 0.5;
  }
}

TEST(MeanFractionalMisfit, DistanceFromTheMultiples) {
  EXPECT_DOUBLE_EQ(MeanFractionalMisfit(arofdoubleM{2, 4, 6}, 2), 0);
  // 1 is a whole multiple and 2.5 is half a step off: (0 + 0.5) / 2.
  EXPECT_DOUBLE_EQ(MeanFractionalMisfit(arofdoubleM{1, 2.5}, 1), 0.25);
}

}  // namespace
}  // namespace qv
