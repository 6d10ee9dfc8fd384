/*
 * Checks how the strike angle turns electrode positions into crossline offsets and in-plane
 * distances. The fixture supplies a straight line of records; its tests run Prepare first, then
 * read the tables in st.crossline, either as they stand or after changing st.frame.Strike and
 * calling SetStryke. The last test bypasses that state and hands sources and electrodes directly
 * to BuildDistanceTables.
 */
#include "dataprep/strike_transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dataprep/prep_hooks.h"
#include "dataprep/tests/prep_test_support.h"
#include "engine/distance_tables.h"

namespace qv {
namespace {

using testing::PrepTest;

class StrikeTransformTest : public PrepTest {
 protected:
  // A dipole-dipole line, electrodes every 10 m.
  StrikeTransformTest() {
    // Both loops end at the 60 m electrode, so in-plane distances run from 10 m (10 to 20) to 60 m
    // (0 to 60).
    for (int k = 0; k < 4; ++k) Add(10, 0, 20 + 10 * k, 30 + 10 * k, 100);
    for (int k = 0; k < 3; ++k) Add(20, 10, 30 + 10 * k, 40 + 10 * k, 100);
  }
  std::vector<double> AllY() const {
    std::vector<double> y;
    for (const source& s : st.data.Sources) {
      y.push_back(s.aY);
      y.push_back(s.bY);
      for (double v : s.mY) y.push_back(v);
      for (double v : s.nY) y.push_back(v);
    }
    return y;
  }
};

TEST_F(StrikeTransformTest, StraightLineHasNoCrosslineOffsets) {
  Prepare();
  EXPECT_FALSE(st.raw.HasYCoordinates);
  EXPECT_EQ(st.crossline.CrosslineOffsets.ToVector(), std::vector<double>{0.0});
  ASSERT_FALSE(st.crossline.PairDistances.IsEmpty());
  EXPECT_EQ(st.crossline.PairOffsets.ToVector(),
            std::vector<double>(st.crossline.PairDistances.Length(), 0.0));
  // Distinct in-plane distances 10 .. 60, ascending.
  EXPECT_EQ(st.crossline.PairDistances.ToVector(), (std::vector<double>{10, 20, 30, 40, 50, 60}));
}

TEST_F(StrikeTransformTest, AStrikeTurnsTheElectrodesOffTheLineAndLeavesTheirY) {
  Prepare();
  Src(0).mY[1] = 0.37;  // one receiver a little off the line
  const std::vector<double> before = AllY();
  st.frame.Strike = 30;
  SetStryke(st, host);
  EXPECT_TRUE(st.raw.HasYCoordinates);
  EXPECT_TRUE(st.flags.GeometryChanged);
  EXPECT_TRUE(st.flags.ModelChanged);
  EXPECT_EQ(AllY(), before);  // exactly
  // The 0.37 was written after Prepare, so a saved copy left over from that call would fail here.
  EXPECT_EQ(Src(0).mYSave[1], 0.37);
  // Offsets |dy cos 30 + dx sin 30| between current and potential electrodes.
  const source& s = Src(0);
  // The leading 0 is the current electrode's y and 0.5 is sin 30. With dx = -20 the offset is
  // |-0.32 - 10| = 10.32.
  const double expected =
      std::abs((0 - 0.37) * std::cos(M_PI / 6) + (X(s.aIndex) - X(s.mIndex[1])) * 0.5);
  EXPECT_NEAR(st.crossline.CrosslineOffsets[s.receivers[1].offsetAM], expected, 1e-12);
  EXPECT_GT(st.crossline.CrosslineOffsets.Length(), 3);
  EXPECT_EQ(st.crossline.PairOffsets.Length(), st.crossline.PairDistances.Length());
  // Equal neighbours are allowed, because one in-plane distance can occur with several offsets.
  for (int i = 0; i + 1 < st.crossline.PairDistances.Length(); ++i)
    EXPECT_LE(st.crossline.PairDistances[i], st.crossline.PairDistances[i + 1]);
}

TEST(DistanceTables, StackedElectrodesFallBackToUnitDistance) {
  // Every electrode at the same place in the section, apart across the line.
  elecarray electrodes(4);
  Asource data(1);
  source& s = data[0];
  s.aIndex = 0;
  s.bIndex = 1;
  s.aY = 0;
  s.bY = 1;
  s.mIndex = arofintM{2};
  s.nIndex = arofintM{3};
  s.mY = arofdoubleM{2};
  s.nY = arofdoubleM{2.05};
  s.receivers.SetLength(1);
  const DistanceTables t = BuildDistanceTables(data, electrodes, 0);
  // Offsets AM 2, AN 2.05, BM 1, BN 1.05; within 0.1 they are 2 and 1.
  EXPECT_EQ(t.StrikeOffsets.Length(), 4);
  // The in-plane distances are all 0 and are stored as 1. Offsets 2.05 and 1.05 join the entries 2
  // and 1, while StrikeOffsets still keeps all four.
  EXPECT_EQ(t.DistanceTable.ToVector(), (std::vector<double>{1, 1}));
  EXPECT_EQ(t.DistanceOffsets.ToVector(), (std::vector<double>{2, 1}));
}

}  // namespace
}  // namespace qv
