#include "numeric/polyline.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(PolylinePointAt, EndsBetweenAndBeyond) {
  // An L-shaped line 30 m long: 10 m east, then 20 m north.
  const std::vector<PlanPoint> line{{0, 0}, {10, 0}, {10, 20}};
  struct Case {
    double fraction, x, y;
  } cases[] = {
      {0.0, 0, 0},     {1.0, 10, 20},  {1.0 / 3.0, 10, 0}, {0.5, 10, 5},
      {1.5, 10, 35},   {-0.5, -15, 0}, {0.1, 3, 0},
  };
  for (const Case& c : cases) {
    const PlanPoint p = PolylinePointAt(line, c.fraction);
    EXPECT_NEAR(p.x, c.x, 1e-9) << c.fraction;
    EXPECT_NEAR(p.y, c.y, 1e-9) << c.fraction;
  }
}

TEST(PolylinePointAt, DegenerateLinesNeverDivideByZero) {
  EXPECT_EQ(PolylinePointAt(std::vector<PlanPoint>{}, 0.5).x, 0.0);
  const PlanPoint one = PolylinePointAt(std::vector<PlanPoint>{{3, 4}}, 0.5);
  EXPECT_EQ(one.x, 3.0);
  EXPECT_EQ(one.y, 4.0);
  const PlanPoint same = PolylinePointAt(std::vector<PlanPoint>{{3, 4}, {3, 4}}, 0.7);
  EXPECT_EQ(same.x, 3.0);
  // A repeated vertex in the middle is passed over, also when extending past the end.
  const std::vector<PlanPoint> repeated{{0, 0}, {10, 0}, {10, 0}};
  EXPECT_NEAR(PolylinePointAt(repeated, 0.5).x, 5.0, 1e-12);
  EXPECT_NEAR(PolylinePointAt(repeated, 2.0).x, 20.0, 1e-12);
  EXPECT_NEAR(PolylinePointAt({0.0, 4.0}, {0.0, 3.0}, 0.2).y, 0.6, 1e-12);
}

}  // namespace
}  // namespace qv
