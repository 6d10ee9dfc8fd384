#include "dataprep/steep_topography.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "dataprep/prep_hooks.h"
#include "dataprep/tests/prep_test_support.h"
#include "engine/complex_pairs.h"
#include "numeric/array_helpers.h"

namespace qv {
namespace {

using testing::PrepTest;

constexpr double kDegrees = 180 / std::numbers::pi;

class SteepTopographyTest : public PrepTest {
 protected:
  SteepTopographyTest() {
    // Ground rising 1 m per 2 m from (10, 100), electrodes every 2 m on it.
    st.raw.TopoTrendRotation = true;
    st.raw.TopoPoints = arofcomplexM{{10, 100}, {12, 101}, {14, 102}, {16, 103}};
    Add(10, 16, 12, 14, 100);
  }
};

TEST_F(SteepTopographyTest, TheLineIsTurnedLevelOnce) {
  Prepare();
  EXPECT_NEAR(st.frame.TrendSlope, 0.5, 1e-12);
  EXPECT_NEAR(std::atan(st.frame.TrendSlope) * kDegrees, 26.565, 0.001);
  EXPECT_NEAR(st.frame.TrendIntercept, 0, 1e-9);
  EXPECT_EQ(st.frame.TrendShift, 10);
  EXPECT_FALSE(st.raw.TopoTrendRotation);
  // Turned by -26.565 degrees about x = 10: the slope distances along the line, level.
  const double step = std::sqrt(5.0);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(st.raw.TopoPoints[i].re, 10 + i * step, 1e-9);
    EXPECT_NEAR(st.raw.TopoPoints[i].im, 0, 1e-9);
    // Each electrode stays on its ground point.
    EXPECT_NEAR(st.data.Electrodes[i].x, 10 + i * step, 1e-9);
  }

  // Another run (an array change, say) leaves the frame as it is.
  Prepare();
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(st.raw.TopoPoints[i].re, 10 + i * step, 1e-9);
    EXPECT_NEAR(st.data.Electrodes[i].x, 10 + i * step, 1e-9);
  }
}

TEST_F(SteepTopographyTest, WithAReferenceOnlyTheReferenceTurns) {
  st.raw.TopoReferencePoint = TopoReference{12, 0};
  st.raw.TopoTrendRotation = true;
  RotateSteepTopography(st, host);
  EXPECT_NEAR(st.raw.TopoReferencePoint.x, 10 + std::sqrt(5.0), 1e-9);
  EXPECT_EQ(st.raw.RawDataTable[0][rawcol::P1], 12);
}

// The rotated electrode positions of one survey on a bent line whose topography is
// listed in the given order; the rotated topography comes back in `rotatedTopo`.
std::vector<double> RotatedElectrodes(const arofcomplexM& topo, arofcomplexM& rotatedTopo) {
  MainState st;
  testing::RecordingPrepareHost host;
  st.raw.TopoTrendRotation = true;
  st.raw.TopoPoints = CopyComplexes(topo);
  st.raw.RawDataTable = ararofdoubleM{testing::RawRow(0, 12, 4, 8), testing::RawRow(2, 10, 5, 7)};
  RotateSteepTopography(st, host);
  rotatedTopo = st.raw.TopoPoints;
  std::vector<double> x;
  for (const arofdoubleM& row : st.raw.RawDataTable)
    for (int slot = rawcol::C1; slot <= rawcol::P2; ++slot) x.push_back(row[slot]);
  return x;
}

TEST(SteepTopography, TheOrderOfTheTopographyListDoesNotMatter) {
  const arofcomplexM leftToRight{{0, 0}, {4, 3}, {8, 3.5}, {12, 7}};
  arofcomplexM rightToLeft = CopyComplexes(leftToRight);
  ReverseComplexes(rightToLeft);

  arofcomplexM rotatedLR, rotatedRL;
  const std::vector<double> lr = RotatedElectrodes(leftToRight, rotatedLR);
  const std::vector<double> rl = RotatedElectrodes(rightToLeft, rotatedRL);
  ASSERT_EQ(lr.size(), rl.size());
  for (std::size_t i = 0; i < lr.size(); ++i) EXPECT_NEAR(lr[i], rl[i], 1e-9) << "slot " << i;

  // Electrodes standing on the points of the line land where those points went:
  // electrodes 0, 12, 4 and 8 are topography points 0, 3, 1 and 2.
  const std::pair<int, int> onPoint[] = {{0, 0}, {1, 3}, {2, 1}, {3, 2}};
  for (const auto& [slot, point] : onPoint) {
    EXPECT_NEAR(lr[static_cast<std::size_t>(slot)], rotatedLR[point].re, 1e-9) << slot;
    EXPECT_NEAR(rl[static_cast<std::size_t>(slot)], rotatedRL[3 - point].re, 1e-9) << slot;
  }
}

TEST(RotateXToTrend, PositionsBetweenThePointsFollowTheGround) {
  arofcomplexM topo{{0, 0}, {4, 2}, {8, 2}, {12, 4}};
  const arofXYPairM unrotated = ComplexPairsToCurve(topo);
  arofcomplexM rotated = CopyComplexes(topo);
  const TopographyTrend trend = RotateTopographyToTrend(rotated);
  // A position halfway between two points lands halfway between their rotated places.
  for (int i = 0; i + 1 < topo.Length(); ++i) {
    const double middle = (topo[i].re + topo[i + 1].re) / 2;
    EXPECT_NEAR(RotateXToTrend(unrotated, middle, trend), (rotated[i].re + rotated[i + 1].re) / 2,
                1e-9)
        << i;
  }
}

}  // namespace
}  // namespace qv
