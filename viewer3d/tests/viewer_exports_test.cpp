/*
 * Tests what the viewer writes out: point tables of the slice and of the sections, file names for
 * each save kind, and the KML overlay. The tables come from SlicedScene, which cuts two hand-made
 * sections at one level, and are read back line by line and compared as text. Sections store z as
 * depth, negative above zero, while the tables give elevation, so the sign flips between scene and
 * file. The table writers return an empty string on success and a message otherwise.
 */
#include "viewer3d/viewer_exports.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "numeric/number_text.h"
#include "numeric/utm.h"
#include "viewer3d/tests/viewer_fixture.h"
#include "viewer3d/viewer_slice.h"

namespace qv {
namespace {

// A section on `columns` from elevation 150 (z -150) down to elevation 50 (z -50).
fdata HighSection(const std::vector<PlanPoint>& columns, bool visible = true) {
  fdata row;
  row.Visible = visible;
  row.ParamHigh = 0;
  row.Line = columns;
  for (const PlanPoint& c : columns) {
    // Each column adds its top node and then its bottom node, so column i owns nodes 2i and 2i +
    // 1.
    row.Nodes.push_back({c.x, c.y, -150.0, 0.0, -150.0, 10.0});
    row.Nodes.push_back({c.x, c.y, -50.0, 0.0, -50.0, 30.0});
  }
  // A cell joins columns i and i + 1 and runs around its outline: cell 0 is nodes 0, 2, 3, 1. A
  // section of one column gets no cell.
  for (int i = 0; i + 1 < static_cast<int>(columns.size()); ++i)
    row.Cells.push_back({2 * i, 2 * i + 2, 2 * i + 3, 2 * i + 1});
  row.CellVisible.assign(row.Cells.size(), true);
  return row;
}

std::vector<std::string> Lines(const std::string& file) {
  // Binary mode keeps the CR on every platform, so the line ending itself can be tested.
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    EXPECT_FALSE(line.empty() || line.back() != '\r') << "line ends in CR LF";
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

ViewerScene SlicedScene() {
  ViewerScene scene;
  scene.Rows.clear();
  scene.Rows.push_back(fdata{});  // the slice
  scene.Rows.push_back(HighSection({{0, 0}, {10, 0}, {10, 10}}));
  scene.Rows.push_back(HighSection({{0, 10}, {5, 5}}, false));  // hidden: still sliced
  SliceSettings settings;
  settings.Mode = SliceMode::AbsoluteLevel;
  settings.DepthText = "100";
  // Elevation 100 is z -100, halfway between -150 and -50, so each of the five columns is cut
  // there and its values 10 and 30 interpolate to 20.
  EXPECT_TRUE(BuildSlice(scene, settings, 0));
  return scene;
}

TEST(ViewerExports, XYPlaneAtALevelAndTheGridWithoutHiddenRows) {
  const auto dir = testing_viewer::TestFolder();
  const ViewerScene scene = SlicedScene();

  const std::string plane = (dir / "plane.dat").string();
  ASSERT_EQ(WriteXYPlaneTable(scene, plane), "");
  const auto lines = Lines(plane);
  // Four of the slice's nodes are not written as points; the table has a header and one line for
  // each remaining node.
  ASSERT_EQ(lines.size(), 1 + scene.Rows[0].Nodes.size() - 4);
  EXPECT_EQ(lines[0], "x   y    z    par");
  EXPECT_EQ(lines.size(), 6u);  // five section columns, the hidden row's two among them
  for (size_t i = 1; i < lines.size(); ++i) {
    // Four numbers of 23 characters with three spaces between them make 95. Column k, counted from
    // 0, starts at 24 k, which is where the two substr calls below read z and par.
    ASSERT_EQ(lines[i].size(), 4 * 23 + 3u) << lines[i];
    EXPECT_EQ(lines[i].substr(2 * 24, 23), " 1.00000000000000E+0002") << lines[i];
    EXPECT_EQ(lines[i].substr(3 * 24, 23), DefaultRealText(20.0)) << lines[i];
  }

  const std::string grid = (dir / "grid.dat").string();
  ASSERT_EQ(WriteGrid3DTable(scene, grid), "");
  const auto g = Lines(grid);
  ASSERT_EQ(g.size(), 1u + 6u);  // row 1's six nodes only
  EXPECT_EQ(g[0], "slice  x   y    z    par");
  for (size_t i = 1; i < g.size(); ++i) EXPECT_EQ(g[i].substr(0, 2), "1 ") << g[i];
  // This is the lower node of the first column: z -50 comes out as elevation 50, after the row
  // number 1.
  EXPECT_EQ(g[2], "1 " + DefaultRealText(0) + " " + DefaultRealText(0) + " " + DefaultRealText(50) +
                      " " + DefaultRealText(30));
}

// A slice without surface used to give a table of at most its placeholder point, without
// a word; now nothing is written and the user is told.
TEST(ViewerExports, ASliceWithoutPointsIsReportedAndNothingWritten) {
  const auto dir = testing_viewer::TestFolder();
  ViewerScene scene;
  scene.Rows.assign(2, fdata{});
  scene.Rows[0].Nodes.resize(1);
  const std::string plane = (dir / "plane.dat").string();
  const std::string message = WriteXYPlaneTable(scene, plane);
  EXPECT_NE(message.find("plane.dat"), std::string::npos) << message;
  EXPECT_FALSE(std::filesystem::exists(plane));

  // A folder that does not exist: the message names the file.
  const ViewerScene sliced = SlicedScene();
  const std::string missing = (dir / "no" / "plane.dat").string();
  EXPECT_NE(WriteGrid3DTable(sliced, missing).find(missing), std::string::npos);
}

// The save kind decides the extension whatever was typed. What follows the last dot is replaced,
// so a.b.dat keeps its a.b, and a name without an extension gets one added.
TEST(ViewerExports, TheFilterReplacesTheExtension) {
  EXPECT_EQ(ViewerSaveFileName("/d/a.kml", ViewerSaveKind::XYPlane), "/d/a.dat");
  EXPECT_EQ(ViewerSaveFileName("/d/a", ViewerSaveKind::Grid3D), "/d/a.dat");
  EXPECT_EQ(ViewerSaveFileName("/d/a.b.dat", ViewerSaveKind::Project), "/d/a.b.prj");
  EXPECT_EQ(ViewerSaveFileName("/d/a.dat", ViewerSaveKind::KmlMap), "/d/a.kml");
}

TEST(ViewerExports, OnlyUtmPointsArePlacesOnTheMap) {
  const struct {
    PlanPoint p;
    bool utm;
  } cases[] = {
      {{0, 0}, false},  // a line in its own metres
      {{350, 20}, false},
      {{500000, 5400000}, true},   // mid-zone, mid-latitude
      {{166000, 0}, true},         // the zone's western edge on the equator
      {{500000, -10}, false},      // no northing is negative
      {{950000, 5400000}, false},  // east of any zone
      {{500000, 10000001}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsUtmPoint(c.p), c.utm) << c.p.x << " " << c.p.y;
}

TEST(ViewerExports, KmlOverlayLinesAndBox) {
  ViewerScene scene;
  scene.Rows.assign(1, fdata{});
  for (auto [x, y] : {std::pair{500400.0, 5400900.0}, {499000.0, 5401000.0}, {501000.0, 5399000.0}})
    scene.Rows[0].Corners.push_back({x, y, 0, 0, 0, 0});
  PlanPoint p0, p1;
  // p0 takes the smallest and p1 the largest of x and of y. The second corner supplies both the
  // lowest x and the highest y, so neither p0 nor p1 is itself one of the corners.
  ASSERT_TRUE(SliceCornerPoints(scene, p0, p1));
  EXPECT_DOUBLE_EQ(p0.x, 499000.0);
  EXPECT_DOUBLE_EQ(p1.y, 5401000.0);

  // The file name goes into href without its folder, and its &, < and > have to be escaped for the
  // XML to stay well formed.
  const std::string text = KmlOverlayText("/tmp/x/a&<b>.png", 33, p0, p1);
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    ASSERT_EQ(line.back(), '\r');
    line.pop_back();
    lines.push_back(line);
  }
  ASSERT_EQ(lines.size(), 21u);
  EXPECT_EQ(lines[0], "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  EXPECT_EQ(lines[9], "<href>a&amp;&lt;b&gt;.png</href>");
  EXPECT_EQ(lines[20], "</kml>");
  // Reads the number between a line's opening and closing tags, and also checks the tag name and
  // the eight-space indent.
  auto number = [&](int i, const std::string& tag) {
    const std::string& l = lines[i];
    const size_t a = l.find('>') + 1;
    EXPECT_EQ(l.substr(0, a), "        <" + tag + ">");
    return std::stod(l.substr(a, l.find('<', a) - a));
  };
  const double north = number(13, "north"), south = number(14, "south");
  const double east = number(15, "east"), west = number(16, "west");
  EXPECT_GT(north, south);
  EXPECT_GT(east, west);
  // The south-west corner is p0 converted in zone 33; 1e-8 degrees of latitude is about a
  // millimetre on the ground.
  const GeoPosition sw = UTMToLatLon(33, p0.x, p0.y);
  EXPECT_NEAR(south, sw.latitude, 1e-8);
  EXPECT_NEAR(west, sw.longitude, 1e-8);
}

}  // namespace
}  // namespace qv
