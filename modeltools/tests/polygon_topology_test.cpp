#include "modeltools/polygon_topology.h"

#include <gtest/gtest.h>

#include "modeltools/tests/polygon_model_check.h"

namespace qv {
namespace {

using testing::Ring;
using testing::Snapshot;
using testing::TestModel;

const ModelBox kBox{-10, 10, 0, 10};
const PixelMapping kAxes = LinearPixelMapping(1, 1);

double Param(const Polygon& p, int index) {
  return std::get<double>(p.params[index]);
}

// The frame of kBox and the square body (0,1),(2,1),(2,3),(0,3) as nodes 4..7, group 1.
TestModel SquareBody() {
  TestModel m(kBox);
  EXPECT_EQ(m.AddBody({{0, 1}, {2, 1}, {2, 3}, {0, 3}}), 1);
  return m;
}

// A body of four squares around node 8: grid nodes 4 + 3 j + i at (i, j) * 5 + (-5, 1),
// i, j = 0..2, group 1 (built by hand, then classified).
TestModel FourSquares() {
  TestModel m(kBox);
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      Tnode t;
      t.x = -5 + 5 * i;
      t.z = 1 + 4 * j;
      m.nodes.Append(t);
    }
  SPolygon body;
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 2; ++i) {
      const int a = 4 + 3 * j + i;
      body.Append(Polygon{arofintM{a, a + 1, a + 4, a + 3}, m.defaults});
    }
  m.polygons.Append(body);
  SplitDisconnectedGroup(1, m.polygons, m.nodes);
  return m;
}

TEST(AddPolygonFromRing, NewGroupWithTheDefaultsAndReversedRingsTurned) {
  TestModel m = SquareBody();
  ASSERT_EQ(m.polygons.Length(), 2);
  const Polygon& body = m.polygons[1][0];
  EXPECT_EQ(Ring(body.ring), (std::vector<int>{4, 5, 6, 7}));
  EXPECT_EQ(Param(body, polyparam::Resistivity), 100.0);
  EXPECT_EQ(Param(body, polyparam::Polarizability), 1.0);
  EXPECT_EQ(std::get<std::string>(body.params[polyparam::Caption]), " ");
  EXPECT_EQ(std::get<std::int32_t>(body.params[polyparam::CaptionType]), 3);
  for (int v = 4; v < 8; ++v) {
    EXPECT_EQ(m.nodes[v].kind, nodekind::Inner);
    EXPECT_EQ(m.nodes[v].nodeClass, 0);
  }
  EXPECT_EQ(m.Fault(), "");

  TestModel r(kBox);
  arofcomplexM reversed{{0, 3}, {2, 3}, {2, 1}, {0, 1}};
  ASSERT_TRUE(AddPolygonFromRing(reversed, r.polygons, r.nodes, r.defaults));
  EXPECT_EQ(reversed[0].im, 1);  // the caller's ring is turned with it
  EXPECT_FALSE(NodeRingIsReversed(r.polygons[1][0].ring, r.nodes));
  EXPECT_EQ(r.nodes[4].z, 1);
}

TEST(AddPolygonFromRing, RefusalsLeaveModelAndRingAsTheyWere) {
  TestModel m = SquareBody();
  const Snapshot before(m);
  const std::vector<arofcomplexM> refused = {
      {{3, 3}, {4, 4}},                        // two points
      {{1, 2}, {5, 2}, {5, 5}},                // first point inside the body
      {{-1, 5}, {-1, 0.5}, {4, 0.5}, {4, 5}},  // reversed, and encloses the body
      {{3, 1}, {4, 2}, {5, 3}, {6, 4}},        // collinear: no area
  };
  for (const arofcomplexM& ring : refused) {
    arofcomplexM caller = ring.Clone();
    EXPECT_FALSE(AddPolygonFromRing(caller, m.polygons, m.nodes, m.defaults));
    EXPECT_TRUE(before.Same(m));
    for (int k = 0; k < ring.Length(); ++k) EXPECT_EQ(caller[k].re, ring[k].re) << k;
  }
}

