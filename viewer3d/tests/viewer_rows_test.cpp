/*
 * Tests how a model turns into the nodes and cells of a scene row: reading the file, placing it
 * along its line, following the topography, clipping it with the cutting polygon, and deriving
 * extents, colour limits and contour levels. SceneWith puts a row at index 1 and builds its
 * soundings, then its nodes. Nodes are stored column by column from the top down, so node iz of
 * column ix is ix * nz + iz. Depths count downwards, while the cutting polygon is given in
 * elevations.
 */
#include "viewer3d/viewer_rows.h"

#include <gtest/gtest.h>

#include <cmath>

#include "dataio/readers/text_lines.h"
#include "viewer3d/tests/viewer_fixture.h"

namespace qv {
namespace {

using testing_viewer::SmallModel;
using testing_viewer::TestFolder;
using testing_viewer::WriteModel;

// Puts `row` into the scene as row 1 and builds it.
ViewerScene SceneWith(const fdata& row) {
  ViewerScene scene;
  scene.Rows.resize(2);
  scene.Rows[1] = row;
  scene.BuildRowSoundings(1);
  scene.BuildRow(1);
  return scene;
}

TEST(ViewerRows, ModelFileBecomesNodesAlongItsLine) {
  const auto dir = TestFolder();
  Mod2dModel m = SmallModel();
  m.GeoCoords = arofcomplexM{{100.0, 200.0}, {100.0, 220.0}};
  ViewerScene reader;
  fdata row;
  std::string error;
  ASSERT_TRUE(reader.LoadModelFile(WriteModel(dir / "a.mod2d", m), row, error)) << error;
  ViewerScene scene = SceneWith(row);
  const fdata& r = scene.Rows[1];
  ASSERT_EQ(r.Nodes.size(), 9u);
  const int nz = 3;
  EXPECT_DOUBLE_EQ(r.Nodes[0 * nz + 0].NodeValue, 10.0);
  // A node averages the cells around it, in logarithms because the parameter is logarithmic: 10
  // and 1000 give 100 on the top edge. The inner node below has the logs 1, 2, 3 and 1, mean 1.75.
  EXPECT_NEAR(r.Nodes[1 * nz + 0].NodeValue, 100.0, 1e-9);
  EXPECT_NEAR(r.Nodes[2 * nz + 0].NodeValue, 1000.0, 1e-9);
  EXPECT_NEAR(r.Nodes[1 * nz + 1].NodeValue, std::pow(10.0, 1.75), 1e-9);  // 56.23
  EXPECT_DOUBLE_EQ(r.Nodes[1 * nz + 0].NodeX, 100.0);
  // The middle column is halfway along the line, between y 200 and 220.
  EXPECT_DOUBLE_EQ(r.Nodes[1 * nz + 0].NodeY, 210.0);
  EXPECT_EQ(r.Cells.size(), 4u);
  scene.ComputeSceneExtents();
  EXPECT_NEAR(scene.Extents.XMin, 98.0, 1e-9);  // a line along Y still gets an X extent
  EXPECT_NEAR(scene.Extents.XMax, 102.0, 1e-9);
}

TEST(ViewerRows, UnitsDefaultLineAndRefusedFiles) {
  const auto dir = TestFolder();
  ViewerScene scene;
  fdata row;
  std::string error;

  Mod2dModel km = SmallModel();
  km.Units = "km";
  ASSERT_TRUE(scene.LoadModelFile(WriteModel(dir / "km.mod2d", km), row, error)) << error;
  // Lengths in the file become metres, 20 km giving 20000. With MagnetotelluricBuild set, further
  // down, depths come out in kilometres instead, 15 m giving 0.015.
  EXPECT_DOUBLE_EQ(row.XNodes[2], 20000.0);
  ASSERT_EQ(row.Line.size(), 2u);  // no geocoord: along X at Y 0
  EXPECT_DOUBLE_EQ(row.Line[1].x, 20000.0);
  EXPECT_DOUBLE_EQ(row.Line[1].y, 0.0);

  scene.MagnetotelluricBuild = true;
  ASSERT_TRUE(scene.LoadModelFile(WriteModel(dir / "m.mod2d", SmallModel()), row, error));
  EXPECT_DOUBLE_EQ(row.ZNodes[2], 0.015);
  scene.MagnetotelluricBuild = false;

  const fdata before = row;
  Mod2dModel res = SmallModel();
  res.Parameters[0].Name = "res";
  // A refusal can come without a message, so a caller has to go by the return value and not by the
  // error text.
  EXPECT_FALSE(scene.LoadModelFile(WriteModel(dir / "res.mod2d", res), row, error));
  EXPECT_TRUE(error.empty());  // not a resistivity model: refused silently

  Mod2dModel flatBottom = SmallModel();
  flatBottom.ZNodes = arofdoubleM{0.0, 0.0, 0.0};
  EXPECT_FALSE(scene.LoadModelFile(WriteModel(dir / "z0.mod2d", flatBottom), row, error));

  Mod2dModel pointLine = SmallModel();
  pointLine.GeoCoords = arofcomplexM{{5.0, 5.0}, {5.0, 5.0}};
  EXPECT_FALSE(scene.LoadModelFile(WriteModel(dir / "pt.mod2d", pointLine), row, error));
  EXPECT_NE(error.find("pt.mod2d"), std::string::npos);
  EXPECT_EQ(row.XNodes, before.XNodes);  // the row is left as it was
}

TEST(ViewerRows, SurfaceKeepsTheFirstPairOfAnX) {
  std::vector<PlanPoint> s;
  // The second point repeats x 0 and is dropped, so the surface keeps one depth for each x.
  AddSurfacePoint(s, {0, 1});
  AddSurfacePoint(s, {0, 2});
  AddSurfacePoint(s, {5, 3});
  ASSERT_EQ(s.size(), 2u);
  EXPECT_DOUBLE_EQ(s[0].y, 1.0);
}

TEST(ViewerRows, NodeDepthFollowsTheTopographyCoefficient) {
  fdata row;
  row.ZNodes = {0.0, 5.0, 15.0};
  row.MaxSurfaceDepth = 10.0;  // surface 0 and 10
  row.TopoCoefficient = 1.0;
  EXPECT_DOUBLE_EQ(RowNodeDepth(row, 0.0, 15.0, false), 25.0);
  // The layers are stretched between the surface and a flat bottom: 0 + 5 x 25 / 15 = 8.33, where
  // 25 is the largest surface depth 10 plus the last node depth 15.
  EXPECT_NEAR(RowNodeDepth(row, 0.0, 5.0, false), 8.3333333333, 1e-9);
  EXPECT_DOUBLE_EQ(RowNodeDepth(row, 10.0, 15.0, false), 25.0);  // flat bottom at T + zl
  row.TopoCoefficient = 0.0;
  EXPECT_DOUBLE_EQ(RowNodeDepth(row, 0.0, 5.0, false), 5.0);
  EXPECT_DOUBLE_EQ(RowNodeDepth(row, 10.0, 5.0, true), 5.0);  // log axis: no topography
}

TEST(ViewerRows, CuttingPolygonClipsACell) {
  fdata row;
  row.XNodes = {0.0, 10.0};
  row.ZNodes = {0.0, 10.0};
  row.Values = {CellGrid{{50.0}}};
  row.Line = {{0, 0}, {10, 0}};
  // Keeps x from -1 to 5, so the right half of the cell falls away; elevations 1 to -20 take in
  // its whole height. The first point is repeated to close the polygon.
  row.Cutting = {{-1, 1}, {5, 1}, {5, -20}, {-1, -20}, {-1, 1}};
  ViewerScene scene = SceneWith(row);
  const fdata& r = scene.Rows[1];
  ASSERT_EQ(r.Cells.size(), 1u);
  // The whole cell would be 0, 2, 3, 1. Corners 2 and 3 give way to the new nodes 4 and 5, which
  // are added at the end so that existing indices stay valid; nodes 2 and 3 remain in the list.
  EXPECT_EQ(r.Cells[0], (std::vector<int>{0, 4, 5, 1}));
  ASSERT_EQ(r.Nodes.size(), 6u);
  // Node 4 halfway along 0-2 (the top edge), node 5 halfway along 3-1 (the bottom edge).
  EXPECT_NEAR(r.Nodes[4].NodeX, 5.0, 1e-3);
  EXPECT_NEAR(r.Nodes[4].NodeZ, 0.0, 1e-9);
  EXPECT_NEAR(r.Nodes[5].NodeX, 5.0, 1e-3);
  EXPECT_NEAR(r.Nodes[5].NodeZ, 10.0, 1e-9);

  // A polygon of three points leaves the cell whole; one wholly away hides it.
  row.Cutting = {{-1, 1}, {5, 1}, {5, -20}};
  EXPECT_EQ(SceneWith(row).Rows[1].Cells[0].size(), 4u);
  row.Cutting = {{20, 1}, {30, 1}, {30, -20}, {20, -20}, {20, 1}};
  EXPECT_FALSE(SceneWith(row).Rows[1].CellVisible[0]);
}

TEST(ViewerRows, PointInPolygonCountsAVertexOutside) {
  const std::vector<PlanPoint> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  EXPECT_TRUE(PointInPolygon({5, 5}, square));
  EXPECT_FALSE(PointInPolygon({15, 5}, square));
  EXPECT_FALSE(PointInPolygon({10, 10}, square));
}

TEST(ViewerRows, PolylinePointAtAndRoundedLevels) {
  const std::vector<PlanPoint> line{{0, 0}, {10, 0}, {10, 10}};
  const struct {
    double f, x, y;
  } cases[] = {{0.75, 10, 5}, {1.5, 10, 20}, {-0.25, -5, 0}, {0, 0, 0}, {1, 10, 10}};
  // The fraction is of the whole length, 20: 0.75 is 15 along, which is (10, 5). Below 0 and above
  // 1 the first and last segments are carried on, so 1.5 ends 10 past the last point.
  for (const auto& c : cases) {
    const PlanPoint p = PolylinePointAt(line, c.f);
    EXPECT_NEAR(p.x, c.x, 1e-9) << c.f;
    EXPECT_NEAR(p.y, c.y, 1e-9) << c.f;
  }
  std::vector<double> levels{10.37, 20.41, 30.22};
  RoundContourLevels(levels, 0.1, false);
  // No level moves by more than 0.41 here, little against the spacing of 10, so their order is
  // kept.
  EXPECT_EQ(levels, (std::vector<double>{10, 20, 30}));
  std::vector<double> nearZero{-0.3, 10.0, 20.0};  // 0.3 is closer to 0 than a tenth of 10
  RoundContourLevels(nearZero, 0.1, false);
  EXPECT_DOUBLE_EQ(nearZero[0], 0.0);
}

TEST(ViewerRows, ColorLimitsNeverCollapse) {
  fdata row;
  row.XNodes = {0.0, 10.0};
  row.ZNodes = {0.0, 10.0};
  row.Line = {{0, 0}, {10, 0}};
  row.Values = {CellGrid{{5.0}}};
  ViewerScene scene = SceneWith(row);
  scene.UpdateColorLimits();
  // Equal limits would leave no range for the colours, so on a logarithmic scale the single value
  // 5 is halved and doubled.
  EXPECT_DOUBLE_EQ(scene.ColorLimits[0].Min, 2.5);
  EXPECT_DOUBLE_EQ(scene.ColorLimits[0].Max, 10.0);

  scene.ParamIsLog[0] = false;
  scene.Rows[1].Values = {CellGrid{{0.0}}};
  // Assigning Values does not touch the nodes; this carries the zero over to them before the
  // limits are taken again.
  scene.BuildRow(1);
  scene.UpdateColorLimits();
  EXPECT_DOUBLE_EQ(scene.ColorLimits[0].Min, 0.0);  // a model of zeros: (0, 1)
  EXPECT_DOUBLE_EQ(scene.ColorLimits[0].Max, 1.0);
}

TEST(ViewerRows, ARowThatCannotBePlacedIsNotDrawn) {
  fdata row;
  row.XNodes = {0.0, 10.0};
  row.ZNodes = {0.0, 10.0};
  row.Values = {CellGrid{{5.0}}};
  row.Line = {{3, 3}, {3, 3}};  // a line typed with both ends equal
  ViewerScene scene = SceneWith(row);
  // Without length the line gives no direction to place nodes by; the row stays in the scene with
  // nothing to draw.
  EXPECT_TRUE(scene.Rows[1].Nodes.empty());
  EXPECT_TRUE(scene.Rows[1].Cells.empty());
}

TEST(ViewerRows, GeocoordIsWrittenIntoTheModelFile) {
  const auto dir = TestFolder();
  ViewerScene scene;
  fdata row;
  std::string error;
  const std::string file = WriteModel(dir / "a.mod2d", SmallModel());
  ASSERT_TRUE(scene.LoadModelFile(file, row, error)) << error;
  const auto before = *ReadTextLines(file);
  row.Line = {{1000.25, 2000.5}, {1100.0, 2000.0}};
  // A new scene already holds the slice, so this filler becomes row 1 and the model row 2, the
  // index used below.
  scene.Rows.push_back(fdata{});
  scene.Rows.push_back(row);
  ASSERT_TRUE(scene.WriteGeocoordToModelFile(2, error)) << error;
  const auto after = *ReadTextLines(file);
  ASSERT_EQ(after.size(), before.size() + 1);
  // Whole numbers are written plain, the others with three decimals.
  EXPECT_EQ(after[0], "geocoord 1000.250 2000.500 1100 2000");
  EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin() + 1));
  // A second write replaces that line and touches nothing else.
  scene.Rows[2].Line = {{0, 0}, {5, 5}};
  ASSERT_TRUE(scene.WriteGeocoordToModelFile(2, error));
  const auto again = *ReadTextLines(file);
  EXPECT_EQ(again.size(), after.size());
  EXPECT_EQ(again[0], "geocoord 0 0 5 5");
  fdata back;
  ASSERT_TRUE(scene.LoadModelFile(file, back, error)) << error;
  // The 5 shows that the written line was read back, since a file without geocoord is laid along Y
  // 0.
  EXPECT_DOUBLE_EQ(back.Line[1].y, 5.0);
}

}  // namespace
}  // namespace qv
