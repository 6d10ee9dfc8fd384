#include "modeltools/polygon_edit_machine.h"

#include <gtest/gtest.h>

#include "modeltools/tests/polygon_model_check.h"

namespace qv {
namespace {

using testing::PolygonModelFault;
using testing::SameModel;

// A frame 0..100 x 0..50 shown at 1 pixel per metre, with a machine counting completed
// actions (each one undo state and one change notification).
struct Editor {
  PolygonChartModel model;
  PolygonEditMachine machine{model};
  int completed = 0;

  Editor() {
    model.box = ModelBox{0, 100, 0, 50};
    SPolygon group0;
    BuildModelFrame(model.nodes, group0, {}, false, model.box);
    model.polygons.Append(group0);
    machine.SaveBackup();
    machine.onCompleted = [this] { ++completed; };
  }
  void Mode(int m) {
    machine.mode = m;
    machine.CancelEdit();
  }
  void Press(double x, double z, bool right = false) {
    machine.MouseMove(x, z);
    machine.MousePress(x, z, right);
  }
  void Move(double x, double z) { machine.MouseMove(x, z); }
  // Draws a body with mode 0 and leaves the mode at -1.
  void Body(std::initializer_list<complex> points) {
    Mode(editmode::AddPolygon);
    const std::vector<complex> v(points);
    for (size_t i = 0; i < v.size(); ++i) Press(v[i].re, v[i].im, i + 1 == v.size());
    Mode(editmode::None);
    completed = 0;
  }
  int NodeAt(double x, double z) const {
    for (int i = 0; i < model.nodes.Length(); ++i)
      if (std::abs(model.nodes[i].x - x) < 1e-9 && std::abs(model.nodes[i].z - z) < 1e-9) return i;
    return -1;
  }
  std::string Fault() const { return PolygonModelFault(model.nodes, model.polygons); }
};

TEST(PolygonEditMachine, AddPolygonDrawsOneGroupAsOneCompletedAction) {
  Editor e;
  e.Mode(editmode::AddPolygon);
  e.Press(150, 10);  // outside the box: nothing
  e.Press(10, 0);    // on the box edge: not inside
  EXPECT_TRUE(e.machine.path.IsEmpty());
  e.Press(10, 10);
  e.Press(30, 10);
  e.Press(30, 30);
  EXPECT_EQ(e.completed, 0);
  e.Press(10, 30, true);
  ASSERT_EQ(e.model.polygons.Length(), 2);
  EXPECT_EQ(e.model.polygons[1].Length(), 1);
  EXPECT_EQ(e.model.polygons[1][0].ring.Length(), 4);
  EXPECT_EQ(e.completed, 1);
  EXPECT_TRUE(e.machine.path.IsEmpty());
  EXPECT_FALSE(e.machine.pending);
  EXPECT_EQ(e.Fault(), "");
}

TEST(PolygonEditMachine, AddPolygonClosingAcrossABodyDropsOnlyThatPoint) {
  Editor e;
  e.Body({{40, 10}, {60, 10}, {60, 30}, {40, 30}});
  e.Mode(editmode::AddPolygon);
  e.Press(10, 20);
  e.Press(30, 5);
  e.Press(70, 5);         // the edge from (30, 5) passes above the body
  e.Press(70, 35, true);  // closing back to (10, 20) crosses the body
  EXPECT_EQ(e.model.polygons.Length(), 2);
  EXPECT_EQ(e.completed, 0);
  ASSERT_EQ(e.machine.path.Length(), 3);
  EXPECT_EQ(e.machine.path.back().re, 70);
  EXPECT_EQ(e.machine.path.back().im, 5);
  EXPECT_TRUE(e.machine.pending);
  // A point that the drawn edge would carry across the body is not taken at all.
  e.Press(50, 20);
  EXPECT_EQ(e.machine.path.Length(), 3);
  // Cancel drops the path and leaves the model as it was.
  e.machine.CancelEdit();
  EXPECT_TRUE(e.machine.path.IsEmpty());
  EXPECT_EQ(e.model.polygons.Length(), 2);
}

TEST(PolygonEditMachine, DivideAlongChordOnlyBetweenOppositeCorners) {
  Editor e;
  e.Body({{10, 10}, {30, 10}, {30, 30}, {10, 30}});
  const Tnodes nodesBefore = CopyNodes(e.model.nodes);
  const AllSpolygon polygonsBefore = CopyAllPolygons(e.model.polygons);

  e.Mode(editmode::DividePolygon);
  e.Press(10, 10);
  e.Press(30, 10, true);  // neighbouring corners: refused
  EXPECT_TRUE(SameModel(nodesBefore, polygonsBefore, e.model.nodes, e.model.polygons));
  EXPECT_EQ(e.completed, 0);
  EXPECT_FALSE(e.machine.pending);

  e.Press(10, 10);
  e.Press(30, 30, true);
  ASSERT_EQ(e.model.polygons.Length(), 2);
  EXPECT_EQ(e.model.polygons[1].Length(), 2);
  EXPECT_EQ(e.model.nodes.Length(), nodesBefore.Length());
  EXPECT_EQ(e.completed, 1);
  EXPECT_EQ(e.Fault(), "");
}

TEST(PolygonEditMachine, MoveNodeKeepsFixedNodesAndReturnsRefusedDrops) {
  Editor e;
  e.Body({{10, 10}, {30, 10}, {30, 30}, {10, 30}});
  e.Body({{50, 10}, {70, 10}, {70, 30}, {50, 30}});
  const int corner = e.NodeAt(30, 30);
  ASSERT_GE(corner, 0);

  e.model.nodes[corner].fixed = 1;
  e.machine.SaveBackup();
  e.Mode(editmode::MoveNode);
  e.Press(30, 30);
  e.Move(35, 35);
  EXPECT_FALSE(e.machine.pending);
  EXPECT_EQ(e.model.nodes[corner].x, 30);

  e.model.nodes[corner].fixed = 0;
  e.Mode(editmode::MoveNode);
  e.Press(30, 30);
  ASSERT_TRUE(e.machine.pending);
  e.Move(60, 20);  // inside the other body: the edges cross it
  EXPECT_EQ(e.model.nodes[corner].x, 60);
  e.machine.MousePress(60, 20, true);
  EXPECT_EQ(e.model.nodes[corner].x, 30);  // back where it was
  EXPECT_EQ(e.model.nodes[corner].z, 30);
  EXPECT_EQ(e.completed, 0);
  EXPECT_TRUE(e.machine.pending);  // the drag goes on
  e.Move(35, 40);
  e.machine.MousePress(35, 40, true);
  EXPECT_EQ(e.model.nodes[corner].x, 35);
  EXPECT_EQ(e.model.nodes[corner].z, 40);
  EXPECT_EQ(e.completed, 1);
  EXPECT_EQ(e.Fault(), "");
}

TEST(PolygonEditMachine, NodeOnTheLeftSideStaysOnItWhenDragged) {
  Editor e;
  e.Mode(editmode::AddNode);
  e.Move(0.5, 25);
  e.machine.MousePress(0.5, 25, true);
  ASSERT_EQ(e.completed, 1);
  const int node = e.model.nodes.High();
  EXPECT_EQ(e.model.nodes[node].x, 0);
  EXPECT_EQ(e.model.nodes[node].kind, nodekind::Left);

  e.Mode(editmode::MoveNode);
  e.Press(0, 25);
  ASSERT_TRUE(e.machine.pending);
  e.Move(5, 30);
  e.machine.MousePress(5, 30, true);
  EXPECT_EQ(e.model.nodes[node].x, 0);
  EXPECT_EQ(e.model.nodes[node].z, 30);
  EXPECT_EQ(e.completed, 2);
}

TEST(PolygonEditMachine, DeleteNodeClearsThePickBecauseNodesAreRenumbered) {
  Editor e;
  e.Body({{10, 10}, {30, 10}, {30, 30}, {20, 40}, {10, 30}});
  e.Mode(editmode::DeleteNode);
  e.Move(20, 40);
  ASSERT_GE(e.machine.firstNode, 0);
  e.machine.MousePress(20, 40, false);  // deletes without completing
  EXPECT_EQ(e.machine.firstNode, -1);
  EXPECT_EQ(e.model.polygons[1][0].ring.Length(), 4);
  e.machine.MousePress(20, 40, false);  // nothing picked any more: nothing else goes
  EXPECT_EQ(e.model.polygons[1][0].ring.Length(), 4);
  EXPECT_EQ(e.completed, 0);
  EXPECT_EQ(e.Fault(), "");
}

TEST(PolygonEditMachine, DeleteAndMovePolygons) {
  Editor e;
  e.Body({{10, 10}, {30, 10}, {30, 30}, {10, 30}});
  e.Mode(editmode::MovePolygon);
  e.Press(20, 20);
  e.Move(25, 22);
  e.machine.MousePress(25, 22, true);
  EXPECT_GE(e.NodeAt(15, 12), 0);
  EXPECT_EQ(e.completed, 1);

  e.Mode(editmode::DeleteSubPolygon);
  e.Press(90, 45, true);  // over no polygon
  EXPECT_EQ(e.model.polygons.Length(), 2);
  e.Press(20, 20, true);
  EXPECT_EQ(e.model.polygons.Length(), 1);
  EXPECT_EQ(e.completed, 2);
  EXPECT_EQ(e.Fault(), "");
}

TEST(PolygonEditMachine, NodeDialogPickAndTexts) {
  Editor e;
  e.Body({{10, 15}, {30, 15}, {30, 30}, {10, 30}});
  const int node = e.NodeAt(10, 15);
  EXPECT_EQ(e.machine.NodeForDialog(14, 15), node);  // 4 pixels away
  EXPECT_EQ(e.machine.NodeForDialog(16, 15), -1);
  e.machine.pick = arofcomplexM{{50, 40}};  // hover symbols shown: no dialog
  EXPECT_EQ(e.machine.NodeForDialog(14, 15), -1);

  Tnode n = e.model.nodes[node];
  NodeDialogTexts t = NodeDialogFor(n, 0, -1);
  EXPECT_EQ(t.x, "10");
  EXPECT_EQ(t.z, "-15");
  std::string error;
  ASSERT_TRUE(ApplyNodeDialog(n, {"20", "-25", false}, 0, -1, error));
  EXPECT_EQ(n.x, 20);
  EXPECT_EQ(n.z, 25);
  ASSERT_TRUE(ApplyNodeDialog(n, {"abc", "-26", true}, 0, -1, error));
  EXPECT_EQ(n.x, 20);  // not a number: the old coordinate stays
  EXPECT_EQ(n.z, 26);
  EXPECT_EQ(n.fixed, 1);
  const Tnode kept = n;
  EXPECT_FALSE(ApplyNodeDialog(n, {"1", "1", false}, 0, 0, error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(n.x, kept.x);
  EXPECT_EQ(n.z, kept.z);
}

TEST(PolygonEditMachine, DrawAndReshapeModelLines) {
  Editor e;
  e.Mode(editmode::AddLine);
  e.Press(150, 5, true);  // outside: neither a point nor a finished line
  EXPECT_TRUE(e.model.modelLines.IsEmpty());
  e.Press(10, 5);
  e.Press(20, 6, true);
  ASSERT_EQ(e.model.modelLines.Length(), 1);
  EXPECT_EQ(e.model.modelLines[0].points.Length(), 2);
  EXPECT_TRUE(e.model.modelLines[0].styleText.empty());  // the default red line
  EXPECT_EQ(e.completed, 1);

  e.Mode(editmode::DeleteLinePoint);
  e.Press(10, 5, true);  // two points: refused
  EXPECT_EQ(e.model.modelLines[0].points.Length(), 2);
  EXPECT_EQ(e.completed, 1);

  e.Mode(editmode::AddLinePoint);
  e.Press(15, 6, true);
  ASSERT_EQ(e.model.modelLines[0].points.Length(), 3);
  EXPECT_EQ(e.model.modelLines[0].points[1].re, 15);
  EXPECT_NEAR(e.model.modelLines[0].points[1].im, 5.5, 1e-9);  // onto the segment's line

  e.Mode(editmode::MoveLine);
  e.Press(20, 6);
  e.Move(20, 16);
  e.machine.MousePress(20, 16, true);
  const arofcomplexM& pts = e.model.modelLines[0].points;
  EXPECT_EQ(pts[0].re, 10);
  EXPECT_EQ(pts[1].re, 15);
  EXPECT_EQ(pts[2].re, 20);
  EXPECT_NEAR(pts[0].im, 15, 1e-9);
  EXPECT_NEAR(pts[2].im, 16, 1e-9);
  EXPECT_EQ(e.completed, 3);
}

TEST(PolygonEditMachine, PolygonFromTwoLines) {
  Editor e;
  line a, b;
  a.points = arofcomplexM{{10, 5}, {0, 5}};
  b.points = arofcomplexM{{0, 15}, {10, 15}};
  e.model.modelLines.Append(a);
  e.model.modelLines.Append(b);
  e.Mode(editmode::PolygonFromLines);
  e.Move(5, 15);
  e.machine.MousePress(5, 15, false);
  e.Move(5, 15);
  e.machine.MousePress(5, 15, true);  // the first line again: nothing, it stays picked
  EXPECT_EQ(e.machine.firstLine, 1);
  EXPECT_EQ(e.model.polygons.Length(), 1);
  e.Move(5, 5);
  e.machine.MousePress(5, 5, true);
  ASSERT_EQ(e.model.polygons.Length(), 2);
  EXPECT_EQ(e.completed, 1);
  std::vector<std::pair<double, double>> ring;
  for (int v : e.model.polygons[1][0].ring)
    ring.emplace_back(e.model.nodes[v].x, e.model.nodes[v].z);
  // Turned so that it runs forward; the same four corners.
  std::vector<std::pair<double, double>> expected{{0, 5}, {10, 5}, {10, 15}, {0, 15}};
  std::sort(ring.begin(), ring.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(ring, expected);
  EXPECT_EQ(e.Fault(), "");
}

TEST(PolygonEditMachine, PolygonFromLinesOverlapUsesTheCommonRangeOnly) {
  Editor e;
  line a, b, c;
  a.points = arofcomplexM{{5, 5}, {20, 5}, {40, 5}};
  b.points = arofcomplexM{{10, 15}, {30, 15}, {60, 15}};
  c.points = arofcomplexM{{70, 20}, {90, 20}};  // no common x range with a
  e.model.modelLines.Append(a);
  e.model.modelLines.Append(b);
  e.model.modelLines.Append(c);
  EXPECT_FALSE(e.machine.PolygonFromLinesOverlap(0, 2));
  EXPECT_EQ(e.model.polygons.Length(), 1);
  ASSERT_TRUE(e.machine.PolygonFromLinesOverlap(0, 1));
  // a keeps 20, 40 (x below 10 dropped), b keeps 10, 30 (x above 40 cut).
  EXPECT_EQ(e.model.polygons[1][0].ring.Length(), 4);
  EXPECT_EQ(e.model.modelLines[0].points.Length(), 3);  // the lines stay as they were
  EXPECT_EQ(e.Fault(), "");
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST(PolygonEditMachine, DivideAlongADrawnPathThroughThePolygon) {
  Editor e;
  e.Body({{10, 10}, {30, 10}, {30, 30}, {10, 30}});
  e.Mode(editmode::DividePolygon);
  e.Press(10, 10);
  e.Press(22, 18);  // inside: the divided polygon
  e.Press(50, 18);  // outside it: ignored
  EXPECT_EQ(e.machine.path.Length(), 1);
  EXPECT_EQ(e.machine.dividedPolygon, 0);
  e.Press(30, 30, true);
  ASSERT_EQ(e.model.polygons[1].Length(), 2);
  EXPECT_EQ(e.completed, 1);
  EXPECT_GE(e.NodeAt(22, 18), 0);
  EXPECT_EQ(e.Fault(), "");
  // Both halves hold the drawn node and together keep the square's area.
  double area = 0;
  for (const Polygon& p : e.model.polygons[1]) {
    const arofintM& r = p.ring;
    for (int k = 0; k < r.Length(); ++k) {
      const Tnode& u = e.model.nodes[r[k]];
      const Tnode& v = e.model.nodes[r[(k + 1) % r.Length()]];
      area += (u.x * v.z - v.x * u.z) / 2;
    }
  }
  EXPECT_NEAR(std::abs(area), 400, 1e-9);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST(PolygonEditMachine, CoupleANodeOntoAnotherBodysNodeOrEdge) {
  Editor e;
  e.Body({{10, 10}, {30, 10}, {30, 30}, {10, 30}});
  e.Body({{31, 12}, {50, 12}, {50, 28}, {31, 28}});
  e.Mode(editmode::CoupleNodes);
  e.Press(31, 12);
  e.Press(30, 10, true);  // onto the first body's corner: the bodies become one group
  ASSERT_EQ(e.model.polygons.Length(), 2);
  EXPECT_EQ(e.model.polygons[1].Length(), 2);
  EXPECT_EQ(e.completed, 1);
  EXPECT_EQ(e.NodeAt(31, 12), -1);
  EXPECT_EQ(e.Fault(), "");

  e.Press(31, 28);
  e.Press(30, 25, true);  // onto the edge: a node there takes it
  EXPECT_GE(e.NodeAt(30, 25), 0);
  EXPECT_EQ(e.NodeAt(31, 28), -1);
  EXPECT_EQ(e.completed, 2);
  EXPECT_EQ(e.Fault(), "");

  // A press and right press on the same node couples nothing.
  const int nodes = e.model.nodes.Length();
  e.Press(50, 12, true);
  EXPECT_EQ(e.model.nodes.Length(), nodes);
  EXPECT_EQ(e.completed, 2);
  EXPECT_FALSE(e.machine.pending);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST(PolygonEditMachine, SubPolygonClosedAgainstTheFrameAsksWhichSide) {
  for (const bool yes : {true, false}) {
    Editor e;
    int asked = 0;
    e.machine.confirmFrameClose = [&] { return ++asked, yes; };
    e.Mode(editmode::AddSubPolygon);
    e.Press(30, 0.5);  // onto the top side: a node there starts the path
    e.Press(40, 20);
    e.Press(50, 0.5, true);
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(e.model.polygons[0].Length(), 2) << yes;
    EXPECT_EQ(e.completed, 1);
    EXPECT_EQ(e.Fault(), "");
    // Yes keeps the pocket under the path; No takes the rest of the frame.
    int pocket = 0;
    for (int v : e.model.polygons[0][1].ring)
      pocket += e.model.nodes[v].kind == nodekind::BottomLeft;
    EXPECT_EQ(pocket, yes ? 0 : 1) << yes;
  }
}

}  // namespace
}  // namespace qv