TEST(ClassifyNode, OutlineSharedInteriorAndUnusedNodes) {
  TestModel m = FourSquares();
  EXPECT_EQ(m.Fault(), "");
  EXPECT_EQ(ClassifyNode(8, 1, m.polygons, m.nodes), 2);  // surrounded
  EXPECT_EQ(ClassifyNode(5, 1, m.polygons, m.nodes), 1);  // outline, two polygons
  EXPECT_EQ(ClassifyNode(4, 1, m.polygons, m.nodes), 0);  // a corner
  EXPECT_EQ(ClassifyNode(0, 1, m.polygons, m.nodes), 2);  // not in the group
  EXPECT_EQ(ClassifyNode(1, 0, m.polygons, m.nodes), 0);  // a frame corner
}

TEST(SplitDisconnectedGroup, APolygonWithoutCommonNodeBecomesAGroupOfKindZero) {
  TestModel m = SquareBody();
  for (complex c : {complex{5, 5}, complex{6, 5}, complex{6, 6}}) {
    Tnode t;
    t.x = c.re;
    t.z = c.im;
    t.kind = nodekind::Topography;  // a stale kind the split clears
    m.nodes.Append(t);
  }
  m.polygons[1].Append(Polygon{arofintM{8, 9, 10}, m.defaults});
  SplitDisconnectedGroup(1, m.polygons, m.nodes);
  ASSERT_EQ(m.polygons.Length(), 3);
  EXPECT_EQ(Ring(m.polygons[1][0].ring), (std::vector<int>{4, 5, 6, 7}));
  EXPECT_EQ(Ring(m.polygons[2][0].ring), (std::vector<int>{8, 9, 10}));
  EXPECT_EQ(m.nodes[9].kind, nodekind::Inner);
  EXPECT_EQ(m.Fault(), "");
  SplitDisconnectedGroup(7, m.polygons, m.nodes);  // beyond the last group: nothing
  EXPECT_EQ(m.polygons.Length(), 3);
}

TEST(SplitPolygonAlongChord, TheDiagonalGivesTwoHalvesAdjacentCornersRefuse) {
  TestModel m = SquareBody();
  m.polygons[1][0].params[polyparam::Identifier] = std::int32_t{12};
  const Snapshot before(m);
  int identifier = 0;
  EXPECT_FALSE(SplitPolygonAlongChord(4, 5, 1, identifier, m.nodes, m.polygons));
  EXPECT_TRUE(before.Same(m));

  ASSERT_TRUE(SplitPolygonAlongChord(4, 6, 1, identifier, m.nodes, m.polygons));
  EXPECT_EQ(identifier, 12);
  ASSERT_EQ(m.polygons[1].Length(), 2);
  EXPECT_EQ(Ring(m.polygons[1][0].ring), (std::vector<int>{4, 5, 6}));
  EXPECT_EQ(Ring(m.polygons[1][1].ring), (std::vector<int>{6, 7, 4}));
  for (const Polygon& p : m.polygons[1])
    EXPECT_EQ(PolygonParamAsInt(p.params[polyparam::Identifier]), -1);
  EXPECT_EQ(m.nodes[4].nodeClass, 1);
  EXPECT_EQ(m.nodes[6].nodeClass, 1);
  EXPECT_EQ(m.nodes[5].nodeClass, 0);
  EXPECT_EQ(m.nodes[7].nodeClass, 0);
  EXPECT_EQ(m.Fault(), "");

  // A triangle keeps its three nodes.
  const Snapshot split(m);
  EXPECT_FALSE(DeleteNode(5, 1, m.polygons, m.nodes));
  EXPECT_TRUE(split.Same(m));
}

TEST(SplitPolygonAlongChord, ChordsOutsideAConcavePolygonOrCuttingOffNoAreaRefuse) {
  TestModel m(kBox);
  // A U open at the top: the chord between the tips of its arms runs outside.
  ASSERT_EQ(m.AddBody({{0, 1}, {1, 1}, {1, 4}, {3, 4}, {3, 1}, {4, 1}, {4, 5}, {0, 5}}), 1);
  int id;
  const Snapshot before(m);
  EXPECT_FALSE(SplitPolygonAlongChord(5, 8, 1, id, m.nodes, m.polygons));
  EXPECT_TRUE(before.Same(m));

  // A chord along the polygon's own straight edge (through a node on it) would leave a
  // half of three collinear nodes.
  TestModel flat(kBox);
  ASSERT_EQ(flat.AddBody({{0, 1}, {0.5, 1}, {2, 1}, {2, 3}, {0, 3}}), 1);
  const Snapshot flatBefore(flat);
  EXPECT_FALSE(SplitPolygonAlongChord(4, 6, 1, id, flat.nodes, flat.polygons));
  EXPECT_TRUE(flatBefore.Same(flat));
}

