/*
 * Tests how the main window's current model enters the viewer scene. FillCurrentLine puts it in
 * row 1, turns elevations into depths and loads the listed model files as further rows; called
 * again on a filled scene, it rebuilds row 1 and keeps the row count. ClearViewerRows takes the
 * scene back to its slice alone, after which the next fill loads the files again.
 */
#include "viewer3d/viewer_main_link.h"

#include <gtest/gtest.h>

#include "viewer3d/tests/viewer_fixture.h"

namespace qv {
namespace {

using testing_viewer::SmallModel;
using testing_viewer::TestFolder;
using testing_viewer::WriteModel;

CurrentLineInput MainModel() {
  CurrentLineInput input;
  input.XNodes = {0, 10, 20};
  input.ZNodes = {0, 5, 15};
  input.Values = {CellGrid{{10, 100}, {1000, 10}}, CellGrid{{1, 2}, {3, 4}}};
  input.TopoPoints = {{0, 2}, {20, -2}};  // elevations
  return input;
}

TEST(ViewerMainLink, FirstOpeningFindsTheModelFilesAndLaysTheLineAlongX) {
  const auto dir = TestFolder();
  std::filesystem::create_directories(dir / "data");
  WriteModel(dir / "data" / "moved.mod2d", SmallModel());
  CurrentLineInput input = MainModel();
  input.GeoCoords = {{7, 7}, {7, 7}};  // no length: along X instead
  // Each file is looked for by its bare name in DataFolder: the first is there and becomes row 2,
  // the second ends as a note and gets no row.
  input.ModelFiles = {"/elsewhere/moved.mod2d", "/elsewhere/missing.mod2d"};
  input.DataFolder = (dir / "data").string();
  // The main window's polygon: the kept area, then five points of its frame.
  input.Cutting = {{-1, 5}, {25, 5}, {25, -20}, {-1, -20}, {-1, 5},
                   {0, 0},  {0, 0},  {0, 0},    {0, 0},    {0, 0}};
  input.AxisOffset = 3;
  ViewerScene scene;
  std::vector<std::string> notes;
  FillCurrentLine(scene, input, notes);
  ASSERT_EQ(scene.Rows.size(), 3u);
  const fdata& current = scene.Rows[1];
  EXPECT_EQ(current.Line.size(), 2u);
  EXPECT_DOUBLE_EQ(current.Line[1].x, 20.0);
  EXPECT_DOUBLE_EQ(current.Surface[0].y, -2.0);  // elevation 2 is depth -2
  EXPECT_DOUBLE_EQ(current.MaxSurfaceDepth, 2.0);
  ASSERT_EQ(current.Cutting.size(), 5u);
  // The axis offset is taken off the polygon's y: 5 - 3 = 2.
  EXPECT_DOUBLE_EQ(current.Cutting[0].y, 2.0);
  EXPECT_EQ(scene.Rows[2].FileName, (dir / "data" / "moved.mod2d").string());
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0], "File not found missing.mod2d");
  EXPECT_EQ(ViewerModelFiles(scene), std::vector<std::string>{scene.Rows[2].FileName});

  // Reopened with a changed model: the rows stay, row 1 is rebuilt.
  input.Values[0][0][0] = 20;
  FillCurrentLine(scene, input, notes);
  EXPECT_EQ(scene.Rows.size(), 3u);
  EXPECT_DOUBLE_EQ(scene.Rows[1].Nodes[0].NodeValue, 20.0);

  ClearViewerRows(scene);
  EXPECT_EQ(scene.Rows.size(), 1u);
  FillCurrentLine(scene, input, notes);  // opened afresh after new data
  EXPECT_EQ(scene.Rows.size(), 3u);
}

}  // namespace
}  // namespace qv
