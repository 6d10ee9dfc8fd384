/*
 * Checks edits of a terrain profile on short point lists: filling selected points from the
 * unselected ones, smoothing, and stepping the brush radius. A fill with too few unselected points
 * returns false and leaves height and selection as they were; one that succeeds also clears the
 * selection.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "presentation/topo_edit_points.h"

namespace qv {
namespace {

// Points stand 5 apart in x, starting at 0. The selected indices are not checked and must be below
// the number of heights.
std::vector<TopoPoint> Profile(std::vector<double> z, std::vector<size_t> selected) {
  std::vector<TopoPoint> points;
  for (size_t i = 0; i < z.size(); ++i) points.push_back({5.0 * i, z[i], false});
  for (const size_t i : selected) points[i].selected = true;
  return points;
}

TEST(TopoEditPoints, LinearNeedsThreeUnselectedPoints) {
  // The point at x = 5 lies halfway between 10 at x = 0 and 20 at x = 10, so it becomes 15; its
  // old height of 99 plays no part.
  auto points = Profile({10, 99, 20, 25}, {1});
  ASSERT_TRUE(InterpolateSelectedLinear(points));
  EXPECT_DOUBLE_EQ(points[1].y, 15);
  EXPECT_FALSE(points[1].selected);

  auto two = Profile({10, 99, 20}, {1});
  EXPECT_FALSE(InterpolateSelectedLinear(two));
  EXPECT_EQ(two[1].y, 99);
  EXPECT_TRUE(two[1].selected);
}

TEST(TopoEditPoints, SplineNeedsFiveUnselectedPointsAndKeepsAStraightSlope) {
  // An Akima spline reproduces a straight line exactly.
  auto line = [](double x) { return 100 + 0.7 * x; };
  auto four = Profile({line(0), 0, line(10), line(15), line(20)}, {1});
  EXPECT_FALSE(InterpolateSelectedSpline(four));
  EXPECT_EQ(four[1].y, 0);
  EXPECT_TRUE(four[1].selected);
  auto five = Profile({line(0), 0, line(10), line(15), line(20), line(25)}, {1});
  ASSERT_TRUE(InterpolateSelectedSpline(five));
  EXPECT_NEAR(five[1].y, line(5), 1e-9);
  EXPECT_FALSE(five[1].selected);
}

TEST(TopoEditPoints, SmoothingTouchesOnlyTheSelectedPoints) {
  auto none = Profile({1, 9, 1, 9, 1}, {});
  EXPECT_FALSE(SmoothSelected(none));
  EXPECT_EQ(none[1].y, 9);
  auto flat = Profile({3, 3, 3, 3, 3}, {2});
  ASSERT_TRUE(SmoothSelected(flat));
  EXPECT_DOUBLE_EQ(flat[2].y, 3);
  auto spike = Profile({0, 0, 30, 0, 0}, {2});
  ASSERT_TRUE(SmoothSelected(spike));
  EXPECT_LT(spike[2].y, 30);
  EXPECT_GT(spike[2].y, 0);
  EXPECT_EQ(spike[1].y, 0);  // unselected: kept
}

TEST(TopoEditPoints, BrushRadiusStaysWithinFourAndTwoHundred) {
  int r = 10;
  for (int i = 0; i < 50; ++i) r = StepBrushRadius(r, false);
  EXPECT_EQ(r, 4);
  for (int i = 0; i < 500; ++i) r = StepBrushRadius(r, true);
  EXPECT_EQ(r, 200);
}

}  // namespace
}  // namespace qv
