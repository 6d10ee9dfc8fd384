#include <gtest/gtest.h>

#include "modeltools/polygon_node_dots.h"

namespace qv {
namespace {

PolygonModel Model() {
  PolygonModel m;
  m.nodes = DynArray<PolygonNode>(5);
  m.nodes[0].kind = 6;      // topography
  m.nodes[1].fixed = true;  // fixed inner node
  m.nodes[2].number = 2;    // class 2
  m.nodes[3].number = 1;    // class 1
  m.nodes[4].kind = 1;      // left side, fixed too: the side wins
  m.nodes[4].fixed = true;
  m.groups = DynArray<PolygonGroup>(2);
  m.groups[0] = PolygonGroup(1);
  m.groups[0][0].params = "7 0.5 frame";  // the frame carries 7 but is never found
  m.groups[0][0].ring = arofintM{0, 1, 2};
  m.groups[1] = PolygonGroup(1);
  m.groups[1][0].params = "12 100 0";
  m.groups[1][0].ring = arofintM{0, 1, 2, 3, 4, 9};
  return m;
}

TEST(NodeDots, EachVertexTakesTheColourOfItsNodeAndUnclaimedShapesAreBlack) {
  const NodeDotColors colors{0x11, 0x22, 0x33, 0x44};
  const PolygonModel m = Model();
  EXPECT_EQ(SelectedShapeDotColors(m, 12, 6, colors),
            (std::vector<int>{0x44, 0x22, 0x33, 0x11, 0x44, 0}));  // index 9: no node
  EXPECT_EQ(SelectedShapeDotColors(m, 7, 3, colors), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(SelectedShapeDotColors(m, 5, 2, colors), (std::vector<int>{0, 0}));
  EXPECT_EQ(FindPolygonById(m, 12), &m.groups[1][0]);
}

}  // namespace
}  // namespace qv
