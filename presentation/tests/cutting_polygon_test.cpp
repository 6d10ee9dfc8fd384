/*
 * Checks the polygons that cut a model section: the kept area, the area cut off, and the mask that
 * hides everything outside the kept area. The fixture holds the state, the outline and a fake
 * engine; a test changes some of these and then asks for the polygons through Kept, Mask and
 * CutOff. Simple cases are compared point by point with hand-built rings. A sampling test then
 * checks that the three areas fit together for the angle, user and sensitivity cuts. Depth counts
 * downward in Kept and CutOff, while Mask has the sign of z reversed.
 */
#include "presentation/cutting_polygon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "presentation/tests/cut_test_support.h"
#include "sections/model_section_data.h"

namespace qv {
namespace {

using testing::FakeCuttingHost;
using testing::FlatOutline;
using testing::InsideEvenOdd;
using testing::Outline;
using testing::SurfaceElectrodes;

// Where a line from the surface at `angle` degrees from the vertical meets z = 30.
double Reach(double angle) {
  // The angle is measured from the vertical, so the sideways reach is depth times tangent: 30
  // degrees gives about 17.32.
  return 30 * std::tan(angle * std::numbers::pi / 180);
}

void ExpectPolygon(const arofcomplexM& actual, const std::vector<complex>& expected) {
  // Different lengths end this helper before the loop can index past the shorter list. The calling
  // test carries on.
  ASSERT_EQ(actual.Length(), static_cast<int>(expected.size()));
  for (int i = 0; i < actual.Length(); ++i) {
    EXPECT_NEAR(actual[i].re, expected[static_cast<size_t>(i)].re, 1e-9) << "point " << i;
    EXPECT_NEAR(actual[i].im, expected[static_cast<size_t>(i)].im, 1e-9) << "point " << i;
  }
}

void ExpectSame(const arofcomplexM& a, const arofcomplexM& b) {
  ASSERT_EQ(a.Length(), b.Length());
  for (int i = 0; i < a.Length(); ++i) {
    // Exact comparison is meant here: both rings should come from the same arithmetic, so no
    // tolerance is needed.
    EXPECT_EQ(a[i].re, b[i].re) << i;
    EXPECT_EQ(a[i].im, b[i].im) << i;
  }
}

// Seven surface electrodes from 20 to 80 over the flat outline, cut by angle.
class CuttingPolygonTest : public ::testing::Test {
 protected:
  // The pseudosection range equals the electrode span of 20 to 80, so bounding changes nothing
  // until a test narrows the range.
  CuttingPolygonTest() {
    st.data.Electrodes = SurfaceElectrodes({20, 30, 40, 50, 60, 70, 80});
    st.cut.Mode = CutMode::ByAngle;
    st.cut.CuttingAngle = 30;
    st.lists.PseudoMinX = 20;
    st.lists.PseudoMaxX = 80;
  }
  void SetTopoPoints(int count) {
    st.raw.TopoPoints = arofcomplexM();
    // The points lie on level ground. What matters to the expected rings is their number, which
    // decides whether nodes between the corners appear.
    for (int i = 0; i < count; ++i) st.raw.TopoPoints.Append(complex{10.0 * i, 0});
  }
  arofcomplexM Kept() { return Getintpol(st, outline, host, false); }
  arofcomplexM Mask() { return Getintpol(st, outline, host, true); }
  arofcomplexM CutOff() { return Getintpol2(st, outline, host); }