TEST(InsertNodeOnEdge, ASharedEdgeTakesTheNodeInBothRingsOnce) {
  TestModel m = SquareBody();
  int id;
  ASSERT_TRUE(SplitPolygonAlongChord(4, 6, 1, id, m.nodes, m.polygons));
  const Snapshot before(m);
  EXPECT_FALSE(InsertNodeOnEdge(4, 6, 1, 1, 1, m.nodes, m.polygons, {0.00005, 1.00005}, kAxes));
  EXPECT_TRUE(before.Same(m));

  // Nodes that no ring of the group joins by an edge.
  EXPECT_FALSE(InsertNodeOnEdge(4, 6, 0, 1, 1, m.nodes, m.polygons, {1.2, 1.9}, kAxes));
  EXPECT_FALSE(InsertNodeOnEdge(5, 7, 1, 1, 1, m.nodes, m.polygons, {1, 2}, kAxes));
  EXPECT_TRUE(before.Same(m));

  ASSERT_TRUE(InsertNodeOnEdge(4, 6, 1, 1, 1, m.nodes, m.polygons, {1.2, 1.9}, kAxes));
  ASSERT_EQ(m.nodes.Length(), 9);
  // As wide as tall on screen: z kept, x on the edge's line.
  EXPECT_DOUBLE_EQ(m.nodes[8].z, 1.9);
  EXPECT_DOUBLE_EQ(m.nodes[8].x, 0.9);
  EXPECT_EQ(Ring(m.polygons[1][0].ring), (std::vector<int>{4, 5, 6, 8}));
  EXPECT_EQ(Ring(m.polygons[1][1].ring), (std::vector<int>{6, 7, 4, 8}));
  EXPECT_EQ(m.nodes[8].nodeClass, 2);  // on the inner edge only
  EXPECT_EQ(m.Fault(), "");
}

TEST(MergeNodes, ABodyNodeIntoTheFrameGroupMovesTheBodyToGroupZero) {
  TestModel m(kBox);
  ASSERT_TRUE(InsertNodeOnEdge(0, 1, 0, 1, 1, m.nodes, m.polygons, {-10, 3}, kAxes));
  EXPECT_EQ(Ring(m.polygons[0][0].ring), (std::vector<int>{0, 4, 1, 2, 3, 0, 3, 2, 1}));
  ASSERT_EQ(m.AddBody({{-9, 2}, {-7, 2}, {-7, 4}, {-9, 4}}), 1);
  ASSERT_TRUE(MergeNodes(5, 4, 1, m.nodes, m.polygons, 0));
  ASSERT_EQ(m.polygons.Length(), 1);
  ASSERT_EQ(m.polygons[0].Length(), 2);
  EXPECT_EQ(Ring(m.polygons[0][1].ring), (std::vector<int>{4, 5, 6, 7}));
  EXPECT_EQ(m.nodes.Length(), 8);
  EXPECT_EQ(m.nodes[4].nodeClass, 1);
  EXPECT_EQ(m.Fault(), "");

  // Detached again, the body is a group of its own and the side node goes.
  ASSERT_TRUE(DetachPolygon(1, 0, m.polygons, m.nodes));
  ASSERT_EQ(m.polygons.Length(), 2);
  EXPECT_EQ(Ring(m.polygons[0][0].ring), (std::vector<int>{0, 1, 2, 3, 0, 3, 2, 1}));
  EXPECT_EQ(Ring(m.polygons[1][0].ring), (std::vector<int>{7, 4, 5, 6}));
  EXPECT_EQ(m.nodes.Length(), 8);
  EXPECT_EQ(m.Fault(), "");
  EXPECT_FALSE(DetachPolygon(0, 0, m.polygons, m.nodes));  // the frame stays
}

