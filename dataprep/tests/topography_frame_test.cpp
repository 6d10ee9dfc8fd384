#include <gtest/gtest.h>

#include <cmath>

#include "dataprep/record_geometry.h"
#include "dataprep/tests/prep_test_support.h"
#include "dataprep/topography_frame.h"
#include "platform/messages.h"

namespace qv {
namespace {

using testing::kPi;
using testing::PrepTest;

constexpr const char* kKeyQuestion = "Topography key may be incorrect! change it?";
constexpr const char* kBoreholeQuestion =
    "Please confirm if it is borehole/cross-boreholes survey(z-negative for buried "
    "electrodes)";

class TopographyFrameTest : public PrepTest {
 protected:
  void Topography(std::initializer_list<complex> points) { st.raw.TopoPoints = points; }
  double S(int e) const { return st.data.Electrodes[e].xRead; }

  platform::ScriptedMessages messages;
  platform::ScopedMessageHandler scope{messages};
};

TEST(ConvertSlopeDistances, SlopeDistancesBecomeHorizontalPositions) {
  platform::ScriptedMessages messages;
  platform::ScopedMessageHandler scope(messages);
  arofcomplexM topo{{0, 10}, {5, 14}};
  ConvertSlopeDistances(topo);
  EXPECT_DOUBLE_EQ(topo[1].re, 3);
  EXPECT_DOUBLE_EQ(topo[1].im, 14);
  EXPECT_TRUE(messages.Log().empty());

  // Rising 4 m over a slope of 3 m: flattened, reported once.
  topo = arofcomplexM{{0, 10}, {3, 14}};
  ConvertSlopeDistances(topo);
  EXPECT_EQ(messages.Count(SlopeErrorMessage), 1);
  EXPECT_DOUBLE_EQ(topo[1].re, 3);
  EXPECT_DOUBLE_EQ(topo[1].im, 10);
}

TEST_F(TopographyFrameTest, PositionsAlongTheSlopeAreConvertedOnceForAll) {
  // A slope rising 4 m per 5 m of ground, electrodes every 5 m along it.
  st.raw.TopoSlopeDistances = true;
  Topography({{0, 10}, {5, 14}, {10, 18}, {15, 22}});
  Add(0, 15, 5, 10, 100);
  Prepare();
  ASSERT_EQ(st.data.Electrodes.Length(), 4);
  for (int e = 0; e < 4; ++e) {
    EXPECT_NEAR(st.raw.TopoPoints[e].re, 3.0 * e, 1e-12);
    EXPECT_NEAR(st.data.Electrodes[e].x, 3.0 * e, 1e-9);
    EXPECT_DOUBLE_EQ(S(e), 5.0 * e);
  }
  // A second run (an array change, say) finds the same frame and converts nothing.
  Prepare();
  for (int e = 0; e < 4; ++e) {
    EXPECT_NEAR(st.raw.TopoPoints[e].re, 3.0 * e, 1e-12);
    EXPECT_NEAR(st.data.Electrodes[e].x, 3.0 * e, 1e-9);
  }
  EXPECT_TRUE(messages.Log().empty());
}

TEST_F(TopographyFrameTest, HorizontalPositionsUnderAHillGetLongerDistancesAlongTheGround) {
  Topography({{0, 0}, {30, 15}});  // uniform slope 1:2
  Add(0, 30, 10, 20, 100);
  Prepare();
  const double stretch = std::sqrt(1.25);
  for (int e = 0; e < 4; ++e) {
    EXPECT_DOUBLE_EQ(st.data.Electrodes[e].x, 10.0 * e);
    EXPECT_NEAR(S(e), 10.0 * e * stretch, 1e-9);
  }
  EXPECT_TRUE(messages.Log().empty());
}

TEST_F(TopographyFrameTest, FlatTopographyAsksNothingAndKeepsThePositions) {
  Topography({{0, 5}, {30, 5}});
  Add(0, 30, 10.003, 21, 100);
  Prepare();
  EXPECT_TRUE(messages.Log().empty());
  for (const elecrec& e : st.data.Electrodes) EXPECT_DOUBLE_EQ(e.xRead, e.x);
}

// Distances along a zigzag ground counted from a reference far from the file's zero:
// the last electrode's distance falls short of its x, and the distinct gaps suggest the
// wrong key.
class TopographyKeyTest : public TopographyFrameTest {
 protected:
  TopographyKeyTest() {
    Topography({{100, 0}, {110, 5}, {120, 0}, {130, 5}});
    st.raw.TopoReferencePoint = TopoReference{100, 0};
    Add(0, 30, 10, 25, 100);
  }
};

TEST_F(TopographyKeyTest, NoKeepsThePositions) {
  messages.AnswerNext(platform::Answer::No);
  Prepare();
  EXPECT_EQ(messages.Count(kKeyQuestion), 1);
  const double segment = std::hypot(10, 5);
  EXPECT_NEAR(st.data.Electrodes[3].x, 120 + (30 - 2 * segment) / segment * 10, 1e-9);
  EXPECT_DOUBLE_EQ(S(3), 30);
  EXPECT_DOUBLE_EQ(st.raw.TopoPoints[1].re, 110);
  EXPECT_EQ(st.raw.TopoReferencePoint.x, 100);  // the file's reference stays
}

TEST_F(TopographyKeyTest, YesTakesTheTopographyAsMeasuredAlongTheSlope) {
  messages.AnswerNext(platform::Answer::Yes);
  messages.AnswerNext(platform::Answer::No);
  Prepare();
  EXPECT_GE(messages.Count(kKeyQuestion), 1);
  EXPECT_NEAR(st.raw.TopoPoints[1].re, 100 + std::sqrt(75.0), 1e-9);
  EXPECT_EQ(st.raw.TopoReferencePoint.distance, 0);  // the file's reference stays
}

TEST_F(TopographyKeyTest, ScriptPlaybackSkipsTheQuestion) {
  host.scriptRunMode = 2;
  Prepare();
  EXPECT_TRUE(messages.Log().empty());
  EXPECT_DOUBLE_EQ(S(3), 30);
}

TEST_F(TopographyFrameTest, WaterSurfaceAndFloatingElectrodes) {
  st.raw.WaterLevel = 100;
  Topography({{0, 90}, {30, 80}});
  // Three electrodes float on the water (z = ground - water level), one lies on the bed.
  arofdoubleM& row = Add(0, 30, 10, 20, 100);
  const double ground[4] = {90, 80, 90 - 10.0 / 3, 90 - 20.0 / 3};
  for (int slot : {kC1, kP1, kP2}) row[rawcol::FirstZ + slot] = ground[slot] - 100;
  row[rawcol::FirstZ + kC2] = 0;
  Prepare();
  EXPECT_DOUBLE_EQ(st.frame.TopographyShift, 90);
  EXPECT_DOUBLE_EQ(st.frame.WaterSurfaceDepth, -10);
  const elecarray& el = st.data.Electrodes;
  for (int e : {0, 1, 2}) {
    EXPECT_TRUE(el[e].onSurface) << e;
    EXPECT_NEAR(el[e].zModel, -10, 1e-9) << e;
  }
  // The bed electrode 10 m below the water surface, mirrored 10 m above it.
  EXPECT_FALSE(el[3].onSurface);
  EXPECT_DOUBLE_EQ(el[3].zModel, 10);
  EXPECT_DOUBLE_EQ(el[3].zImage, -30);
  EXPECT_FALSE(st.flags.BoreholeSurvey);
}

TEST_F(TopographyFrameTest, AbsoluteCoordinatesShiftTheDepthLabels) {
  Topography({{0, 50}, {30, 55}});
  Add(0, 30, 10, 20, 100);
  Prepare();
  EXPECT_DOUBLE_EQ(st.frame.TopographyShift, 55);
  EXPECT_EQ(st.frame.VerticalLabelShift, 0);
  st.view.AbsoluteCoordinates = true;
  Prepare();
  EXPECT_DOUBLE_EQ(st.frame.VerticalLabelShift, -55);
  EXPECT_DOUBLE_EQ(st.data.Electrodes[3].topoAtX, 55);  // ground at the last electrode
}

// Buried electrodes under a level plateau: the factor is that of the flat ground,
// whatever the plateau's elevation (the mirror image stands in the ground surface).
TEST_F(TopographyFrameTest, MirrorImagesFollowTheGroundSurface) {
  auto factor = [&](double plateau) {
    st.raw.RawDataTable = ararofdoubleM();
    st.raw.TopoPoints =
        plateau == NoValue ? arofcomplexM() : arofcomplexM{{-10, plateau}, {40, plateau}};
    arofdoubleM& row = Add(0, 30, 10, 20, NoValue, 1.0);
    row[rawcol::FirstZ + kC1] = -5;  // buried 5 m
    Prepare();
    return Rec(0, 0).geomFactor;
  };
  const double flat = factor(NoValue);
  // Closed form: current electrode at depth 5 with its image at -5, the others on top.
  auto green = [](double dx, double depth) {
    return 1 / std::hypot(dx, depth) + 1 / std::hypot(dx, depth);
  };
  const double expected = std::abs(4 * kPi / (green(10, 5) - green(20, 5) - 2 / 20.0 + 2 / 10.0));
  EXPECT_NEAR(flat, expected, 1e-9 * expected);
  EXPECT_NEAR(factor(100), flat, 1e-9 * flat);
}

struct BoreholeCase {
  int buriedDepths;
  int scriptRunMode;
  bool asked;
  bool borehole;
};

TEST_F(TopographyFrameTest, BoreholeQuestion) {
  const BoreholeCase cases[] = {
      {6, 0, true, true},    // seven distinct depths with the surface
      {5, 0, false, false},  // six
      {6, 2, false, true},   // script playback answers yes unseen
  };
  for (const BoreholeCase& c : cases) {
    messages.Reset();
    host.scriptRunMode = c.scriptRunMode;
    st.raw.RawDataTable = ararofdoubleM();
    for (int d = 1; d <= c.buriedDepths; ++d) {
      arofdoubleM& row = Add(0, 30, 10, 20, 100);
      row[rawcol::FirstZ + kP1] = -d;  // z negative for buried electrodes
    }
    Prepare();
    EXPECT_EQ(messages.Count(kBoreholeQuestion), c.asked ? 1 : 0) << c.buriedDepths;
    EXPECT_EQ(messages.Log().size(), c.asked ? 1u : 0u);
    EXPECT_EQ(st.flags.BoreholeSurvey, c.borehole) << c.buriedDepths;
    for (const elecrec& e : st.data.Electrodes) EXPECT_GE(e.depth, 0);
  }
}

}  // namespace
}  // namespace qv