  MainState st;
  SectionOutline outline = FlatOutline();
  FakeCuttingHost host;
};

TEST_F(CuttingPolygonTest, NoCuttingKeepsAllAndMasksOnlyTheAir) {
  st.cut.Mode = CutMode::NoCutting;
  // A surface falling to the right over a bottom that follows it a little.
  arofdoubleM surface(11), bottom(11);
  // The surface goes from 0 to 5 and the bottom from 30 to 30.5, so the deepest node is the one at
  // x = 100.
  for (int i = 0; i <= 10; ++i) {
    surface[i] = 0.5 * i;
    bottom[i] = 30 + 0.05 * i;
  }
  outline = Outline(surface, bottom);
  // The box of the mask stands off the outline by e on its sides, above the highest surface node
  // and below the deepest bottom node.
  const double e = 1e-7, top = -e, deep = 30.5 + e;
  for (int topo : {0, 3}) {
    SCOPED_TRACE(topo);
    SetTopoPoints(topo);
    EXPECT_TRUE(Kept().IsEmpty());
    EXPECT_TRUE(CutOff().IsEmpty());
    // The ring goes down the left side, along the bottom, up the right side and back along the
    // surface. With no topography points it has only the corners; with three the nodes 1 to 9 join
    // in on both ways.
    std::vector<complex> ring{{0, 0}, {0, 30}};
    if (topo >= 3)
      for (int i = 1; i <= 9; ++i) ring.push_back({10.0 * i, bottom[i]});
    ring.push_back({100, 30.5});
    ring.push_back({100, 5});
    if (topo >= 3)
      for (int i = 9; i >= 1; --i) ring.push_back({10.0 * i, surface[i]});
    ring.push_back({0, 0});
    // The box hangs on the same ring and returns to its first point. Under the even-odd rule the
    // model lies inside both loops and stays open, while the air between surface and box is inside
    // one loop and gets covered.
    for (complex box :
         {complex{-e, top}, {100 + e, top}, {100 + e, deep}, {-e, deep}, {-e, top}, {0, 0}})
      ring.push_back(box);
    // The sign is turned last, so the ring above can be written with depth counting downward.
    for (complex& p : ring) p.im = -p.im;
    ExpectPolygon(Mask(), ring);
  }
}

TEST_F(CuttingPolygonTest, AngleZeroIsNoCutting) {
  SetTopoPoints(3);
  st.cut.Mode = CutMode::NoCutting;
  // These references have to be taken before the mode changes, since each call reads the current
  // state.
  const arofcomplexM kept = Kept(), mask = Mask(), cutOff = CutOff();
  st.cut.Mode = CutMode::ByAngle;
  st.cut.CuttingAngle = 0;
  ExpectSame(Kept(), kept);
  ExpectSame(Mask(), mask);
  ExpectSame(CutOff(), cutOff);
  // Without an electrode to start the lines from there is no angle cut either.
  st.cut.CuttingAngle = 30;
  st.data.Electrodes = elecarray();
  ExpectSame(Mask(), mask);
  EXPECT_TRUE(Kept().IsEmpty());
}

TEST_F(CuttingPolygonTest, AngleCutGeometry) {
  const double r30 = Reach(30);
  // The lines start at 20 and 80 and meet halfway at x = 50, so each covers 30 sideways: 30 / tan
  // 60 is about 17.32, above the flat bottom.
  const double k60 = 30 / std::tan(60 * std::numbers::pi / 180);  // depth where 60 deg lines meet
  const std::vector<complex> surfaceNodes{{70, 0}, {60, 0}, {50, 0}, {40, 0}, {30, 0}};
  struct Case {
    std::string name;
    double angle, slopeLeft, slopeRight;
    int topo;
    bool bounded;
    double pseudoMin, pseudoMax;
    arofdoubleM bottom;
    std::vector<complex> kept;
  };
  // Adds the way back along the surface from right to left and repeats the starting point, which
  // closes the ring.
  auto withSurface = [&](std::vector<complex> p) {
    p.insert(p.end(), surfaceNodes.begin(), surfaceNodes.end());
    p.push_back({20, 0});
    return p;
  };
  const arofdoubleM flat(11, 30.0);
  // At x = 50 this bottom rises to 10, above the crossing depth of about 17.32, so the lines
  // cannot form a triangle.
  const arofdoubleM bump{30, 30, 30, 30, 20, 10, 20, 30, 30, 30, 30};
  // With 30 degrees the lines reach the bottom at about 37.32 and 62.68. A slope is added to the
  // angle on its own side: 10 - 20 is below 0 and gives an upright left edge, while 10 + 20 gives
  // 30 on the right. A bound at 30 trims the left line at depth 10 / tan 30, but a bound at 45
  // lies past the line's end, so the edge there drops straight to the bottom.
  const std::vector<Case> cases{
      {"lines end on the bottom",
       30,
       0,
       0,
       0,
       false,
       20,
       80,
       flat,
       {{20, 0}, {20 + r30, 30}, {80 - r30, 30}, {80, 0}, {20, 0}}},
      {"with topography the bottom nodes between them", 30, 0, 0, 2, false, 20, 80, flat,
       withSurface(
           {{20, 0}, {20 + r30, 30}, {40, 30}, {50, 30}, {60, 30}, {80 - r30, 30}, {80, 0}})},
      {"lines crossing above the bottom: a triangle", 60, 0, 0, 2, false, 20, 80, flat,
       withSurface({{20, 0}, {50, k60}, {80, 0}})},
      {"an angle sum below 0 stands upright",
       10,
       -20,
       20,
       0,
       false,
       20,
       80,
       flat,
       {{20, 0}, {20, 30}, {80 - r30, 30}, {80, 0}, {20, 0}}},
      {"lines crossing below the local bottom follow the bottom", 60, 0, 0, 1, false, 20, 80, bump,
       withSurface({{20, 0}, {30, 30}, {40, 20}, {50, 10}, {60, 20}, {70, 30}, {80, 0}})},
      {"pseudosection bounded trims the lines",
       30,
       0,
       0,
       0,
       true,
       30,
       70,
       flat,
       {{30, 0},
        {30, 10 / std::tan(30 * std::numbers::pi / 180)},
        {20 + r30, 30},
        {80 - r30, 30},
        {70, 10 / std::tan(30 * std::numbers::pi / 180)},
        {70, 0},
        {30, 0}}},
      {"a bound beyond the line's end continues it on the bottom",
       30,
       0,
       0,
       0,
       true,
       45,
       55,
       flat,
       {{45, 0}, {45, 30}, {55, 30}, {55, 0}, {45, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture lives through the whole loop, so every setting a case depends on is written
    // again to keep the cases independent.
    st.cut.CuttingAngle = c.angle;
    st.cut.CutSlopeLeft = c.slopeLeft;
    st.cut.CutSlopeRight = c.slopeRight;
    st.cut.PseudosectionBounded = c.bounded;
    st.lists.PseudoMinX = c.pseudoMin;
    st.lists.PseudoMaxX = c.pseudoMax;
    SetTopoPoints(c.topo);
    outline = Outline(arofdoubleM(11, 0.0), c.bottom);
    ExpectPolygon(Kept(), c.kept);
  }
}

TEST_F(CuttingPolygonTest, BoreholeSurveyWidensTheBottomToTheBuriedElectrodes) {
  st.flags.BoreholeSurvey = true;
  st.cut.CuttingAngle = 44;  // the lines would meet the bottom near x = 49 and 51
  st.cut.BuriedMinX = 10;
  st.cut.BuriedMaxX = 90;
  // Both buried limits lie outside the electrode span, so the kept area becomes an upright block
  // from 10 to 90.
  ExpectPolygon(Kept(), {{10, 0}, {10, 30}, {90, 30}, {90, 0}, {10, 0}});
  // Buried electrodes inside the line span: the lines are cut where they pass them
  // and run down to the bottom there.
  st.cut.BuriedMinX = 40;
  st.cut.BuriedMaxX = 60;
  // The limit at 40 is 20 away from the left start and the one at 60 is 20 away from the right, so
  // both lines are cut at the same depth, about 20.7.
  const double z = 20 / std::tan(44 * std::numbers::pi / 180);
  // The repeated bottom points belong to the expected ring, because ExpectPolygon compares the
  // count and the order as well as the positions.
  ExpectPolygon(
      Kept(),
      {{20, 0}, {40, z}, {40, 30}, {40, 30}, {60, 30}, {60, 30}, {60, z}, {80, 0}, {20, 0}});
}

TEST_F(CuttingPolygonTest, CutOffAreaAndMaskComplementTheKeptArea) {
  struct Case {
    const char* name;
    CutMode mode;
    double angle;
    bool bounded;
    int topo;
  };
  const Case cases[] = {
      {"angle, lines on the bottom", CutMode::ByAngle, 30, false, 2},
      {"angle, crossing lines", CutMode::ByAngle, 60, false, 2},
      {"angle, bounded", CutMode::ByAngle, 30, true, 0},
      {"user line", CutMode::UserDefined, 0, false, 2},
      {"sensitivity", CutMode::BySensitivity, 0, false, 2},
  };
  st.cut.AppliedUserCuttingPolygon = {{15, 0}, {35, 12}, {60, 25}, {85, 3}};
  // The first four points are the cut line from left to right. The last four return at depth 40,
  // below the bottom of the outline at 30.
  host.sensitivityPolygon = {{0, 5},    {40, 20}, {60, 22}, {100, 6},
                             {100, 40}, {60, 40}, {40, 40}, {0, 40}};
  st.lists.PseudoMinX = 30;
  st.lists.PseudoMaxX = 70;
  // A surface rising to the right keeps the sample points off the node lines.
  arofdoubleM surface(11), bottom(11, 30.0);
  // Depth counts downward, so the negative values lift the ground to -3 at the right end.
  for (int i = 0; i <= 10; ++i) surface[i] = -0.3 * i;
  outline = Outline(surface, bottom);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    st.cut.Mode = c.mode;
    st.cut.CuttingAngle = c.angle;
    st.cut.PseudosectionBounded = c.bounded;
    SetTopoPoints(c.topo);
    // The three polygons are taken under the same settings, otherwise comparing them would mean
    // nothing.
    const arofcomplexM kept = Kept(), mask = Mask(), cutOff = CutOff();
    ASSERT_FALSE(kept.IsEmpty());
    int keptCount = 0, cutCount = 0;
    // The start value keeps x off the multiples of ten: 0.37 plus steps of 1.9 never lands on one.
    // A sample exactly on a node line could fall on either side in the ray test.
    for (double x = 0.37; x < 100; x += 1.9)
      for (double z = -2.95; z < 30; z += 0.73) {
        const bool inKept = InsideEvenOdd(kept, x, z);
        // The mask has z reversed, so the sample depth is negated for the lookup.
        const bool inMask = InsideEvenOdd(mask, x, -z);
        // Air belongs to neither of the ground areas. Only the mask has to cover it, and the
        // comparisons below are skipped.
        if (z < outline.SurfaceAt(x)) {
          EXPECT_TRUE(inMask) << "air " << x << " " << z;
          continue;
        }
        // A ground point must lie in exactly one of the kept and the cut-off area, and the mask
        // must cover it exactly when it is not kept.
        EXPECT_NE(inKept, InsideEvenOdd(cutOff, x, z)) << x << " " << z;
        EXPECT_NE(inKept, inMask) << x << " " << z;
        ++(inKept ? keptCount : cutCount);
      }
    // Both counts must be substantial, so a polygon that takes in nearly everything or nearly
    // nothing cannot pass.
    EXPECT_GT(keptCount, 50);
    EXPECT_GT(cutCount, 50);
  }
}

TEST_F(CuttingPolygonTest, UserLineEndsAreMovedOntoTheSurface) {
  st.cut.Mode = CutMode::UserDefined;
  // One end lies above the ground at -5 and the other below it at 7. Both are expected at depth 0,
  // while the middle point keeps its 20.
  st.cut.AppliedUserCuttingPolygon = {{20, -5}, {50, 20}, {80, 7}};
  ExpectPolygon(Kept(),
                {{20, 0}, {50, 20}, {80, 0}, {70, 0}, {60, 0}, {50, 0}, {40, 0}, {30, 0}, {20, 0}});
  // The surface nodes between 20 and 80 give way to the user's line, and the ring returns along
  // the bottom. Unlike the kept ring, this one does not repeat its first point at the end.
  ExpectPolygon(CutOff(), {{0, 0},
                           {10, 0},
                           {20, 0},
                           {50, 20},
                           {80, 0},
                           {90, 0},
                           {100, 0},
                           {100, 30},
                           {90, 30},
                           {80, 30},
                           {70, 30},
                           {60, 30},
                           {50, 30},
                           {40, 30},
                           {30, 30},
                           {20, 30},
                           {10, 30},
                           {0, 30}});
  EXPECT_EQ(st.cut.AppliedUserCuttingPolygon[0].im, -5);  // the user's line is kept

  // A single point makes no line. Even the mask is empty then, whereas the angle cut without
  // electrodes falls back to the uncut mask.
  st.cut.AppliedUserCuttingPolygon = {{20, 5}};
  EXPECT_TRUE(Kept().IsEmpty());
  EXPECT_TRUE(Mask().IsEmpty());
  EXPECT_TRUE(CutOff().IsEmpty());
}

TEST_F(CuttingPolygonTest, SensitivityCutFollowsTheEnginesLine) {
  st.cut.Mode = CutMode::BySensitivity;
  SetTopoPoints(2);
  host.sensitivityPolygon = {{0, 12},   {30, 15}, {70, 15}, {100, 12},
                             {100, 40}, {70, 40}, {30, 40}, {0, 40}};
  // Only the upper half of the engine's polygon appears in the result. It is joined to the surface
  // at both ends, and the points at depth 40 drop out.
  std::vector<complex> kept{{0, 0}, {0, 12}, {30, 15}, {70, 15}, {100, 12}, {100, 0}};
  for (int i = 9; i >= 1; --i) kept.push_back({10.0 * i, 0});
  kept.push_back({0, 0});
  ExpectPolygon(Kept(), kept);
  EXPECT_GE(host.resets, 1);  // the engine looks at its node counts first

  // An empty answer from the engine empties the mask too, instead of giving the whole outline.
  host.sensitivityPolygon = arofcomplexM();
  EXPECT_TRUE(Kept().IsEmpty());
  EXPECT_TRUE(Mask().IsEmpty());
  EXPECT_TRUE(CutOff().IsEmpty());

  // A borehole survey has no sensitivity cut: the mask is the whole outline.
  st.flags.BoreholeSurvey = true;
  // The mask is taken in the sensitivity mode first and then compared with the one made after
  // switching to no cutting.
  const arofcomplexM mask = Mask();
  st.cut.Mode = CutMode::NoCutting;
  ExpectSame(mask, Mask());
  st.cut.Mode = CutMode::BySensitivity;
  EXPECT_TRUE(Kept().IsEmpty());
  EXPECT_TRUE(CutOff().IsEmpty());
}

TEST(CuttingPolygonOutline, SectionsWithoutAMatchingSurfaceGiveNothing) {
  MainState st;
  st.data.Electrodes = SurfaceElectrodes({20, 80});
  st.cut.Mode = CutMode::NoCutting;
  FakeCuttingHost host;
  ModelSectionData section;  // no mesh yet
  EXPECT_TRUE(Getintpol(st, section, host, true).IsEmpty());
  SectionOutline broken = FlatOutline();
  // The surface now has 5 values against 11 nodes in X and B, so the outline no longer fits
  // together.
  broken.T.SetLength(5);
  EXPECT_TRUE(Getintpol(st, broken, host, true).IsEmpty());
  st.cut.Mode = CutMode::ByAngle;
  EXPECT_TRUE(Getintpol2(st, broken, host).IsEmpty());
}

TEST(CuttingPolygonOutline, ModelSectionOutlineFollowsTheDrapedMesh) {
  ModelSectionData section;
  section.ReferenceElevation = 100;
  // Elevations turn into depths below the reference of 100: the ground at 90 on the right lies at
  // depth 10. With a mesh 20 deep, the bottom there reaches 30.
  section.SetMesh({0, 10, 20, 30, 40}, {0, 10, 20}, {{0, 100}, {40, 90}}, 100);
  const SectionOutline o = OutlineOfSection(section);
  ASSERT_TRUE(o.Usable());
  EXPECT_EQ(o.T[0], 0);
  EXPECT_EQ(o.T[4], 10);
  EXPECT_EQ(o.zTopMin, 0);
  // Layer index 2 is the last of the three depth nodes, so the bottom of the outline must match
  // the draped mesh node by node.
  for (int i = 0; i <= 4; ++i) EXPECT_EQ(o.B[i].im, section.NodeZ(i, 2));
  EXPECT_EQ(o.zBottomMax, 30);

  // The mask form of a section: the box hugs the model from (0, 0) to (40, 30).
  MainState st;
  st.cut.Mode = CutMode::NoCutting;
  FakeCuttingHost host;
  const arofcomplexM mask = GetCuttingPolygon(st, section, host);
  ASSERT_GE(mask.Length(), 6);
  // The last six points are the box and the return to the start, so three before the last is the
  // lower right corner.
  const complex corner = mask[mask.High() - 3];  // (X[n] + e, zBottomMax + e), negated
  EXPECT_DOUBLE_EQ(corner.re, 40 + 1e-7);
  EXPECT_DOUBLE_EQ(corner.im, -(30 + 1e-7));
  ExpectSame(GetCuttingPolygonTD(st, section, host), mask);
}

}  // namespace
}  // namespace qv
