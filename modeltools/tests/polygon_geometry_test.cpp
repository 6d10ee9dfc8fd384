#include "modeltools/polygon_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

#include "modeltools/tests/polygon_model_check.h"

namespace qv {
namespace {

using testing::Ring;
using testing::TestModel;

const arofcomplexM kUnitSquare{{0, 0}, {1, 0}, {1, 1}, {0, 1}};

TEST(BuildModelFrame, WithoutTopographyFourCornersAndTheRingThereAndBack) {
  TestModel m({0, 100, 0, 50});
  ASSERT_EQ(m.nodes.Length(), 4);
  const int kinds[] = {1, 2, 4, 5};
  const double xs[] = {0, 0, 100, 100}, zs[] = {0, 50, 50, 0};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(m.nodes[i].kind, kinds[i]);
    EXPECT_EQ(m.nodes[i].x, xs[i]);
    EXPECT_EQ(m.nodes[i].z, zs[i]);
  }
  EXPECT_EQ(Ring(m.polygons[0][0].ring), (std::vector<int>{0, 1, 2, 3, 0, 3, 2, 1}));
  EXPECT_EQ(PolygonParamAsInt(m.polygons[0][0].params[polyparam::Identifier]), -1);
  EXPECT_EQ(m.Fault(), "");
}

TEST(BuildModelFrame, TopographyGivesTheCornersTheirHeightAndInnerPointsKindSix) {
  TestModel m({0, 100, 0, 50}, arofcomplexM{{-10, 0}, {50, 5}, {110, 0}});
  ASSERT_EQ(m.nodes.Length(), 5);
  // Linear between (-10, 0) and (50, 5) at x = 0, and between (50, 5) and (110, 0) at 100.
  EXPECT_NEAR(m.nodes[0].z, 5.0 / 6.0, 1e-12);
  EXPECT_NEAR(m.nodes[3].z, 5.0 / 6.0, 1e-12);
  EXPECT_EQ(m.nodes[0].kind, nodekind::Left);
  EXPECT_EQ(m.nodes[3].kind, nodekind::Right);
  EXPECT_EQ(m.nodes[4].x, 50);
  EXPECT_EQ(m.nodes[4].z, 5);
  EXPECT_EQ(m.nodes[4].kind, nodekind::Topography);
  EXPECT_EQ(Ring(m.polygons[0][0].ring), (std::vector<int>{0, 1, 2, 3, 4, 0, 4, 3, 2, 1}));

  // Topography beyond the box only: the corners take the end values, no kind-6 node.
  TestModel outside({0, 100, 0, 50}, arofcomplexM{{-20, 3}, {-10, 7}, {120, 1}});
  EXPECT_EQ(outside.nodes.Length(), 4);
  EXPECT_NEAR(outside.nodes[0].z, 7.0 - 6.0 * 10.0 / 130.0, 1e-12);
  EXPECT_NEAR(outside.nodes[3].z, 7.0 - 6.0 * 110.0 / 130.0, 1e-12);
}

TEST(PointInPolygon, EdgesVerticesAndTheFrame) {
  struct Case {
    complex p;
    bool inside;
  } cases[] = {
      {{0.5, 0.5}, true},  {{0, 0.5}, true},         // left edge faces growing x
      {{1, 0.5}, false},   {{0.5, 0}, true},         // horizontal edges follow the others
      {{0.5, 1}, false},   {{1e-11, 1e-11}, false},  // within 1e-10 of a vertex
      {{1e-9, 0.5}, true}, {{2, 0.5}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PointInPolygon(c.p, kUnitSquare), c.inside) << c.p.re << ", " << c.p.im;
  EXPECT_FALSE(PointInPolygon({0, 0}, arofcomplexM()));

  TestModel m({0, 100, 0, 50});
  EXPECT_FALSE(PointInNodeRing({50, 25}, m.polygons[0][0].ring, m.nodes));
  int g = 7, p = 7;
  FindPolygonAtPoint(m.polygons, g, p, 50, 25, m.nodes);
  EXPECT_EQ(g, -1);
  EXPECT_EQ(p, -1);
}

TEST(SegmentsCross, SharedEndsCollinearOverlapAndTouchingEnds) {
  struct Case {
    complex a, b, c, d;
    bool cross;
  } cases[] = {
      {{0, 0}, {2, 0}, {1, 0}, {1, -1}, true},  // free end on the negative side
      {{0, 0}, {2, 0}, {1, 0}, {1, 1}, false},  // free end on the positive side
      {{0, 0}, {2, 0}, {1, 0}, {3, 0}, false},  // collinear overlap
      {{0, 0}, {2, 0}, {2, 0}, {1, 1}, false},  // shared end
      {{0, 0}, {2, 0}, {0, 0}, {1, 0}, false},  // shared end and overlapping
      {{0, 0}, {2, 2}, {0, 2}, {2, 0}, true},   // a plain crossing
      {{0, 0}, {1, 1}, {2, 0}, {3, 1}, false},  // apart
  };
  for (const Case& c : cases)
    EXPECT_EQ(SegmentsCross(c.a, c.b, c.c, c.d), c.cross)
        << c.c.re << "," << c.c.im << " " << c.d.re << "," << c.d.im;

  // A touching end just off the line: the exact side decides, not the rounding.
  const double z = 0.1 + 0.2;  // 0.30000000000000004, not 0.3
  const complex a{0.1, 0.1}, b{0.7, 0.7};
  // (0.3, z) lies strictly left of a->b; a segment from it going to the right crosses.
  EXPECT_TRUE(SegmentsCross(a, b, {0.3, z}, {0.6, 0.0}));
  EXPECT_FALSE(SegmentsCross(a, b, {0.3, z}, {0.0, 0.6}));
}

TEST(RingIsReversed, TrianglesByTheirSignedAreaAndEmptyRings) {
  EXPECT_FALSE(RingIsReversed(arofcomplexM{{0, 0}, {1, 0}, {0, 1}}));
  EXPECT_TRUE(RingIsReversed(arofcomplexM{{0, 1}, {1, 0}, {0, 0}}));
  EXPECT_TRUE(RingIsReversed(arofcomplexM{{0, 0}, {1, 0}, {2, 0}}));
  EXPECT_TRUE(RingIsReversed(arofcomplexM()));
  EXPECT_FALSE(RingIsReversed(kUnitSquare));

  arofcomplexM turned{{0, 1}, {1, 0}, {0, 0}};
  ReverseRingIfNeeded(turned);
  EXPECT_EQ(turned[0].re, 0);
  EXPECT_EQ(turned[0].im, 0);
  EXPECT_FALSE(RingIsReversed(turned));

  EXPECT_TRUE(RingIsCollinear(arofcomplexM{{0, 0}, {0, 0}, {1, 1}, {3, 3}}));
  EXPECT_FALSE(RingIsCollinear(arofcomplexM{{0, 0}, {1, 1}, {3, 3.0000000000000004}}));
}

TEST(PathIsSimple, TheClosingSegmentIsNotTested) {
  // A bow-tie: its only crossing is the closing segment against the middle one.
  EXPECT_TRUE(PathIsSimple(arofcomplexM{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
  EXPECT_FALSE(PathIsSimple(arofcomplexM{{0, 0}, {2, 0}, {2, 1}, {1, -1}}));
  // The last segment against the earlier ones.
  EXPECT_TRUE(PathSegmentCrossesPath({1, -1}, arofcomplexM{{0, 0}, {2, 0}, {2, 1}, {1, -1}}));
  EXPECT_FALSE(PathSegmentCrossesPath({3, 3}, arofcomplexM{{0, 0}, {2, 0}, {2, 1}, {3, 3}}));
}

TEST(NearestNode, TiesGoToTheLaterInnerNodeNeverToABorderNode) {
  const PixelMapping axes = LinearPixelMapping(1, 1);
  Tnodes nodes(4);
  nodes[0] = {-1, 0, 0, 0, nodekind::Inner};
  nodes[1] = {1, 0, 0, 0, nodekind::Inner};
  nodes[2] = {0, 1, 0, 0, nodekind::Left};
  nodes[3] = {0, -1, 0, 0, nodekind::Topography};
  double model = 0, pixels = 0;
  EXPECT_EQ(NearestNode({0, 0}, nodes, axes, model, pixels), 1);
  EXPECT_DOUBLE_EQ(pixels, 1.0);
  // A border node wins only when strictly nearer.
  EXPECT_EQ(NearestNode({0, 0.5}, nodes, axes, model, pixels), 2);
  EXPECT_DOUBLE_EQ(model, 0.5);
  // The pixel distance follows the axes, the model distance does not.
  EXPECT_EQ(NearestNode({1, 0.1}, nodes, LinearPixelMapping(10, 100), model, pixels), 1);
  EXPECT_NEAR(pixels, 10.0, 1e-12);
  EXPECT_NEAR(model, 0.1, 1e-12);
  EXPECT_EQ(NearestNode({0, 0}, Tnodes(), axes, model, pixels), 0);
  EXPECT_EQ(pixels, 1e40);
}

TEST(PixelDistanceToSegment, AnEdgeBesideThePointBeatsOneWhoseEndIsNear) {
  const PixelMapping axes = LinearPixelMapping(1, 1);
  // 3 px beside a long edge, 2 px from the end of an edge pointing away.
  EXPECT_DOUBLE_EQ(PixelDistanceToSegment({-5, 3}, {5, 3}, {0, 0}, axes), 3.0);
  EXPECT_DOUBLE_EQ(PixelDistanceToSegment({2, 0}, {9, 0}, {0, 0}, axes), 4.0);

  // The edge pickers: the beside edge is taken; within 2 px of both ends the start wins.
  Tnodes nodes(4);
  nodes[0] = {-5, 3};
  nodes[1] = {5, 3};
  nodes[2] = {2, 0};
  nodes[3] = {9, 0};
  AllSpolygon polygons(1);
  Polygon near;
  near.ring = arofintM{2, 3};
  polygons[0] = SPolygon{Polygon{arofintM{0, 1, 0, 1}, {}}, near};
  EdgePick pick;
  EXPECT_EQ(NearestEdgeNode({0, 0}, nodes, polygons, axes, pick), -1);
  EXPECT_DOUBLE_EQ(pick.pixelDistance, 3.0);

  Tnodes shortEdge(2);
  shortEdge[0] = {0, 0};
  shortEdge[1] = {2, 0};
  AllSpolygon one(1);
  one[0] = SPolygon{Polygon{arofintM{0, 1, 0, 1}, {}}};
  EXPECT_EQ(NearestEdgeNode({1, 0.5}, shortEdge, one, axes, pick), 0);
  EXPECT_EQ(pick.startNode, 0);
  EXPECT_EQ(pick.endNode, 1);
  EXPECT_FALSE(pick.nearEnd);  // nearest end 1.1 px away on a 2 px edge

  // The free-edge picker snaps within 7 px, reports the end distance, and skips edges
  // at an interior (class 2) node.
  Tnodes longEdge(2);
  longEdge[0] = {0, 0};
  longEdge[1] = {100, 0};
  EXPECT_EQ(NearestFreeEdgeNode({5, 3}, longEdge, one, axes, pick), 0);
  EXPECT_DOUBLE_EQ(pick.pixelDistance, std::hypot(5.0, 3.0));
  EXPECT_TRUE(pick.nearEnd);
  EXPECT_EQ(NearestEdgeNode({5, 3}, longEdge, one, axes, pick), -1);
  EXPECT_DOUBLE_EQ(pick.pixelDistance, 3.0);
  longEdge[1].nodeClass = 2;
  EXPECT_EQ(NearestFreeEdgeNode({5, 3}, longEdge, one, axes, pick), -1);
  EXPECT_EQ(pick.endNode, -1);
}

TEST(VectorAngle, RightAnglesAndZeroVectors) {
  EXPECT_NEAR(VectorAngle({1, 0}, {0, 5}), 90.0, 1e-12);
  EXPECT_NEAR(VectorAngle({1, 1}, {-2, -2}), 180.0, 1e-5);
  EXPECT_NEAR(VectorAngle({3, 0}, {1, 0}), 0.0, 1e-12);
  EXPECT_EQ(VectorAngle({0, 0}, {1, 0}), 180.0);
  EXPECT_EQ(VectorAngle({1, 0}, {0, 0}), 180.0);
}

TEST(SnapPointToSegmentLine, KeepsTheCoordinateAlongTheLongerScreenExtent) {
  const PixelMapping axes = LinearPixelMapping(1, 1);
  complex p{4, 9};
  SnapPointToSegmentLine(p, 1, 1, {0, 0}, {10, 5}, axes);  // wider than tall
  EXPECT_DOUBLE_EQ(p.re, 4);
  EXPECT_DOUBLE_EQ(p.im, 2);
  complex q{9, 4};
  SnapPointToSegmentLine(q, 1, 1, {0, 0}, {5, 10}, axes);
  EXPECT_DOUBLE_EQ(q.re, 2);
  EXPECT_DOUBLE_EQ(q.im, 4);
  // Ten times as many vertical pixels make the same edge taller than wide.
  complex r{4, 9};
  SnapPointToSegmentLine(r, 10, 1, {0, 0}, {10, 5}, LinearPixelMapping(1, 10));
  EXPECT_DOUBLE_EQ(r.im, 9);
  EXPECT_DOUBLE_EQ(r.re, 18);
}

TEST(ModelBox, BorderKindsAndHoldingNodes) {
  TestModel m({0, 100, 0, 50}, arofcomplexM{{0, 0}, {50, 5}, {100, 0}});
  Tnodes& nodes = m.nodes;
  auto kindAt = [&](double x, double z) {
    Tnode t;
    t.x = x;
    t.z = z;
    nodes.Append(t);
    const int kind = BorderKindOfPoint(nodes.High(), m.polygons, nodes, m.box);
    nodes.SetLength(nodes.Length() - 1);
    return kind;
  };
  EXPECT_EQ(kindAt(0, 20), nodekind::Left);
  EXPECT_EQ(kindAt(0, 50), nodekind::BottomLeft);
  EXPECT_EQ(kindAt(40, 50), nodekind::Bottom);
  EXPECT_EQ(kindAt(100, 50), nodekind::BottomRight);
  EXPECT_EQ(kindAt(100, 20), nodekind::Right);
  EXPECT_EQ(kindAt(50, 5 + 1e-6), nodekind::Topography);
  EXPECT_EQ(kindAt(1e-5, 20), nodekind::Inner);  // exactly the tolerance from the side
  EXPECT_EQ(kindAt(30, 20), nodekind::Inner);

  // Frame corners and topography nodes only: any box holds the model.
  EXPECT_TRUE(BoxHoldsModelNodes(nodes, {40, 45, 0, 1}));
  ASSERT_EQ(m.AddBody({{10, 10}, {20, 10}, {20, 20}}), 1);
  EXPECT_TRUE(BoxHoldsModelNodes(nodes, {10, 20, 0, 20}));
  EXPECT_FALSE(BoxHoldsModelNodes(nodes, {11, 20, 0, 20}));
  EXPECT_FALSE(BoxHoldsModelNodes(nodes, {10, 20, 0, 19}));
  double minX, maxX, maxZ;
  InnerNodeExtents(minX, maxX, nodes, maxZ);
  EXPECT_EQ(minX, 10);
  EXPECT_EQ(maxX, 20);
  EXPECT_EQ(maxZ, 20);

  // The frame's own nodes are not held; an inner node is clamped into the box.
  double x = 5, z = 7;
  EXPECT_FALSE(ConstrainBorderNode(4, {}, true, nodes, m.polygons, z, x, m.box));
  EXPECT_EQ(x, 5);
  EXPECT_EQ(z, 7);
  x = 130;
  z = 80;
  EXPECT_FALSE(ConstrainBorderNode(5, {}, true, nodes, m.polygons, z, x, m.box));
  EXPECT_EQ(x, 100);
  EXPECT_EQ(z, 50);
  // A topography node of a body follows the topography.
  nodes[5].kind = nodekind::Topography;
  x = 25;
  z = 30;
  EXPECT_TRUE(ConstrainBorderNode(5, arofcomplexM{{0, 0}, {50, 5}, {100, 0}}, true, nodes,
                                  m.polygons, z, x, m.box));
  EXPECT_DOUBLE_EQ(z, 2.5);

  MoveBorderNodesToBox(nodes, {-10, 110, 0, 60});
  EXPECT_EQ(nodes[0].x, -10);
  EXPECT_EQ(nodes[1].x, -10);
  EXPECT_EQ(nodes[1].z, 60);
  EXPECT_EQ(nodes[2].x, 110);
  EXPECT_EQ(nodes[3].x, 110);
  EXPECT_EQ(nodes[4].z, 5);  // topography stays
}

TEST(PolygonQueries, NodesPolygonsAndRingPositions) {
  TestModel m({0, 100, 0, 50});
  ASSERT_EQ(m.AddBody({{10, 10}, {20, 10}, {20, 20}}), 1);
  m.nodes[5].fixed = 1;
  arofintM list;
  bool allFree = true;
  NodesOfGroup(false, 1, m.polygons, list, allFree, m.nodes);
  EXPECT_EQ(Ring(list), (std::vector<int>{4, 5, 6}));
  EXPECT_FALSE(allFree);
  NodesOfGroup(true, 1, m.polygons, list, allFree, m.nodes);
  EXPECT_EQ(Ring(list), (std::vector<int>{4, 6}));
  NodesOfPolygon(false, 0, 0, list, allFree, m.nodes, m.polygons);
  EXPECT_EQ(Ring(list), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_FALSE(allFree);

  int group = -1;
  EXPECT_TRUE(GroupOfNode(6, group, m.polygons));
  EXPECT_EQ(group, 1);
  EXPECT_FALSE(GroupOfNode(99, group, m.polygons));

  m.polygons[1][0].params[polyparam::Identifier] = 7.5;  // a real reads rounded to even
  PolygonRefs refs;
  PolygonsUsingNodes(arofintM{6, 0}, 1, m.polygons, refs);
  EXPECT_EQ(Ring(refs.identifiers), (std::vector<int>{8}));
  PolygonsOfGroup(0, m.polygons, refs);
  EXPECT_EQ(Ring(refs.identifiers), (std::vector<int>{-1}));
  PolygonRef(3, 0, m.polygons, refs);
  EXPECT_TRUE(refs.groups.IsEmpty());

  const arofintM ring{4, 5, 6};
  int node = -1;
  EXPECT_EQ(NextRingPos(2, ring, node), 0);
  EXPECT_EQ(node, 4);
  EXPECT_EQ(PrevRingPos(0, ring, node), 2);
  EXPECT_EQ(node, 6);
  arofintM unique{3};
  EXPECT_EQ(AddUniqueIndex(unique, 3), 0);
  EXPECT_EQ(AddUniqueIndex(unique, 9), 1);
  EXPECT_EQ(unique.Length(), 2);

  EXPECT_EQ(PolygonParamAsInt(PolygonParam{std::string("2,5")}), 2);
  EXPECT_EQ(PolygonParamAsInt(PolygonParam{std::string("*")}, -1), -1);
  EXPECT_EQ(PolygonParamAsInt(PolygonParam{}, 4), 4);
}

TEST(PolygonCopies, ShareNothingAndCarryNoSeries) {
  lines source(1);
  source[0].points = arofcomplexM{{1, 2}};
  source[0].values = arofdoubleM{3};
  source[0].name = "base";
  int series = 0;
  source[0].series = &series;
  lines copy = CopyLines(source);
  EXPECT_EQ(copy[0].series, nullptr);
  copy[0].points[0].re = 9;
  copy[0].values[0] = 9;
  EXPECT_EQ(source[0].points[0].re, 1);
  EXPECT_EQ(source[0].values[0], 3);
  EXPECT_EQ(copy[0].name, "base");

  TestModel m({0, 100, 0, 50});
  m.nodes[0].mergeFlag = -999;
  AllSpolygon polygons = CopyAllPolygons(m.polygons);
  Tnodes nodes = CopyNodes(m.nodes);
  polygons[0][0].ring[0] = 3;
  nodes[1].x = 77;
  EXPECT_EQ(m.polygons[0][0].ring[0], 0);
  EXPECT_EQ(m.nodes[1].x, 0);
  EXPECT_EQ(nodes[0].mergeFlag, 0);
}

TEST(GroupTests, CrossingsNestingAndOverlap) {
  TestModel m({0, 100, 0, 50});
  ASSERT_EQ(m.AddBody({{10, 10}, {30, 10}, {30, 30}, {10, 30}}), 1);
  EXPECT_TRUE(SegmentCrossesOtherGroups({1, 20}, {20, 20}, -1, m.nodes, m.polygons));
  EXPECT_FALSE(SegmentCrossesOtherGroups({1, 20}, {20, 20}, 1, m.nodes, m.polygons));
  EXPECT_TRUE(PointInOtherGroups({20, 20}, -1, m.polygons, m.nodes));
  EXPECT_FALSE(PointInOtherGroups({20, 20}, 1, m.polygons, m.nodes));
  EXPECT_TRUE(
      RingOverlapsModel(arofcomplexM{{5, 5}, {40, 5}, {40, 40}, {5, 40}}, m.polygons, m.nodes));
  EXPECT_TRUE(RingOverlapsModel(arofcomplexM{{20, 20}, {60, 20}, {60, 40}}, m.polygons, m.nodes));
  EXPECT_FALSE(RingOverlapsModel(arofcomplexM{{40, 5}, {60, 5}, {60, 40}}, m.polygons, m.nodes));
  int g, p;
  FindPolygonAtPoint(m.polygons, g, p, 20, 20, m.nodes);
  EXPECT_EQ(g, 1);
  EXPECT_EQ(p, 0);
  EXPECT_FALSE(GroupsNested(0, 1, m.polygons, m.nodes));
  // A second body inside the first (built by hand: the edits refuse it) nests.
  for (complex c : {complex{15, 15}, complex{25, 15}, complex{20, 25}}) {
    Tnode t;
    t.x = c.re;
    t.z = c.im;
    m.nodes.Append(t);
  }
  m.polygons.Append(SPolygon{Polygon{arofintM{8, 9, 10}, m.defaults}});
  EXPECT_TRUE(GroupsNested(1, 2, m.polygons, m.nodes));
  EXPECT_TRUE(GroupsNested(2, 1, m.polygons, m.nodes));
  EXPECT_FALSE(GroupsNested(2, 2, m.polygons, m.nodes));
  // The segment 8-9 crosses nothing of group 1 but the group edges it does not touch.
  EXPECT_FALSE(NodeSegmentCrossesGroup(8, 9, 1, m.nodes, m.polygons));
  EXPECT_TRUE(NodeSegmentCrossesGroup(8, 4, 1, m.nodes, m.polygons) ==
              NodeSegmentCrossesPolygon(8, 4, 1, m.nodes, m.polygons, 0));
}

}  // namespace
}  // namespace qv
