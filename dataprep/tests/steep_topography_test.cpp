#include "dataprep/steep_topography.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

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
