#include <string>

#include "platform/messages.h"
#include "sections/model_section_data.h"

#include <gtest/gtest.h>

// Reshaping the mesh of a model section: every per-column and per-row array follows the
// nodes, fixed nodes stay, and no edit makes a cell without width or height.
namespace qv {
namespace {

struct MeshEditFixture : ::testing::Test {
  // Columns between the x nodes, rows 10 m deep; a picture of 10 pixels per metre.
  void Make(const arofdoubleM& x, int rows) {
    arofdoubleM z(rows + 1);
    for (int i = 0; i <= rows; ++i) z[i] = 10.0 * i;
    s.SetMesh(x, z, {}, 100);
    s.SizeImage(static_cast<int>(10 * (x[x.High()] - x[0])), 100 * rows);
    s.Region = SectionRegion::Cells;
  }
  ModelSectionData s;
};

TEST_F(MeshEditFixture, ThinAndThickenHalveAndDoubleTheIntervals) {
  Make({0, 10, 20, 30}, 6);
  s.ThinColumns();
  EXPECT_EQ(s.XNodes.Length(), 7);
  EXPECT_EQ(s.XNodes[1], 5);
  EXPECT_EQ(s.ValueLayers[0].Length(), 6);
  EXPECT_EQ(s.Selected.Length(), 6);
  EXPECT_EQ(s.XNodeFixed.Length(), 7);
  EXPECT_EQ(s.LastColumn, 5);

  EXPECT_EQ(s.ZNodes.Length(), 7);
  s.ThickenRows();
  EXPECT_EQ(s.ZNodes.Length(), 4);
  EXPECT_EQ(s.ZNodes[1], 20);
  EXPECT_EQ(s.ZNodes[3], 60);
  EXPECT_EQ(s.LastRow, 2);
  for (int c = 0; c <= s.LastColumn; ++c) EXPECT_EQ(s.Fixed[c].Length(), 3);

  s.ThickenColumns();
  EXPECT_EQ(s.XNodes.Length(), 4);
  EXPECT_EQ(s.XNodes[0], 0);
  EXPECT_EQ(s.XNodes[3], 30);
}

TEST_F(MeshEditFixture, ThickenKeepsFixedNodes) {
  Make({0, 10, 20, 30, 40, 50, 60}, 2);
  s.XNodeFixed[1] = s.XNodeFixed[2] = true;
  s.ThickenColumns();
  EXPECT_EQ(s.XNodes[1], 10);
  EXPECT_EQ(s.XNodes[2], 20);
  EXPECT_EQ(s.XNodes.Length(), 5);  // of 30, 40, 50 the first and last go
}

TEST_F(MeshEditFixture, RemovingALineMergesTheCellsBesideIt) {
  Make({0, 10, 20, 30}, 3);
  const double values[] = {10, 30, 50};
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) s.ValueLayers[0][c][r] = values[c] * (r + 1);
  s.Fixed[2][0] = true;
  s.RemoveXNode(1, true);
  ASSERT_EQ(s.LastColumn, 1);
  EXPECT_EQ(s.ValueLayers[0][0][0], 20);
  EXPECT_EQ(s.ValueLayers[0][0][2], 60);
  EXPECT_EQ(s.ValueLayers[0][1][0], 50);
  EXPECT_TRUE(s.Fixed[1][0]);  // the flags move with their column
  EXPECT_EQ(s.SurfaceDepth.Length(), 3);
  s.RemoveXNode(1, true);  // two columns stay
  EXPECT_EQ(s.LastColumn, 1);