TEST(MergeNodes, InteriorNodesDoNotCoupleAcrossGroupsNeighboursShortenTheRing) {
  TestModel m = FourSquares();
  ASSERT_EQ(m.AddBody({{6, 1}, {8, 1}, {8, 3}}), 2);
  const Snapshot before(m);
  EXPECT_TRUE(MergeNodes(8, 13, 1, m.nodes, m.polygons, 2));  // 8 is class 2
  EXPECT_TRUE(before.Same(m));

  TestModel sq = SquareBody();
  ASSERT_TRUE(MergeNodes(5, 4, 1, sq.nodes, sq.polygons, 1));
  EXPECT_EQ(Ring(sq.polygons[1][0].ring), (std::vector<int>{4, 5, 6}));
  EXPECT_EQ(sq.nodes.Length(), 7);
  EXPECT_EQ(sq.Fault(), "");
  // Once more and the triangle would keep two nodes: refused.
  const Snapshot triangle(sq);
  EXPECT_FALSE(MergeNodes(5, 4, 1, sq.nodes, sq.polygons, 1));
  EXPECT_TRUE(triangle.Same(sq));
  EXPECT_FALSE(MergeNodes(4, 4, 1, sq.nodes, sq.polygons, 1));
}

TEST(DeleteNode, InteriorNodesGoOthersMayNotCrossDeletedBodiesLeaveTheFrame) {
  TestModel m = FourSquares();
  ASSERT_TRUE(DeleteNode(8, 1, m.polygons, m.nodes));
  EXPECT_EQ(m.nodes.Length(), 12);
  for (const Polygon& p : m.polygons[1]) EXPECT_EQ(p.ring.Length(), 3);
  EXPECT_EQ(m.Fault(), "");

  // The arrowhead (0,1),(4,1),(2,2),(2,5): without its tip (2,5) it would turn over.
  TestModel arrow(kBox);
  ASSERT_EQ(arrow.AddBody({{0, 1}, {2, 5}, {4, 1}, {2, 2}}), 1);
  const Snapshot before(arrow);
  const int tip = arrow.NodeAt(2, 5);
  EXPECT_FALSE(DeleteNode(tip, 1, arrow.polygons, arrow.nodes));
  EXPECT_TRUE(before.Same(arrow));

  // A node of another group is not deleted from this one (its rings would dangle).
  TestModel two = SquareBody();
  const Snapshot twoBefore(two);
  EXPECT_FALSE(DeleteNode(5, 0, two.polygons, two.nodes));
  EXPECT_TRUE(twoBefore.Same(two));

  TestModel sq = SquareBody();
  ASSERT_TRUE(DeletePolygon(0, 1, sq.polygons, sq.nodes));
  EXPECT_EQ(sq.nodes.Length(), 4);
  EXPECT_EQ(sq.polygons.Length(), 1);
  EXPECT_FALSE(DeletePolygon(0, 0, sq.polygons, sq.nodes));
}

TEST(DeletePolygon, OneOfTwoKeepsTheSharedNodes) {
  TestModel m = SquareBody();
  int id;
  ASSERT_TRUE(SplitPolygonAlongChord(4, 6, 1, id, m.nodes, m.polygons));
  ASSERT_TRUE(DeletePolygon(0, 1, m.polygons, m.nodes));
  EXPECT_EQ(m.nodes.Length(), 7);  // node 5 went, 4 and 6 stay
  EXPECT_EQ(Ring(m.polygons[1][0].ring), (std::vector<int>{5, 6, 4}));
  EXPECT_EQ(m.Fault(), "");
}

TEST(CloseAlongBoundary, APathAgainstTheFrameSideAndItsRemoval) {
  TestModel m(kBox);
  ASSERT_TRUE(InsertNodeOnEdge(0, 1, 0, 1, 1, m.nodes, m.polygons, {-10, 2}, kAxes));
  ASSERT_TRUE(InsertNodeOnEdge(4, 1, 0, 1, 1, m.nodes, m.polygons, {-10, 6}, kAxes));
  EXPECT_EQ(Ring(m.polygons[0][0].ring), (std::vector<int>{0, 4, 5, 1, 2, 3, 0, 3, 2, 1}));
  const arofcomplexM path{{-10, 2}, {-5, 2}, {-5, 6}, {-10, 6}};
  ASSERT_TRUE(
      CloseAlongBoundaryAndClassify(4, 5, false, m.nodes, m.polygons, path, m.defaults, m.box));
  ASSERT_EQ(m.polygons[0].Length(), 2);
  EXPECT_EQ(Ring(m.polygons[0][1].ring), (std::vector<int>{4, 6, 7, 5}));
  EXPECT_EQ(m.nodes[4].kind, nodekind::Left);
  EXPECT_EQ(m.nodes[5].kind, nodekind::Left);
  EXPECT_EQ(m.nodes[6].kind, nodekind::Inner);
  EXPECT_EQ(m.nodes[4].nodeClass, 1);
  EXPECT_EQ(Param(m.polygons[0][1], polyparam::Resistivity), 100.0);
  EXPECT_EQ(m.Fault(), "");

  // The last polygon on the side deleted: the side nodes go with it.
  ASSERT_TRUE(DeletePolygon(1, 0, m.polygons, m.nodes));
  EXPECT_EQ(m.nodes.Length(), 4);
  EXPECT_EQ(Ring(m.polygons[0][0].ring), (std::vector<int>{0, 1, 2, 3, 0, 3, 2, 1}));
}

