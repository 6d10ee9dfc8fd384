/*
 * Checks the helpers behind the viewer's controls: scale factors, histograms, the list of rows to
 * rebuild, and edits of the opacity curve. Scenes are built in memory, with row 0 as the slice and
 * sections from row 1 on. The opacity histogram also writes to the curve handed to it, while the
 * curve edits change heights only.
 */
#include "viewer3d/view_controls.h"

#include <gtest/gtest.h>

#include <cmath>

#include "viewer3d/scene_draw_lists.h"

namespace qv {
namespace {

TEST(ViewScales, TrackBarsAndScaleText) {
  ScaleFactors f;
  // Position 50 is neutral, and each end of the bar lies a factor of ten away: 0 gives 0.1 and 100
  // gives 10.
  EXPECT_DOUBLE_EQ(ScaleFactorFromTrackBar(50), 1.0);
  EXPECT_NEAR(ScaleFactorFromTrackBar(100), 10.0, 1e-12);
  f.X = ScaleFactorFromTrackBar(0);
  EXPECT_EQ(ScaleText(f), "0.1:1:1");

  struct Case {
    const char* text;
    double x, y, z;
  };
  // Zero and negative factors are raised to 0.01, a missing or unreadable part ends at 1, and a
  // fourth part is ignored.
  for (const Case& c : {Case{"2:1:0", 2, 1, 0.01}, Case{"3", 3, 1, 1}, Case{"a:4:5", 4, 5, 1},
                        Case{"", 1, 1, 1}, Case{"-7:0.5:2:9", 0.01, 0.5, 2}}) {
    ScaleFactors g;
    ReadScaleText(c.text, g);
    EXPECT_DOUBLE_EQ(g.X, c.x) << c.text;
    EXPECT_DOUBLE_EQ(g.Y, c.y) << c.text;
    EXPECT_DOUBLE_EQ(g.Z, c.z) << c.text;
  }
}

ViewerScene SceneWithValues(const std::vector<double>& values, bool log, double lo, double hi) {
  ViewerScene s;
  s.ParamIsLog[0] = log;
  s.ColorLimits[0] = ColorLimit{lo, hi};
  fdata slice;
  fdata row;
  row.Visible = true;
  row.ParamHigh = 0;
  for (double v : values) {
    ViewerNode n;
    n.NodeValue = v;
    row.Nodes.push_back(n);
  }
  row.Corners = row.Nodes;
  s.Rows = {slice, row};
  return s;
}

TEST(ViewHistograms, OpacityHistogramOnLogarithms) {
  ViewerScene s = SceneWithValues({100, 0.001, 1e9, 1}, true, 1, 1000);
  arofXYPairM curve = DefaultOpacityCurve();
  const std::vector<int> bins = OpacityHistogram(s, curve);
  ASSERT_EQ(bins.size(), 20u);
  EXPECT_EQ(bins[13], 1);  // ln 100 / ln 1000 = 2/3; 19 x 2/3 = 12.67
  EXPECT_EQ(bins[0], 2);   // below the limits, and at the minimum
  EXPECT_EQ(bins[19], 1);  // above
  // The call spreads the curve's values over the colour limits, here 1 to 1000, in place of the
  // default ones.
  EXPECT_NEAR(curve[0].x, 1.0, 1e-12);
  EXPECT_NEAR(curve[19].x, 1000.0, 1e-9);
  EXPECT_DOUBLE_EQ(curve[5].y, 100.0);  // opacities kept
}

TEST(ViewHistograms, PaletteHistogramCountsRowsFromOne) {
  ViewerScene s = SceneWithValues({0, 5, 10, 11}, false, 0, 10);
  ViewerNode extra;
  extra.NodeValue = 5;
  s.Rows[0].Nodes.push_back(extra);  // the slice is not counted
  const std::vector<int> bins = PaletteHistogram(s);
  ASSERT_EQ(bins.size(), 50u);
  EXPECT_EQ(bins[0], 1);
  // 5 is half the range: 49 x 0.5 = 24.5, rounded up to bin 25. The extra 5 in row 0 would make
  // this count 2.
  EXPECT_EQ(bins[25], 1);
  EXPECT_EQ(bins[49], 2);
}

TEST(ViewRows, OnlyRowsWithTopographyRebuildForTheZScale) {
  ViewerScene s;
  s.Rows.resize(4);
  s.Rows[1].SurfaceAtNodes = {0, 0, 0};
  s.Rows[2].SurfaceAtNodes = {0, 1.5, 0};
  s.Rows[0].SurfaceAtNodes = {3};  // the slice has no section mesh
  // Row 1 is flat and row 3 has no surface at all, which leaves row 2.
  EXPECT_EQ(RowsWithTopography(s), std::vector<int>{2});
}

TEST(OpacityCurveEdits, DragClampsAndCtrlCopiesToOneSide) {
  arofXYPairM curve = DefaultOpacityCurve();
  DragOpacityPoint(curve, 3, 120, false);
  EXPECT_DOUBLE_EQ(curve[3].y, 100);
  DragOpacityPoint(curve, 3, -5, false);
  EXPECT_DOUBLE_EQ(curve[3].y, 0);
  EXPECT_DOUBLE_EQ(curve[3].x, 3);  // values never move

  curve = DefaultOpacityCurve();
  // Ctrl splits the 20 points into halves: point 9 sets 0 to 9, point 10 sets 10 to 19.
  DragOpacityPoint(curve, 9, 40, true);
  for (int i = 0; i <= 9; ++i) EXPECT_DOUBLE_EQ(curve[i].y, 40) << i;
  for (int i = 10; i < 20; ++i) EXPECT_DOUBLE_EQ(curve[i].y, 100) << i;

  curve = DefaultOpacityCurve();
  DragOpacityPoint(curve, 10, 30, true);
  for (int i = 0; i < 10; ++i) EXPECT_DOUBLE_EQ(curve[i].y, 100) << i;
  for (int i = 10; i < 20; ++i) EXPECT_DOUBLE_EQ(curve[i].y, 30) << i;

  // Indices outside 0 to 19 are ignored; were -1 taken as a point of the lower half, curve[0]
  // would now be 0.
  DragOpacityPoint(curve, -1, 0, true);
  DragOpacityPoint(curve, 20, 0, true);
  EXPECT_DOUBLE_EQ(curve[0].y, 100);
}

TEST(OpacityCurveEdits, RightClickFlattensUnlessShiftIsHeld) {
  arofXYPairM curve = DefaultOpacityCurve();
  FlattenOpacityCurve(curve, 20, true);
  EXPECT_DOUBLE_EQ(curve[4].y, 100);
  FlattenOpacityCurve(curve, 20, false);
  for (int i = 0; i < 20; ++i) EXPECT_DOUBLE_EQ(curve[i].y, 20);
}

}  // namespace
}  // namespace qv