  s.RemoveZNode(1, true);
  ASSERT_EQ(s.LastRow, 1);
  EXPECT_EQ(s.ValueLayers[0][0][0], 30);  // mean of 20 and 40
  EXPECT_EQ(s.ValueLayers[0][0][1], 60);
  s.RemoveZNode(0, true);  // the surface line stays
  EXPECT_EQ(s.ZNodes[0], 0);
}

TEST_F(MeshEditFixture, InsertedLinesSplitACellIntoTwoCopies) {
  Make({0, 10, 20}, 2);
  s.HasOtherParameter = false;
  s.ValueLayers[0][1][1] = 7;
  s.Fixed[1][1] = true;
  s.Bounds[1][1] = {1, 9};
  s.InsertXNode(true, 15);
  ASSERT_EQ(s.LastColumn, 2);
  EXPECT_EQ(s.ValueLayers[0][2][1], 7);
  EXPECT_TRUE(s.Fixed[2][1]);
  EXPECT_EQ(s.Bounds[2][1].im, 9);
  EXPECT_FALSE(s.XNodeFixed[2]);
  s.InsertZNode(true, 15);
  ASSERT_EQ(s.LastRow, 2);
  EXPECT_EQ(s.ValueLayers[0][2][2], 7);
  EXPECT_TRUE(s.Fixed[1][2]);
  // The copies are cells of their own.
  s.ValueLayers[0][2][2] = 8;
  EXPECT_EQ(s.ValueLayers[0][2][1], 7);
  EXPECT_EQ(s.ValueLayers[0][1][2], 7);
}

TEST_F(MeshEditFixture, NoLineGoesOnANode) {
  Make({0, 10, 20}, 2);
  for (double x : {10.0, 0.0, 20.0, -5.0, 25.0}) {
    s.InsertXNode(true, x);
    EXPECT_EQ(s.XNodes.Length(), 3) << x;
  }
  for (double d : {10.0, 0.0, 20.0}) {
    s.InsertZNode(true, d);
    EXPECT_EQ(s.ZNodes.Length(), 3) << d;
  }
}

TEST_F(MeshEditFixture, FixedNodesAreNeverPickedAndDragsStopAtNeighbours) {
  Make({0, 10, 20, 30}, 2);
  s.XNodeFixed[1] = true;
  s.CursorColumn = 1;
  s.CursorX = 10.1;
  s.CursorZ = 5;
  int kind = -1;
  s.EditMode = 7;  // adding looks at every line
  EXPECT_EQ(s.NearestMeshLine(kind, 5, 10.1), 1);
  EXPECT_EQ(kind, 0);
  for (int mode : {8, 9}) {
    s.EditMode = mode;
    EXPECT_EQ(s.NearestMeshLine(kind, 5, 10.1), -1) << mode;
  }
  s.EditMode = 9;
  EXPECT_EQ(s.NearestMeshLine(kind, 5, 20.2), 2);
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(s.NearestMeshLine(kind, 10.1, 15), 1);  // the line at depth 10
  EXPECT_EQ(kind, 1);

  // A drag of the line at 20: to 25 it goes, past 30 it stays at 25.
  const ShiftState left{.Left = true};
  s.CursorX = 20.2;
  s.CursorColumn = 1;
  s.ToolPress(left);
  ASSERT_TRUE(s.Dragging);
  s.CursorX = 25;
  s.ToolMove(left);
  EXPECT_EQ(s.XNodes[2], 25);
  s.CursorX = 30;
  s.ToolMove(left);
  EXPECT_EQ(s.XNodes[2], 25);
  const int states = s.History.Current;
  s.ToolRelease();
  EXPECT_EQ(s.History.Current, states + 1);
  EXPECT_FALSE(s.MoveXNode(2, 5));
  EXPECT_FALSE(s.MoveXNode(9, 5));
}

TEST_F(MeshEditFixture, AddAndRemoveToolsWorkOnTheLineNearTheMouse) {
  Make({0, 10, 20, 30}, 3);
  const ShiftState left{.Left = true};
  s.EditMode = 7;
  s.CursorColumn = 0;
  s.CursorX = 5;
  s.CursorZ = 10.05;  // on the line at depth 10: a vertical line goes in at x 5
  s.ToolPress(left);
  EXPECT_EQ(s.XNodes.Length(), 5);
  EXPECT_EQ(s.XNodes[1], 5);
  s.EditMode = 8;
  s.CursorX = 5.05;
  s.CursorZ = 15;
  s.ToolPress(left);
  EXPECT_EQ(s.XNodes.Length(), 4);
}

TEST_F(MeshEditFixture, SetMaximumAsksAgainUntilBelowTheNodeAbove) {
  Make({0, 10, 20}, 3);
  platform::ScriptedMessages messages;
  platform::ScopedMessageHandler scope(messages);
  messages.InputNext("20");  // the second-to-last depth: a row without height
  messages.InputNext("x");
  messages.InputNext("45");
  const int states = s.History.Current;
  s.HandleDepthMeshMenu(MeshMenuCommand::SetMaximum);
  EXPECT_EQ(messages.Log().size(), 3u);
  EXPECT_EQ(messages.Log()[0].text, "Enter value >20");
  EXPECT_EQ(s.ZNodes[3], 45);
  EXPECT_EQ(s.ZMax, 45);
  EXPECT_EQ(s.History.Current, states + 1);

  messages.Reset();
  messages.InputNext(std::nullopt);  // Cancel keeps the mesh
  s.HandleDepthMeshMenu(MeshMenuCommand::SetMaximum);
  EXPECT_EQ(s.ZNodes[3], 45);
  EXPECT_EQ(s.History.Current, states + 1);
}

TEST_F(MeshEditFixture, RedivideSpacesTheFreeNodesEvenly) {
  Make({0, 3, 20, 24, 40}, 3);
  s.XNodeFixed[2] = true;
  s.HandleColumnMeshMenu(MeshMenuCommand::Redivide);
  EXPECT_EQ(s.XNodes[1], 10);
  EXPECT_EQ(s.XNodes[2], 20);
  EXPECT_EQ(s.XNodes[3], 30);
  s.ReadOnly = true;
  s.HandleColumnMeshMenu(MeshMenuCommand::ThinMesh);
  EXPECT_EQ(s.XNodes.Length(), 5);
}

}  // namespace
}  // namespace qv