TEST(CloseAlongBoundary, AroundALoneSquareFromCornerToOppositeCorner) {
  TestModel m = SquareBody();
  const arofcomplexM path{{0, 1}, {1, 0.5}, {3, 0.5}, {3, 3}, {2, 3}};
  ASSERT_TRUE(CloseAlongBoundary(4, 6, 1, false, m.nodes, m.polygons, path, m.defaults));
  ASSERT_EQ(m.polygons[1].Length(), 2);
  EXPECT_EQ(Ring(m.polygons[1][1].ring), (std::vector<int>{4, 8, 9, 10, 6, 5}));
  EXPECT_EQ(m.nodes[5].nodeClass, 2);  // both its edges now shared
  EXPECT_EQ(m.Fault(), "");
}

TEST(CloseAlongBoundary, RefusalsLeaveTheModelAsItWas) {
  const arofcomplexM path{{0, 1}, {1, 0.5}, {3, 0.5}, {3, 3}, {2, 3}};
  {  // The start node's ring neighbour is inside the group: no way on.
    TestModel m = SquareBody();
    m.nodes[5].nodeClass = 2;
    const Snapshot before(m);
    EXPECT_FALSE(CloseAlongBoundary(4, 6, 1, false, m.nodes, m.polygons, path, m.defaults));
    EXPECT_TRUE(before.Same(m));
  }
  {  // The end node is not on the group's boundary: the walk circles and stops.
    TestModel m = SquareBody();
    ASSERT_EQ(m.AddBody({{5, 5}, {6, 5}, {6, 6}}), 2);
    const Snapshot before(m);
    EXPECT_FALSE(CloseAlongBoundary(4, 8, 1, false, m.nodes, m.polygons,
                                    arofcomplexM{{0, 1}, {6, 0.5}, {5, 5}}, m.defaults));
    EXPECT_TRUE(before.Same(m));
  }
  {  // The new polygon would enclose another body: refused after it was built.
    TestModel m = SquareBody();
    ASSERT_EQ(m.AddBody({{4, 2}, {5, 2}, {5, 2.5}}), 2);
    const Snapshot before(m);
    const arofcomplexM around{{0, 1}, {0, 0.5}, {6, 0.5}, {6, 3.5}, {2, 3.5}, {2, 3}};
    EXPECT_FALSE(CloseAlongBoundary(4, 6, 1, false, m.nodes, m.polygons, around, m.defaults));
    EXPECT_TRUE(before.Same(m));
  }
}

TEST(SplitSharedNode, ClassZeroRefusesAnInteriorNodeGetsACopyPerPolygon) {
  TestModel m = FourSquares();
  const Snapshot before(m);
  EXPECT_FALSE(SplitSharedNode(4, 1, m.polygons, m.nodes));
  EXPECT_TRUE(before.Same(m));
  ASSERT_TRUE(SplitSharedNode(8, 1, m.polygons, m.nodes));
  EXPECT_EQ(m.nodes.Length(), 16);
  EXPECT_EQ(m.polygons.Length(), 2);  // still joined along the arms
  EXPECT_EQ(m.Fault(), "");
}

