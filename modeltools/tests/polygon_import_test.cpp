/*
 * Exercises the ways a polygon model is brought into a chart's box: fitting nodes and polygons
 * under a topography, loading them from a file, resizing the box according to an answer, and
 * splitting polygon edges. Most tests build a flat source with FlatModelWithBody, pass it to the
 * code under test, then check coordinates and run PolygonModelFault over nodes and polygons
 * together. Group 0 is the frame and group 1 the first body, so polygons[1][0] is that body. Rings
 * hold indices into the node list, not coordinates.
 */
#include "modeltools/polygon_import.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "modeltools/tests/polygon_model_check.h"

namespace qv {
namespace {

// A model on a flat frame with one body of the given inner points.
PolygonChartModel FlatModelWithBody(const ModelBox& box, std::initializer_list<complex> body) {
  PolygonChartModel m;
  m.box = box;
  // The box has to be set first, because the frame's corner nodes are laid out from it.
  InitPolygonModel(m, arofcomplexM{});
  Polygon p;
  p.params = EditorDefaultPolygonParams();
  p.params[polyparam::Resistivity] = 150.0;
  for (const complex& c : body) {
    Tnode n;
    n.x = c.re;
    n.z = c.im;
    // Set on purpose, so that the fitting test can see the flag cleared on the imported nodes.
    n.fixed = 1;
    m.nodes.Append(n);
    // High() is the index of the node just appended, so the append must come before this line.
    p.ring.Append(m.nodes.High());
  }
  SPolygon group;
  group.Append(p);
  m.polygons.Append(group);
  // EXPECT rather than ASSERT, since an ASSERT macro cannot be used in a function that returns a
  // value.
  EXPECT_EQ(testing::PolygonModelFault(m.nodes, m.polygons), "");
  return m;
}

// Finds the first inner node within 1e-9 of x, skipping the frame's nodes, or returns null. The
// pointer refers into the given list, so it must not outlive a change to that list.
const Tnode* NodeNear(const Tnodes& nodes, double x) {
  for (const Tnode& n : nodes)
    if (n.kind == nodekind::Inner && std::abs(n.x - x) < 1e-9) return &n;
  return nullptr;
}

TEST(PolygonImport, FlatGroundBodiesKeepTheirDepthUnderAHill) {
  const PolygonChartModel given =
      FlatModelWithBody({0, 100, 0, 50}, {{40, 10}, {60, 10}, {60, 20}, {40, 20}});
  PolygonChartModel model;
  model.box = {0, 100, 0, 50};
  const arofcomplexM hill{{0, 10}, {50, 0}, {100, 10}};  // depths below the summit
  FitPolygonsToBox(model, hill, CopyNodes(given.nodes), CopyAllPolygons(given.polygons));
  EXPECT_EQ(testing::PolygonModelFault(model.nodes, model.polygons), "");
  ASSERT_EQ(model.polygons.Length(), 2);
  ASSERT_EQ(model.polygons[1][0].ring.Length(), 4);
  EXPECT_EQ(std::get<double>(model.polygons[1][0].params[polyparam::Resistivity]), 150.0);
  // t(40) = 2: the body's top 10 below the surface lies at depth 12.
  int found = 0;
  for (int k : model.polygons[1][0].ring) {
    const Tnode& n = model.nodes[k];
    // Depth of the ground at this node, linear from 0 at x = 50 to 10 at either end. At x = 40 and
    // x = 60 it is 2, so the body's rows at 10 and 20 must end up at 12 and 22.
    const double surface = 10.0 * std::abs(n.x - 50.0) / 50.0;
    EXPECT_TRUE(std::abs(n.z - surface - 10) < 1e-9 || std::abs(n.z - surface - 20) < 1e-9)
        << n.x << " " << n.z;
    EXPECT_EQ(n.fixed, 0);  // imported nodes are never fixed
    ++found;
  }
  EXPECT_EQ(found, 4);
}

TEST(PolygonImport, PartsOutsideTheBoxAreSqueezedIntoTheMargins) {
  // The file's box runs from -20 to 100 and 0 to 80; the model box is 0..100 by 0..50.
  const PolygonChartModel given =
      FlatModelWithBody({-20, 100, 0, 80}, {{-20 + 1e-9, 10}, {50, 10}, {50, 70}, {-10, 70}});
  PolygonChartModel model;
  model.box = {0, 100, 0, 50};
  // The call receives no box for the source, only its nodes, so the extents -20 and 80 used below
  // have to come from those.
  FitPolygonsToBox(model, arofcomplexM{}, CopyNodes(given.nodes), CopyAllPolygons(given.polygons));
  EXPECT_EQ(testing::PolygonModelFault(model.nodes, model.polygons), "");
  for (const Tnode& n : model.nodes) {
    EXPECT_GE(n.x, 0.0);
    EXPECT_LE(n.x, 100.0);
    EXPECT_LE(n.z, 50.0);
  }
  // x < left + d (d = 5) maps by left + d (x - x0) / |left + d - x0|, x0 = -20.
  const Tnode* leftTop = NodeNear(model.nodes, 5.0 * (1e-9) / 25.0);
  ASSERT_NE(leftTop, nullptr);
  // The node at x = -10 goes to 5 * 10 / 25 = 2. Its depth of 70 goes to 45 + 5 * 25 / 35, about
  // 48.57, which is still above the bottom at 50.
  const Tnode* mid = NodeNear(model.nodes, 5.0 * 10.0 / 25.0);
  ASSERT_NE(mid, nullptr);
  // z > bottom - d (d = 5) maps by d (z - 45) / |45 - z2| + 45, z2 = 80.
  EXPECT_NEAR(mid->z, 5.0 * 25.0 / 35.0 + 45.0, 1e-9);
  // x = 50 lies outside the left margin strip, so it must come through unchanged.
  ASSERT_NE(NodeNear(model.nodes, 50.0), nullptr);
}

TEST(PolygonImport, MarginWithoutWidthPutsNodesOnTheEdge) {
  // The file's left corner lies exactly at left + d: the squeeze has nothing to divide by.
  const PolygonChartModel given =
      FlatModelWithBody({5, 100, 0, 50}, {{6, 10}, {50, 10}, {50, 20}, {6, 20}});
  PolygonChartModel model;
  model.box = {0, 100, 0, 50};
  Tnodes nodes = CopyNodes(given.nodes);
  // Indices 0 to 3 are the frame's corners, so 4 is the body's first node. At -1 it falls in the
  // strip x < 5, whose divisor |0 + 5 - 5| is zero here.
  nodes[4].x = -1.0;  // one node left of the model box
  FitPolygonsToBox(model, arofcomplexM{}, nodes, CopyAllPolygons(given.polygons));
  for (const Tnode& n : model.nodes) {
    // Needed beside the next check, because positive infinity would pass a plain >= 0.
    EXPECT_TRUE(std::isfinite(n.x));
    EXPECT_GE(n.x, 0.0);
  }
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST(PolygonImport, LoadedFileIsFittedUnderTheModelsHill) {
  const std::string folder = ::testing::TempDir() + "/polygon_import_load";
  std::filesystem::create_directories(folder);
  const std::string file = folder + "/flat.plg";
  std::string error;
  ASSERT_TRUE(SavePolygonModelFile(
      FlatModelWithBody({0, 100, 0, 50}, {{40, 10}, {60, 10}, {60, 20}, {40, 20}}), file, 0, "q",
      error));
  PolygonChartModel model;
  model.box = {0, 100, 0, 50};
  const arofcomplexM hill{{0, 10}, {50, 0}, {100, 10}};
  InitPolygonModel(model, hill);
  ASSERT_TRUE(LoadPolygonModel(model, hill, file, PolygonReadOptions{}, nullptr, error)) << error;
  ASSERT_EQ(model.polygons.Length(), 2);
  for (int k : model.polygons[1][0].ring) {
    const Tnode& n = model.nodes[k];
    // Subtracting the hill's depth at this x gives the depth below ground, which must equal the
    // flat file's 10 or 20.
    const double below = n.z - 10.0 * std::abs(n.x - 50.0) / 50.0;
    EXPECT_TRUE(std::abs(below - 10) < 1e-9 || std::abs(below - 20) < 1e-9);
  }

  // A damaged file leaves the model as it was.
  std::ofstream(folder + "/bad.plg") << "VeskPolyModelDescription2.0 q units:m\n0 0\n0 1\n";
  // Counted after the successful load, so the failed one must keep the loaded body and not fall
  // back to the bare frame. The stream above is a temporary, closed at the end of its statement,
  // so the bad file is complete before it is read.
  const int nodesBefore = model.nodes.Length();
  EXPECT_FALSE(LoadPolygonModel(model, hill, folder + "/bad.plg", {}, nullptr, error));
  EXPECT_NE(error.find("bad.plg"), std::string::npos);
  EXPECT_EQ(model.nodes.Length(), nodesBefore);
  EXPECT_EQ(model.polygons.Length(), 2);
}

TEST(PolygonImport, ChangeModelBoxFollowsTheAnswer) {
  const PolygonChartModel start =
      FlatModelWithBody({0, 100, 0, 50}, {{40, 10}, {60, 10}, {60, 40}, {40, 40}});
  PolygonChartModel same = start;
  // With an unchanged box the result is simply the third argument, and no answer is needed, hence
  // the null callback.
  EXPECT_FALSE(ChangeModelBox(same, {}, false, {0, 100, 0, 50}, nullptr));
  EXPECT_TRUE(ChangeModelBox(same, {}, true, {0, 100, 0, 50}, nullptr));
  EXPECT_EQ(same.polygons.Length(), 2);

  const ModelBox smaller{0, 100, 0, 30};
  struct Case {
    ResizeAnswer answer;
    double bottom;
    int groups;
  };
  // The body reaches down to 40, so a bottom of 30 would cut it. Yes keeps the old bottom at 50,
  // No takes 30 and keeps the body within it, and Closed takes 30 and leaves only the frame's
  // group.
  for (const Case c : {Case{ResizeAnswer::Yes, 50, 2}, Case{ResizeAnswer::No, 30, 2},
                       Case{ResizeAnswer::Closed, 30, 1}}) {
    PolygonChartModel m = start;
    // Explicit copies let each answer start from the same geometry, whatever the plain assignment
    // above shares.
    m.nodes = CopyNodes(start.nodes);
    m.polygons = CopyAllPolygons(start.polygons);
    EXPECT_TRUE(ChangeModelBox(m, {}, false, smaller, [&] { return c.answer; }));
    EXPECT_EQ(m.box.bottom, c.bottom);
    EXPECT_EQ(m.polygons.Length(), c.groups);
    EXPECT_EQ(testing::PolygonModelFault(m.nodes, m.polygons), "");
    for (const Tnode& n : m.nodes) EXPECT_LE(n.z, c.bottom);
  }
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST(PolygonImport, EdgeNodesAreSharedByNeighbours) {
  PolygonChartModel m;
  m.box = {0, 100, 0, 50};
  InitPolygonModel(m, {});
  EXPECT_FALSE(AddEdgeNodes(m));  // the frame alone has no inner end
  // Two squares sharing the edge (50,10)-(50,20).
  for (const complex& c : {complex{40, 10}, complex{50, 10}, complex{50, 20}, complex{40, 20},
                           complex{60, 10}, complex{60, 20}}) {
    Tnode n;
    n.x = c.re;
    n.z = c.im;
    m.nodes.Append(n);
  }
  Polygon a, b;
  a.params = b.params = EditorDefaultPolygonParams();
  // The frame takes indices 0 to 3, so the six points are 4 to 9. The common edge is 5-6 here and
  // the closing edge 6-5 in the other ring, so it has to be recognised in either direction.
  a.ring = arofintM{4, 5, 6, 7};
  b.ring = arofintM{5, 8, 9, 6};
  SPolygon group;
  group.Append(a);
  group.Append(b);
  m.polygons.Append(group);
  const int before = m.nodes.Length();
  ASSERT_TRUE(AddEdgeNodes(m));
  EXPECT_EQ(m.nodes.Length(), before + 7);  // 4 + 4 edges, one of them shared
  EXPECT_EQ(m.polygons[1][0].ring.Length(), 8);
  EXPECT_EQ(m.polygons[1][1].ring.Length(), 8);
  int shared = -1;
  for (int v : m.polygons[1][0].ring)
    if (m.nodes[v].x == 50 && m.nodes[v].z == 15) shared = v;
  ASSERT_GE(shared, 0);
  const auto& other = m.polygons[1][1].ring;
  // Comparing indices, not coordinates, is what matters: two separate nodes at (50, 15) would look
  // right but leave the neighbours unconnected.
  EXPECT_NE(std::find(other.begin(), other.end(), shared), other.end());
  EXPECT_EQ(testing::PolygonModelFault(m.nodes, m.polygons), "");
}

}  // namespace
}  // namespace qv
