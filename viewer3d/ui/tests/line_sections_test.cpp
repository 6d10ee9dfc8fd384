// The viewer's "Multi sections": its rows paged in the buffer sections window.

#include "viewer3d/ui/line_sections.h"

#include <gtest/gtest.h>

#include <QAction>

#include "presentation/ui/buffer_sections.h"
#include "sections/ui/pseudo_section.h"
#include "state/kept_display.h"
#include "viewer3d/ui/sect3d_window.h"

namespace qv {
namespace {

// Three X and three Z nodes bound a grid of 2 by 2 cells, and every parameter gets the same
// values. The cutting is lowest, at -12, in the middle.
fdata Row(const std::string& file, int parameters) {
  fdata row;
  row.FileName = file;
  row.XNodes = {0, 10, 20};
  row.ZNodes = {0, 5, 15};
  row.SurfaceAtNodes = {0, 0, 0};
  for (int p = 0; p < parameters; ++p) row.Values.push_back(CellGrid{{10, 20}, {30, 40}});
  row.Cutting = {{1, 0}, {19, 0}, {10, -12}};
  return row;
}

TEST(LineSections, NeverTheSliceAndOnlyRowsWithTheParameter) {
  ViewerScene scene;
  // Row 0 has both parameters, so its empty result comes from its place as the slice. Row 2 comes
  // out empty because it has one parameter and index 1 is asked for.
  scene.Rows = {Row("", 2), Row("", 2), Row("/data/a.mod2d", 1), Row("/data/b.mod2d", 2)};
  scene.ActiveParam = 1;
  const auto list = LineSections(scene, 100.0);
  ASSERT_EQ(list.size(), 4u);
  EXPECT_TRUE(list[0].Cells.IsEmpty());  // the slice
  EXPECT_TRUE(list[2].Cells.IsEmpty());  // no polarizability
  EXPECT_EQ(list[1].Title, "Polarizability contour-section Current");
  EXPECT_EQ(list[3].Title, "Polarizability contour-section b.mod2d");
  EXPECT_FALSE(list[3].LogScale);
  EXPECT_DOUBLE_EQ(list[3].ValueScale, 100.0);
  // The cell keeps its raw 30; the factor 100 travels beside it in ValueScale.
  EXPECT_DOUBLE_EQ(list[3].Cells[1][0], 30.0);
  ASSERT_EQ(list[3].Cutting.size(), 3u);
  EXPECT_DOUBLE_EQ(list[3].Cutting[2].y(), -12.0);
}

TEST(LineSections, MultiSectionsShowsTheRowsFromRowOne) {
  Viewer3DState kept;
  Tsect3dfrm viewer(kept);
  viewer.Scene.Rows = {Row("", 1), Row("", 1), Row("/d/a.mod2d", 1), Row("/d/b.mod2d", 1)};
  Tbufffrm window;
  int shown = 0;
  // The hooks hand over a local window and count the request to show it, so the test needs no real
  // buffer window.
  viewer.BufferWindow = [&window] { return &window; };
  viewer.ShowBufferWindow = [&shown](Tbufffrm&) { ++shown; };
  viewer.findChild<QAction*>("MultiSections")->trigger();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(window.DisplayMode, buffermode::Lines);
  EXPECT_EQ(window.PseudoSection2d1->Title.text, "Resistivity contour-section Current");
  EXPECT_EQ(window.PseudoSection2d3->Title.text, "Resistivity contour-section b.mod2d");
  // Rows 1 to 3 fill the first three sections, which leaves the fourth without a row.
  EXPECT_TRUE(window.PseudoSection2d4->isHidden());
  window.SpeedButton12Click();  // three rows: no paging, never below row 1
  EXPECT_EQ(window.StartIndex, 1);
}

}  // namespace
}  // namespace qv