TEST(CheckGroupGeometry, MovedNodesMayNotCrossOrNest) {
  TestModel m = SquareBody();
  ASSERT_EQ(m.AddBody({{4, 1}, {6, 1}, {6, 3}}), 2);
  EXPECT_TRUE(CheckGroupGeometry(arofintM{5}, 1, m.polygons, 0, m.nodes));
  m.nodes[5].x = 5;  // (5, 1): the body's edges now cross the triangle
  EXPECT_FALSE(CheckGroupGeometry(arofintM{5}, 1, m.polygons, 0, m.nodes));
  EXPECT_FALSE(CheckGroupGeometry(arofintM{5}, 1, m.polygons, 1, m.nodes));
  m.nodes[5].x = -1;  // turned over
  m.nodes[6].x = -1;
  EXPECT_FALSE(CheckGroupGeometry(arofintM{5, 6}, 1, m.polygons, 0, m.nodes));
}

TEST(CanExtendPath, PointsInsideAndCrossingSegmentsRefuse) {
  TestModel m = SquareBody();
  EXPECT_TRUE(CanExtendPath(arofcomplexM{{-3, 2}}, m.polygons, m.nodes, false));
  EXPECT_TRUE(CanExtendPath(arofcomplexM{{-3, 2}, {-3, 5}}, m.polygons, m.nodes, false));
  EXPECT_FALSE(CanExtendPath(arofcomplexM{{-3, 2}, {1, 2}}, m.polygons, m.nodes, false));
  EXPECT_FALSE(CanExtendPath(arofcomplexM{{-3, 2}, {4, 2}}, m.polygons, m.nodes, false));
  const arofcomplexM path{{-1, 0.5}, {3, 0.5}, {3, 4}};
  EXPECT_TRUE(CanExtendPath(path, m.polygons, m.nodes, false));
  EXPECT_FALSE(CanExtendPath(path, m.polygons, m.nodes, true));  // closing over the body
  EXPECT_FALSE(CanExtendPath(arofcomplexM{{-1, 0.5}, {3, 0.5}, {3, 4}, {1, 0.2}}, m.polygons,
                             m.nodes, false));  // crosses the path
}

TEST(RebuildTopographyContacts, ATopographyNodeMovedPastItsNeighbourIsSortedBack) {
  TestModel m({0, 100, 0, 50}, arofcomplexM{{0, 0}, {30, 2}, {60, 4}, {100, 0}});
  ASSERT_EQ(Ring(m.polygons[0][0].ring), (std::vector<int>{0, 1, 2, 3, 4, 5, 0, 5, 4, 3, 2, 1}));
  ASSERT_EQ(m.nodes[5].x, 30);
  m.nodes[5].x = 70;
  const Snapshot moved(m);
  EXPECT_FALSE(RebuildTopographyContacts(5, false, m.polygons, m.nodes));
  EXPECT_TRUE(moved.Same(m));
  ASSERT_TRUE(RebuildTopographyContacts(5, true, m.polygons, m.nodes));
  EXPECT_EQ(Ring(m.polygons[0][0].ring), (std::vector<int>{0, 1, 2, 3, 5, 4, 0, 5, 4, 3, 2, 1}));
}

TEST(RebuildTopographyContacts, ABodyOnTheTopographyTakesTheTopographyNodesBetween) {
  // Topography nodes 4 (60, 4), 5 (45, 3), 6 (30, 2); the body's top edge runs from 6
  // straight to 4, passing node 5 by.
  TestModel m({0, 100, 0, 50}, arofcomplexM{{0, 0}, {30, 2}, {45, 3}, {60, 4}, {100, 0}});
  ASSERT_EQ(m.nodes[5].x, 45);
  for (complex c : {complex{60, 10}, complex{30, 10}}) {
    Tnode t;
    t.x = c.re;
    t.z = c.im;
    m.nodes.Append(t);
  }
  m.polygons[0].Append(Polygon{arofintM{6, 4, 7, 8}, m.defaults});
  SplitDisconnectedGroup(0, m.polygons, m.nodes);
  ASSERT_EQ(m.Fault(), "");
  ASSERT_TRUE(RebuildTopographyContacts(6, true, m.polygons, m.nodes));
  EXPECT_EQ(Ring(m.polygons[0][1].ring), (std::vector<int>{4, 7, 8, 6, 5}));
  EXPECT_EQ(m.nodes[5].nodeClass, 2);  // both its edges now shared with the frame
  EXPECT_EQ(m.Fault(), "");
}

}  // namespace
}  // namespace qv
