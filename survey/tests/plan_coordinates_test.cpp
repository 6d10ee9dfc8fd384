/*
 * Checks that TransformPlanToUtm turns a plan in degrees, latitude in x and longitude in y, into
 * metres within one zone. Points on both sides of a zone boundary or of the equator must keep
 * their true distance, and converting back with the returned zone must give the starting degrees.
 */
#include "survey/plan_coordinates.h"

#include <gtest/gtest.h>

#include <cmath>

#include "numeric/utm.h"

namespace qv {
namespace {

p3 At(double latitude, double longitude) {
  p3 p;
  p.x = latitude;
  p.y = longitude;
  return p;
}

TEST(PlanCoordinates, ALineAcrossAZoneBoundaryStaysInTheFirstZone) {
  LinePlan plan;
  plan.points = {At(50.0, 11.999), At(50.0, 12.001)};  // zones 32 and 33
  plan.points[0].attached = true;
  plan.lines.push_back({});
  // A wrong zone on purpose, so that the result shows it was set by the call.
  std::int32_t zone = 30;
  ASSERT_TRUE(TransformPlanToUtm(plan, zone));
  EXPECT_EQ(zone, 32);
  // 0.002 degrees of longitude at 50 degrees north: about 143 m apart, not hundreds of km.
  EXPECT_NEAR(std::hypot(plan.points[1].x - plan.points[0].x, plan.points[1].y - plan.points[0].y),
              143.3, 1.0);
  EXPECT_TRUE(plan.lines.empty());
  EXPECT_FALSE(plan.points[0].attached);
  const GeoPosition back = UTMToLatLon(zone, plan.points[1].x, plan.points[1].y);
  EXPECT_NEAR(back.longitude, 12.001, 1e-6);
}

TEST(PlanCoordinates, SouthernLineAcrossTheEquator) {
  LinePlan plan;
  plan.points = {At(-0.001, 15.0), At(0.001, 15.0)};
  std::int32_t zone = 30;
  ASSERT_TRUE(TransformPlanToUtm(plan, zone));
  // Longitude 15 lies in zone 33; the minus sign marks the south, taken from the first point.
  EXPECT_EQ(zone, -33);
  EXPECT_NEAR(plan.points[1].y - plan.points[0].y, 221.1, 1.0);
  const GeoPosition back = UTMToLatLon(zone, plan.points[1].x, plan.points[1].y);
  EXPECT_NEAR(back.latitude, 0.001, 1e-6);
}

TEST(PlanCoordinates, NoDegreesNoChange) {
  LinePlan plan;
  std::int32_t zone = 30;
  EXPECT_FALSE(TransformPlanToUtm(plan, zone));
  // 500000 cannot be a latitude, so the whole plan is refused, and even the valid first point and
  // the zone stay as they were.
  plan.points = {At(50, 10), At(500000, 10)};
  EXPECT_FALSE(TransformPlanToUtm(plan, zone));
  EXPECT_EQ(zone, 30);
  EXPECT_EQ(plan.points[0].x, 50);
}

}  // namespace
}  // namespace qv
