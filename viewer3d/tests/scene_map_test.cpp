#include "viewer3d/scene_map.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(SceneMap, CutToTheScenesRanges) {
  // A 200 x 100 picture of x 0 .. 1000, y 500 .. 1000; the scene spans x 250 .. 2000,
  // y 0 .. 750: the right three quarters of the columns, the lower half of the rows.
  const SceneExtents e{250, 2000, 0, 750, 0, 50};
  const SceneMapCut cut = CutMapToScene({0, 1000}, {1000, 500}, 200, 100, e);
  ASSERT_TRUE(cut.Valid);
  EXPECT_EQ(cut.Left, 50);
  EXPECT_EQ(cut.Width, 150);
  EXPECT_EQ(cut.Top, 50);
  EXPECT_EQ(cut.Height, 50);
  const std::array<PlanPoint, 4> want{PlanPoint{250, 750}, PlanPoint{1000, 750},
                                      PlanPoint{1000, 500}, PlanPoint{250, 500}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_DOUBLE_EQ(cut.MapCorners[k].x, want[k].x) << k;
    EXPECT_DOUBLE_EQ(cut.MapCorners[k].y, want[k].y) << k;
  }
  // A scene inside the map takes its own rectangle.
  const SceneMapCut inner =
      CutMapToScene({0, 1000}, {1000, 500}, 200, 100, SceneExtents{100, 200, 600, 700, 0, 1});
  ASSERT_TRUE(inner.Valid);
  EXPECT_EQ(inner.Left, 20);
  EXPECT_EQ(inner.Width, 20);
  EXPECT_EQ(inner.Top, 60);
  EXPECT_EQ(inner.Height, 20);
}

TEST(SceneMap, NoOverlapOrNoPictureGivesNoMap) {
  const SceneExtents e{0, 100, 0, 100, 0, 10};
  EXPECT_FALSE(CutMapToScene({200, 300}, {300, 200}, 50, 50, e).Valid);  // beside it
  EXPECT_FALSE(CutMapToScene({0, 100}, {100, 0}, 0, 50, e).Valid);       // empty picture
  EXPECT_FALSE(CutMapToScene({0, 100}, {0, 0}, 50, 50, e).Valid);        // no width
  EXPECT_FALSE(CutMapToScene({0, 100}, {100, 0}, 50, 50, SceneExtents{}).Valid);
}

}  // namespace
}  // namespace qv
