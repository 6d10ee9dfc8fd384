/*
 * Checks how a model's left, right and bottom sides move when a body may be in the way. An
 * unforced call is all or nothing, while a forced one decides side by side; the frame's corner
 * nodes must move with the box.
 */
#include "modeltools/polygon_model_box.h"

#include <gtest/gtest.h>

#include "modeltools/polygon_import.h"

namespace qv {
namespace {

// A flat model on 0..1000 by 0..100 with one body spanning x 200..400, z 20..60.
PolygonChartModel ModelWithBody() {
  PolygonChartModel m;
  m.box = ModelBox{0, 1000, 0, 100};
  InitPolygonModel(m, arofcomplexM{});
  Polygon p;
  p.params = EditorDefaultPolygonParams();
  for (const complex& c :
       {complex{200, 20}, complex{200, 60}, complex{400, 60}, complex{400, 20}}) {
    Tnode n;
    n.x = c.re;
    n.z = c.im;
    m.nodes.Append(n);
    p.ring.Append(m.nodes.High());
  }
  SPolygon group;
  group.Append(p);
  m.polygons.Append(group);
  return m;
}

TEST(PolygonModelBox, UnforcedRefusesABoxCuttingTheBodyAndChangesNothing) {
  PolygonChartModel m = ModelWithBody();
  // Only left = 300 cuts the body, which starts at 200, yet the harmless right and bottom are
  // refused too.
  EXPECT_FALSE(SetModelExtents(m, false, 300, 1200, 150));
  EXPECT_EQ(m.box.left, 0);
  EXPECT_EQ(m.box.right, 1000);
  EXPECT_EQ(m.box.bottom, 100);
  EXPECT_EQ(m.nodes[2].x, 1000);  // bottom-right corner still in place

  ASSERT_TRUE(SetModelExtents(m, false, -100, 1200, 150));
  EXPECT_EQ(m.box.left, -100);
  EXPECT_EQ(m.box.right, 1200);
  EXPECT_EQ(m.box.bottom, 150);
  EXPECT_EQ(m.box.top, 0);
  // The frame corners follow the box.
  EXPECT_EQ(m.nodes[1].x, -100);
  EXPECT_EQ(m.nodes[1].z, 150);
  EXPECT_EQ(m.nodes[2].x, 1200);
  EXPECT_EQ(m.nodes[3].x, 1200);
}

TEST(PolygonModelBox, ForcedKeepsEachSideThatWouldCutTheBodyAndMovesTheOthers) {
  PolygonChartModel m = ModelWithBody();
  ASSERT_TRUE(SetModelExtents(m, true, 300, 1200, 150));
  EXPECT_EQ(m.box.left, 0);  // 300 lies right of the body's left edge
  EXPECT_EQ(m.box.right, 1200);
  EXPECT_EQ(m.box.bottom, 150);

  // Right 350 and bottom 40 would cut the body at 400 and 60, so both keep the values from the
  // call before, not the initial 1000 and 100.
  ASSERT_TRUE(SetModelExtents(m, true, -50, 350, 40));
  EXPECT_EQ(m.box.left, -50);
  EXPECT_EQ(m.box.right, 1200);
  EXPECT_EQ(m.box.bottom, 150);
}

}  // namespace
}  // namespace qv
