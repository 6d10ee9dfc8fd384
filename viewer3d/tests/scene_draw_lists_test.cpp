/*
 * Checks how the viewer turns values into colours and rows of nodes and cells into faces to draw.
 * The colour tests follow a value through the limits and the linear or logarithmic scale to a
 * table entry. The list tests build small scenes from one shared 2 x 2 section, with row 0 as the
 * slice and the sections after it, and compare vertices, faces and the reason given for an empty
 * view. Plane normals, winding, the face order and the opacity threshold are checked on bare
 * numbers.
 */
#include "viewer3d/scene_draw_lists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

#include "sections/grad_palette.h"
#include "viewer3d/view_controls.h"

namespace qv {
namespace {

// On a logarithmic scale the middle of the range is the geometric mean: limits 1 and 100 put the
// value 10 half-way.
ViewerScene LogScene(double lo, double hi) {
  ViewerScene s;
  s.ActiveParam = 0;
  s.ParamIsLog[0] = true;
  s.ColorLimits[0] = ColorLimit{lo, hi};
  return s;
}

TEST(SceneColours, TextureCoordinateClampsAtTheTableEdges) {
  ViewerScene log = LogScene(1, 100);
  EXPECT_NEAR(TextureCoordinate(log, 10), 0.5, 1e-12);
  // Values beyond the limits stop at 0.99 and 0.01, not at 1 and 0. Zero has to take the low edge
  // before a logarithm is tried.
  EXPECT_DOUBLE_EQ(TextureCoordinate(log, 1000), 0.99);
  EXPECT_DOUBLE_EQ(TextureCoordinate(log, 0.5), 0.01);
  EXPECT_DOUBLE_EQ(TextureCoordinate(log, 0.0), 0.01);  // no ln of 0
  ViewerScene lin;
  lin.ParamIsLog[0] = false;
  lin.ColorLimits[0] = ColorLimit{0, 10};
  EXPECT_NEAR(TextureCoordinate(lin, 2.5), 0.25, 1e-12);
}

TEST(SceneColours, ValueColorPicksTheNearestEntry) {
  // The 511 entries are numbered 0 to 510, so 0.5 lands on 255, the middle one; coordinates
  // outside 0..1 take an end entry.
  EXPECT_EQ(ColorTableIndex(0.5, 511), 255);
  EXPECT_EQ(ColorTableIndex(0.0, 511), 0);
  EXPECT_EQ(ColorTableIndex(7.0, 511), 510);
  EXPECT_EQ(ColorTableIndex(-2.0, 511), 0);

  TGradPalette palette;
  palette.ApplyDefaultPreset();
  const arofintM table = BuildPaletteTexture(palette);
  ASSERT_EQ(table.Length(), 511);
  ViewerScene log = LogScene(1, 100);
  EXPECT_EQ(ValueColor(log, table, 10), table[255]);
  // Far above the limit the last entry, 510, is expected, although the texture coordinate itself
  // stops at 0.99.
  EXPECT_EQ(ValueColor(log, table, 1e9), table[510]);
}

// Limits that leave no range are refused, so no colour mapping divides by zero.
TEST(SceneColours, TypedLimitsThatLeaveNoRangeAreIgnored) {
  ViewerScene s = LogScene(1, 10);
  // The flag picks the limit: false sets the minimum, true the maximum. This call is accepted and
  // narrows 1..10 to 5..10, which the refused calls below are measured against.
  EXPECT_TRUE(ApplyTypedColorLimit(s, false, 5));
  EXPECT_FALSE(ApplyTypedColorLimit(s, true, 5));   // 5, 5
  EXPECT_FALSE(ApplyTypedColorLimit(s, true, 2));   // min above max
  // Zero lies below the maximum and would pass on a linear scale; it is refused because the
  // parameter is logarithmic.
  EXPECT_FALSE(ApplyTypedColorLimit(s, false, 0));  // ln 0
  EXPECT_DOUBLE_EQ(s.ColorLimits[0].Min, 5);
  EXPECT_DOUBLE_EQ(s.ColorLimits[0].Max, 10);

  // Limits that got empty some other way still give finite colours.
  s.ColorLimits[0] = ColorLimit{5, 5};
  // With minimum equal to maximum the coordinate falls back to the low edge instead of dividing by
  // ln 5 - ln 5 = 0, and the histogram has no bars.
  EXPECT_DOUBLE_EQ(TextureCoordinate(s, 5), 0.01);
  EXPECT_TRUE(PaletteHistogram(s).empty());
}

TEST(SceneColours, StepsAndContinuousTablesDiffer) {
  TGradPalette palette;
  palette.ApplyDefaultPreset();
  palette.Stepped = true;
  palette.StepCount = 5;  // the view always steps in 16
  const arofintM stepped = BuildPaletteTexture(palette);
  // Building the texture must leave the caller's own step count as it was, even though the table
  // is not made with it.
  EXPECT_EQ(palette.StepCount, 5);
  int changes = 0;
  for (int i = 1; i < stepped.Length(); ++i) changes += stepped[i] != stepped[i - 1];
  // Sixteen bands have 15 borders between them. Neighbouring bands may share a colour, so fewer
  // changes are allowed but more are not.
  EXPECT_LE(changes, 15);
  palette.Stepped = false;
  const arofintM smooth = BuildPaletteTexture(palette);
  int smoothChanges = 0;
  for (int i = 1; i < smooth.Length(); ++i) smoothChanges += smooth[i] != smooth[i - 1];
  EXPECT_GT(smoothChanges, 100);
}

// A section of 2 x 2 cells on x 0..2, depth 0..2 at plan y 0, one cell cut away.
fdata TwoByTwoRow() {
  // Nodes are numbered along x first, then down: index = iz * 3 + ix, giving 0..8. Values depend
  // on the column alone, 10, 20 and 30.
  fdata row;
  row.Visible = true;
  row.ParamHigh = 0;
  for (int iz = 0; iz < 3; ++iz)
    for (int ix = 0; ix < 3; ++ix) {
      ViewerNode n;
      n.NodeX = ix;
      n.NodeZ = iz;
      n.NodeValue = 10.0 * (ix + 1);
      row.Nodes.push_back(n);
    }
  for (int iz = 0; iz < 2; ++iz)
    for (int ix = 0; ix < 2; ++ix) {
      const int a = iz * 3 + ix;
      // The corners go round the cell's edge: cell 0 is 0, 1, 4, 3. Listing them as 0, 1, 3, 4
      // would make the outline cross itself.
      row.Cells.push_back({a, a + 1, a + 4, a + 3});
    }
  // Cell 2, the lower left one with nodes 3, 4, 7, 6, is the one cut away.
  row.CellVisible = {true, true, false, true};
  // A row needs its corners to be placed in the scene; clearing them is how a later test makes a
  // row that cannot be drawn.
  row.Corners = row.Nodes;
  return row;
}

// Each axis maps 2 units onto 200, so one scene unit is 100 on the canvas and expected positions
// can be read off directly. Plan y 0 sits in the middle of the depth axis.
SceneAxes UnitAxes() {
  SceneAxes axes;
  axes.Bottom = platform::Axis3D{0, 2, false, false, 200};
  axes.Depth = platform::Axis3D{-1, 1, false, false, 200};
  axes.Left = platform::Axis3D{0, 2, false, true, 200};
  return axes;
}

TEST(SceneLists, HiddenSliceAndCutCellsAreLeftOut) {
  ViewerScene s;
  fdata slice = TwoByTwoRow();
  slice.Visible = false;
  s.Rows = {slice, TwoByTwoRow()};
  const SceneDrawLists lists = BuildDrawLists(s, UnitAxes());
  // Cutting a cell removes its face but not its nodes: nine vertices stay, so the indices in the
  // remaining three faces still hold.
  EXPECT_EQ(lists.SceneVertices.size(), 9u);
  ASSERT_EQ(lists.SceneFaces.size(), 3u);
  EXPECT_EQ(lists.SceneFaceCentres.size(), 3u);
  // The upright section faces along the plan's Y: its normals lie on the canvas z axis.
  for (const ele& f : lists.SceneFaces) {
    // The sign of the normal depends on the winding, so only its size along z is compared.
    EXPECT_NEAR(std::fabs(f.Normal[2]), 1.0, 1e-12);
    EXPECT_EQ(f.Vertices.size(), 4u);
  }
  // Plan X maps along the bottom axis; the inverted left axis puts depth 0 at its end.
  EXPECT_DOUBLE_EQ(lists.SceneVertices[2].x, 200.0);
  EXPECT_DOUBLE_EQ(lists.SceneVertices[0].y, -200.0);
  EXPECT_DOUBLE_EQ(lists.SceneVertices[8].y, 0.0);

  // A visible slice draws every face, even without visible cells; its vertices come first.
  s.Rows[0].Visible = true;
  s.Rows[0].CellVisible.clear();
  const SceneDrawLists both = BuildDrawLists(s, UnitAxes());
  EXPECT_EQ(both.SceneVertices.size(), 18u);
  ASSERT_EQ(both.SceneFaces.size(), 7u);
  // Faces 0 to 3 are the slice's. Face 4 is the section's first, and its node 0 has moved to 9,
  // behind the slice's nine vertices.
  EXPECT_EQ(both.SceneFaces[4].Vertices[0], 9);
}

// A scene that draws nothing says why: nothing ticked, no row of the parameter shown, no
// row placed on its line, or every cell cut away.
TEST(SceneLists, AnEmptySceneSaysWhy) {
  // Starts from a scene that does draw and applies one change, so a reason that comes back can be
  // due to that change alone. The lists are built after the change, from the same scene the reason
  // is asked of.
  const auto reason = [](const std::function<void(ViewerScene&)>& change) {
    ViewerScene s;
    fdata slice = TwoByTwoRow();
    slice.Visible = false;
    s.Rows = {slice, TwoByTwoRow()};
    change(s);
    return EmptySceneReason(s, BuildDrawLists(s, UnitAxes()));
  };
  EXPECT_EQ(reason([](ViewerScene&) {}), "");
  EXPECT_NE(reason([](ViewerScene& s) { s.Rows[1].Visible = false; }).find("tick one"),
            std::string::npos);
  // Both rows hold parameter 0, so switching to parameter 1 leaves no row to show although one is
  // still ticked.
  EXPECT_NE(reason([](ViewerScene& s) { s.ActiveParam = 1; }).find("polarizability"),
            std::string::npos);
  EXPECT_NE(reason([](ViewerScene& s) { s.Rows[1].Corners.clear(); }).find("cannot be placed"),
            std::string::npos);
  EXPECT_NE(reason([](ViewerScene& s) {
              s.Rows[1].CellVisible.assign(4, false);
            }).find("outside their cutting polygons"),
            std::string::npos);
  // A slice drawn alone is a view.
  EXPECT_EQ(reason([](ViewerScene& s) {
              s.Rows[0].Visible = true;
              s.Rows[1].Visible = false;
            }),
            "");
}

TEST(SceneLists, FaceIndicesOutsideTheRowAreSkipped) {
  ViewerScene s;
  fdata slice = TwoByTwoRow();
  slice.Visible = false;
  fdata bad = TwoByTwoRow();
  // Index 99 is past the nine nodes and -1 is before them. With cell 2 cut away as well, cell 3 is
  // the only face left.
  bad.Cells[0] = {0, 1, 99};
  bad.Cells[1] = {0, -1, 3};
  s.Rows = {slice, bad};
  EXPECT_EQ(BuildDrawLists(s, UnitAxes()).SceneFaces.size(), 1u);
}

TEST(SceneLists, PlaneNormalAndWinding) {
  const auto n = PlaneNormal({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  EXPECT_DOUBLE_EQ(n[0], 0);
  EXPECT_DOUBLE_EQ(n[1], 0);
  EXPECT_DOUBLE_EQ(n[2], 1);
  // The sides (0, 4, 0) and (0, 0, 8) have the cross product (32, 0, 0); the result is scaled to
  // length 1.
  const auto scaled = PlaneNormal({1, 1, 1}, {1, 5, 1}, {1, 1, 9});
  EXPECT_DOUBLE_EQ(scaled[0], 1);
  // Three points on one line span no plane. The zero vector is expected; a NaN from dividing by
  // zero length would fail the comparison too.
  const auto line = PlaneNormal({0, 0, 0}, {1, 1, 1}, {2, 2, 2});
  EXPECT_EQ(line[0] + line[1] + line[2], 0.0);
  EXPECT_TRUE(IsCounterClockwise({0, 0}, {1, 0}, {0, 1}));
  EXPECT_FALSE(IsCounterClockwise({0, 0}, {0, 1}, {1, 0}));
}

TEST(SceneLists, FacesSortAscendingForSmallAndLargeScenes) {
  std::mt19937 random(7);
  for (int n : {0, 1, 5, 100, 101, 1000}) {
    std::vector<double> keys(n);
    for (double& k : keys) k = std::uniform_real_distribution<double>(-50, 50)(random);
    if (n > 2) keys[1] = keys[0];  // ties
    const std::vector<int> order = SortFacesByDistance(keys);
    ASSERT_EQ(static_cast<int>(order.size()), n) << n;
    // Sorted, the order must read 0 to n - 1: each face appears exactly once, none lost or drawn
    // twice.
    std::vector<int> seen = order;
    std::sort(seen.begin(), seen.end());
    for (int i = 0; i < n; ++i) ASSERT_EQ(seen[i], i) << n;
    // Keys 0 and 1 are equal on purpose, so neighbours may tie but must not fall.
    for (int i = 1; i < n; ++i) ASSERT_LE(keys[order[i - 1]], keys[order[i]]) << n;
  }
}

TEST(SceneLists, OneOpacityBelowNinetyMakesTheSceneTransparent) {
  arofXYPairM curve = DefaultOpacityCurve();
  EXPECT_FALSE(CurveNeedsTransparency(curve));
  // One point of the curve is enough to decide, and the threshold is strict: 90 still counts as
  // opaque, 89 does not.
  curve[7].y = 90;
  EXPECT_FALSE(CurveNeedsTransparency(curve));
  curve[7].y = 89;
  EXPECT_TRUE(CurveNeedsTransparency(curve));
}

}  // namespace
}  // namespace qv
