/*
 * Checks the depth that ComputePseudoDepths gives a record, the smart data positions, the cutting
 * angle and the slopes of the ground. Fixture tests add raw rows, let Prepare turn them into
 * sources and records, run the function on st and read the result from there. Expected depths come
 * from sampling the sensitivity kernel itself, because the function returns a grid point near the
 * peak and not the exact peak.
 */
#include "dataprep/pseudo_depths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "dataprep/cutting_angle.h"
#include "dataprep/tests/prep_test_support.h"

namespace qv {
namespace {

using testing::PrepTest;

constexpr double kDegrees = 180 / std::numbers::pi;

// The maximiser of f on [a, b] by dense sampling.
double ArgMax(const std::function<double(double)>& f, double a, double b) {
  // The step is 1/200000 of the interval, far finer than the depth grid it judges. The strict
  // comparison keeps the first of equal maxima.
  double best = a, value = f(a);
  for (int i = 1; i <= 200000; ++i) {
    const double z = a + (b - a) * i / 200000;
    if (f(z) > value) {
      value = f(z);
      best = z;
    }
  }
  return best;
}

class PseudoDepthsTest : public PrepTest {};

TEST_F(PseudoDepthsTest, DepthOfPeakSensitivity) {
  struct Case {
    const char* name;
    double a, b, m, n;
    double shortest, longest;  // pair distances that bound the depth grid
    std::function<double(double)> kernel;
  };
  // Sensitivity of one electrode pair at distance r to a thin layer at depth z. It peaks at r /
  // sqrt(2), about 7.07 for r = 10.
  auto ls = [](double r, double z) { return z / std::pow(r * r + z * z, 1.5); };
  const Case cases[] = {
      // Wenner a = 10: pair distances 10, 20, 20, 10; grid 2.5 .. 20 / 1.2.
      {"Wenner", 0, 30, 10, 20, 10, 20 / 1.2,
       [&](double z) { return 2 * ls(10, z) - 2 * ls(20, z); }},
      // Pole-pole at 10 m: one pair; grid 2.5 .. 10; peak at 10 / sqrt(2).
      {"pole-pole", 0, NoValue, 10, NoValue, 10, 10, [&](double z) { return ls(10, z); }},
  };
  for (const Case& c : cases) {
    // Emptied for each case, so that Rec(0, 0) belongs to the record just added.
    st.raw.RawDataTable = ararofdoubleM();
    Add(c.a, c.b, c.m, c.n, 100);
    Prepare();
    ComputePseudoDepths(st);
    const double depth = Rec(0, 0).pseudoDepth;
    // The grid is even in the logarithm, with 100 points and 99 steps. For Wenner it runs from ln
    // 2.5 to ln 16.67, so one step is about 0.019, or 2 percent in depth.
    const double lo = std::log(c.shortest / 4), hi = std::log(c.longest);
    // A point of the grid ...
    const double j = (std::log(depth) - lo) / (hi - lo) * 99;
    EXPECT_NEAR(j, std::nearbyint(j), 1e-9) << c.name;
    // ... within one grid step of the true peak.
    const double peak = ArgMax(c.kernel, c.shortest / 4, c.longest);
    EXPECT_LT(std::abs(std::log(depth / peak)), (hi - lo) / 99) << c.name;
  }
}

TEST_F(PseudoDepthsTest, RangeNeedsThreeRecords) {
  Add(0, 30, 10, 20, 100);
  Add(10, 40, 20, 30, 100);
  Prepare();
  // Two records are too few for a range, yet each still receives its own depth.
  PseudoDepthRange range = ComputePseudoDepths(st);
  EXPECT_EQ(range.zmin, NoValue);
  EXPECT_EQ(range.zmax, NoValue);
  EXPECT_NE(Rec(0, 0).pseudoDepth, NoValue);

  Add(20, 50, 30, 40, 100);
  Prepare();
  range = ComputePseudoDepths(st);
  const double depth = Rec(0, 0).pseudoDepth;
  // The three records have the same geometry and so one common depth; the range is that depth
  // widened by a factor of 1.1 on either side.
  EXPECT_DOUBLE_EQ(range.zmin, depth / 1.1);
  EXPECT_DOUBLE_EQ(range.zmax, depth * 1.1);
  EXPECT_EQ(st.lists.PseudoDepthMax, range.zmax);

  // A record without a geometric factor gets no depth.
  Rec(1, 0).geomFactor = UnsetReceiverSlot;
  ComputePseudoDepths(st);
  EXPECT_EQ(Rec(1, 0).pseudoDepth, NoValue);
}

TEST_F(PseudoDepthsTest, SmartPositionOfASymmetricRecordIsItsCentre) {
  Add(0, 30, 10, 20, 100);
  Add(40, 70, 50, 60, 100);
  Prepare();
  ComputePseudoDepths(st);
  Rec(1, 0).pseudoDepth = NoValue;
  // An arbitrary value that must survive, since this record has no depth.
  Rec(1, 0).pseudoX = 3;
  st.prep.MN21 = true;
  SetSmartDataX(st, host);
  // The tolerance is half a step of 30/499. With 500 even positions from 0 to 30, the centre 15
  // falls midway between steps 249 and 250, so the nearest is 0.03 away.
  EXPECT_NEAR(Rec(0, 0).pseudoX, 15, 30.0 / 499 / 2 + 1e-9);
  EXPECT_EQ(Rec(1, 0).pseudoX, 3);  // no depth to look at
  EXPECT_TRUE(st.prep.SmartDataX);
  EXPECT_FALSE(st.prep.MN21 || st.prep.AM21);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"MarkDataPanesForRebuild", "DrawData observed",
                                                  "DrawData calculated"}));
}

