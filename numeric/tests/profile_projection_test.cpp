#include "numeric/profile_projection.h"

#include <gtest/gtest.h>

#include <cmath>

#include "numeric/arrays.h"

namespace qv {
namespace {

const std::vector<PlanPoint> kStraight = {{0, 0}, {100, 0}};
const std::vector<PlanPoint> kCorner = {{0, 0}, {100, 0}, {100, 100}};

TEST(ProfileProjection, FeetPositionsAndOffsets) {
  struct Case {
    std::vector<PlanPoint> line;
    PlanPoint p;
    double footX, footY, position, offset;
  };
  const Case cases[] = {
      {kStraight, {50, 10}, 50, 0, 50, 10},
      {kStraight, {-20, 5}, -20, 0, -20, 5},  // before the start: negative
      {kStraight, {130, 0}, 130, 0, 130, 0},  // beyond the end
      // A foot y of 0.004 becomes 0 before the distance from the first node is taken.
      {{{0, 0.004}, {100, 0.004}}, {50, 10}, 50, 0, std::hypot(50, 0.004), 9.996},
      // Outside both segments' boxes: the corner node.
      {kCorner, {110, -10}, 100, 0, 100, std::sqrt(200.0)},
      {kCorner, {90, 50}, 100, 50, 150, 10},
      {kCorner, {100, 130}, 100, 130, 230, 0},
      // A repeated node changes nothing.
      {{{0, 0}, {0, 0}, {100, 0}, {100, 0}, {100, 100}}, {90, 50}, 100, 50, 150, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.p.x << " " << c.p.y);
    const ProfileFoot f = ProjectOnPolyline(c.line, c.p);
    EXPECT_NEAR(f.footX, c.footX, 1e-9);
    EXPECT_EQ(f.footY, c.footY);
    EXPECT_NEAR(f.position, c.position, 1e-9);
    EXPECT_NEAR(f.offset, c.offset, 1e-9);
  }
}

TEST(ProfileProjection, OffsetIsThePerpendicularDistanceOnASlantedLine) {
  // A line at 45 degrees; positions measured along it.
  const std::vector<PlanPoint> line = {{10, 10}, {40, 40}};
  const ProfileFoot f = ProjectOnPolyline(line, {30, 10});
  EXPECT_NEAR(f.footX, 20, 1e-9);
  EXPECT_NEAR(f.footY, 20, 1e-9);
  EXPECT_NEAR(f.position, std::sqrt(200.0), 1e-9);
  EXPECT_NEAR(f.offset, std::sqrt(200.0), 1e-9);
}

TEST(ProfileProjection, TieGoesToTheEarlierSegment) {
  // A point on the bisector of a right angle is equally far from both segments.
  const ProfileFoot f = ProjectOnPolyline(kCorner, {90, 10});
  EXPECT_NEAR(f.footX, 90, 1e-9);
  EXPECT_EQ(f.footY, 0);
  EXPECT_NEAR(f.position, 90, 1e-9);
}

TEST(ProfileProjection, LinesWithoutLengthGiveNoFoot) {
  EXPECT_EQ(ProjectOnPolyline({{5, 5}, {5, 5}}, {1, 1}).footX, NoValue);
  EXPECT_EQ(ProjectOnPolyline({{5, 5}}, {1, 1}).footX, NoValue);
}

TEST(ProfileProjection, WhenPointsCanBeProjected) {
  EXPECT_TRUE(CanProject({{10, 3}, {60, -4}}, kStraight));
  EXPECT_FALSE(CanProject({{10, 3}, {10, 3}, {10, 3}}, kStraight));
  // One point alone only where the caller asks for it; repeats stay refused.
  EXPECT_FALSE(CanProject({{10, 3}}, kStraight));
  EXPECT_TRUE(CanProject({{10, 3}}, kStraight, true));
  EXPECT_FALSE(CanProject({{10, 3}, {10, 3}}, kStraight, true));
  EXPECT_FALSE(CanProject({{10, 3}, {NoValue, 3}}, kStraight));
  EXPECT_FALSE(CanProject({{10, 3}, {60, -4}}, {{0, 0}}));
  EXPECT_FALSE(CanProject({{10, 3}, {60, -4}}, {{7, 7}, {7, 7}}));
  // Far away: more than ten line lengths from the middle on average.
  EXPECT_FALSE(CanProject({{5000, 0}, {5000, 10}}, kStraight));
  EXPECT_TRUE(CanProject({{1000, 0}, {1000, 10}}, kStraight));
}

TEST(ProfileProjection, PointsAlongTheProfile) {
  auto near = [](PlanPoint p, double x, double y) {
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
  };
  near(ProfilePointAtDistance(kStraight, -50, -50, 150), 0, 0);
  near(ProfilePointAtDistance(kStraight, 50, -50, 150), 50, 0);
  near(PointAtRelativeLength(kCorner, 0.75), 100, 50);
  near(PointAtRelativeLength(kCorner, 1.25), 100, 150);  // on along the last segment
  near(PointAtRelativeLength(kCorner, -0.25), -50, 0);
  const PlanPoint none = PointAtRelativeLength({{1, 1}}, 0.5);
  EXPECT_EQ(none.x, NoValue);
  EXPECT_EQ(none.y, NoValue);
  EXPECT_EQ(ProfilePointAtDistance(kStraight, 5, 3, 3).x, NoValue);
}

}  // namespace
}  // namespace qv