class CuttingAngleTest : public PrepTest {
 protected:
  // Four surface records whose data points are then placed by hand.
  void Records(const std::vector<complex>& points) {
    st.raw.RawDataTable = ararofdoubleM();
    for (std::size_t i = 0; i < points.size(); ++i)
      Add(10.0 * i, 10.0 * i + 30, 10.0 * i + 10, 10.0 * i + 20, 100);
    Prepare();
    // Written after Prepare, which would otherwise replace these positions with its own.
    for (std::size_t i = 0; i < points.size(); ++i) {
      Rec(static_cast<int>(i), 0).pseudoX = points[i].re;
      Rec(static_cast<int>(i), 0).pseudoDepth = points[i].im;
    }
  }
};

TEST_F(CuttingAngleTest, LargestAngleThatCutsNoData) {
  struct Case {
    std::vector<complex> points;  // (pseudo-x, pseudo-depth)
    double angle;
  };
  // The angles fit 40 steps of 1.625 degrees from 10 to 75. In the third case step 15 gives
  // 34.375, and step 16 gives 36, already past the 35.5 at which the point is cut.
  const Case cases[] = {
      {{{100, 5}, {100, 10}, {100, 15}, {100, 20}}, 75},                  // none is cut
      {{{100, 5}, {0.5, 19}, {100, 15}, {100, 20}}, 10},                  // even 10 degrees cut one
      {{{100, 5}, {10, 19}, {100, 15}, {100, 20}}, 10 + 65.0 * 15 / 40},  // cut above 35.5
      {{{100, 5}, {0.5, 19}, {100, 20}}, 0},                              // three records
  };
  for (const Case& c : cases) {
    Records(c.points);
    EXPECT_DOUBLE_EQ(EstimateCuttingAngle(st), c.angle) << c.points.size() << " " << c.points[1].re;
  }
}

TEST_F(CuttingAngleTest, BuriedRangeOfABoreholeSurvey) {
  Records({{100, 5}, {100, 10}, {100, 15}, {100, 20}});
  st.flags.BoreholeSurvey = true;
  // Only these two electrodes lie below ground, so they are the ends of the buried range.
  st.data.Electrodes[1].depth = 4;
  st.data.Electrodes[3].depth = 7;
  EstimateCuttingAngle(st);
  EXPECT_EQ(st.cut.BuriedMinX, st.data.Electrodes[1].x);
  EXPECT_EQ(st.cut.BuriedMaxX, st.data.Electrodes[3].x);
}

TEST(TopographySlopeAngle, MeanSlopeBetweenTheOuterElectrodes) {
  arofcomplexM points;
  points.Append({-5, 100});  // outside the electrodes
  for (int i = 0; i <= 10; ++i) points.Append({double(i), i / 10.0});
  const SlopeAngles a = TopographySlopeAngle(points, 0, 10);
  EXPECT_NEAR(a.angle, std::atan(0.1) * kDegrees, 1e-9);
  EXPECT_NEAR(a.angle, 5.71, 0.005);
  EXPECT_EQ(a.negated, -a.angle);
  // No topography point has x between 3.5 and 3.9, and the angle is then 0.
  EXPECT_EQ(TopographySlopeAngle(points, 3.5, 3.9).angle, 0);  // no point inside
}

TEST_F(CuttingAngleTest, CutSlopesFollowTheGround) {
  st.raw.TopoPoints = arofcomplexM{{0, 0}, {30, 3}};
  Add(0, 30, 10, 20, 100);
  Prepare();
  // Prepare sets the cut slopes itself. The ground rises 3 over 30, and the right side takes the
  // negated angle.
  EXPECT_NEAR(st.cut.CutSlopeLeft, std::atan(0.1) * kDegrees, 1e-9);
  EXPECT_NEAR(st.cut.CutSlopeRight, -std::atan(0.1) * kDegrees, 1e-9);
}

}  // namespace
}  // namespace qv
