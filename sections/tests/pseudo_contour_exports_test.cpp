/*
 * Checks the text exports of a pseudosection: the XYZ table, the two blanking outlines, the Surfer
 * data file and the Surfer script. Most tests start from the same small square, set axis factors,
 * and read the exported text back through Lines and Numbers so that points can be compared as
 * doubles. Exact text is compared where separators or number formatting matter. The blanking test
 * with touching areas fills in its triangles and neighbour links by hand, so the links must agree
 * in both directions.
 */
#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "numeric/number_text.h"
#include "sections/pseudo_contour_exports.h"
#include "sections/surfer_script.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// std::getline drops the line ends, so a final newline adds no entry, while a blank line inside
// the text still counts towards the sizes checked below.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<double> Numbers(const std::string& line) {
  const arofdoubleM v = SplitToDoubles(line, 0);
  return std::vector<double>(v.begin(), v.end());
}

// A square of four corners and its centre: four triangles round the centre.
void SquareWithCentre(PseudoSectionData& s) {
  // Points are numbered from 1, so the count starts at 1 and the centre, added fifth, is
  // Vertices[5].
  s.PointCount = 1;
  s.AddPoint(0, 0, 10, false);
  s.AddPoint(10, 0, 20, false);
  s.AddPoint(10, 10, 30, false);
  s.AddPoint(0, 10, 40, false);
  // The centre repeats the first corner's value of 10; the nudging test depends on these equal
  // ends.
  s.AddPoint(5, 5, 10, false);
  s.RebuildGeometry(true);
}

TEST(PseudoContourExports, XyzTableThroughTheAxesWithTheFirstValueNudged) {
  PseudoSectionData s;
  SquareWithCentre(s);
  s.ValueFactor = 2;
  ExportAxes axes;
  axes.XFactor = 0.5;
  axes.ZFactor = -1;  // elevations: 100 − depth
  // With these axes a depth of 0 is written as 100 and the centre's depth of 5 as 95.
  axes.ZOffset = -100;
  axes.ZInverted = true;
  std::vector<std::string> lines = Lines(XyzTableText(s, axes));
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "X Y  Z");
  // The first and the last value agree (10): the first is nudged.
  const std::vector<double> nudged = Numbers(lines[1]);
  ASSERT_EQ(nudged.size(), 3u);
  EXPECT_EQ(nudged[0], 0);
  EXPECT_EQ(nudged[1], 100);
  EXPECT_NEAR(nudged[2], 20.000001, 1e-12);
  EXPECT_EQ(Numbers(lines[2]), (std::vector<double>{5, 100, 40}));
  EXPECT_EQ(Numbers(lines[5]), (std::vector<double>{2.5, 95, 20}));
  EXPECT_EQ(lines[2], DefaultRealText(5) + " " + DefaultRealText(100) + " " + DefaultRealText(40));

  // The log scale adds a fourth column. Value and logarithm are each multiplied by 1.0001, so the
  // fourth number is not the logarithm of the nudged third one.
  s.LogScale = true;
  lines = Lines(XyzTableText(s, axes));
  EXPECT_EQ(lines[0], "X Y Z LOG10(Z)");
  const std::vector<double> first = Numbers(lines[1]);
  ASSERT_EQ(first.size(), 4u);
  EXPECT_NEAR(first[2], 20 * 1.0001, 1e-12);
  EXPECT_NEAR(first[3], std::log10(20) * 1.0001, 1e-12);
  EXPECT_NEAR(Numbers(lines[2])[3], std::log10(40), 1e-12);

  // Unequal ends: nothing nudged; a value of 0 has no logarithm.
  s.Vertices[5].Value = 0;
  lines = Lines(XyzTableText(s, axes));
  EXPECT_EQ(Numbers(lines[1])[2], 20);
  EXPECT_EQ(Numbers(lines[5])[3], NoValue);
}

TEST(PseudoContourExports, BlankingOfASquareIsItsClosedHullBoxAndFirstPoint) {
  PseudoSectionData s;
  SquareWithCentre(s);
  ExportAxes axes;
  axes.ZFactor = -1;
  const auto text = SurferBlankingText(s, axes);
  ASSERT_TRUE(text);
  const std::vector<std::string> lines = Lines(*text);
  // Ten points follow the header: four hull corners, the closing point, four box corners and the
  // first hull point again.
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[0], "10, 1");
  std::vector<std::vector<double>> p;
  for (size_t i = 1; i < lines.size(); ++i) p.push_back(Numbers(lines[i]));
  // The hull starts at a leftmost corner and runs clockwise in the plotted (x, z) plane;
  // z is written negated (the data form takes the factor's sign).
  EXPECT_EQ(p[0][0], 0);
  // Sums twice the signed area, undoing the written minus sign of z. Clockwise corners (0,0),
  // (0,10), (10,10), (10,0) give -200.
  double area = 0;
  for (int i = 0; i < 4; ++i) area += p[i][0] * -p[i + 1][1] - p[i + 1][0] * -p[i][1];
  EXPECT_LT(area, 0);
  for (int i = 0; i < 4; ++i) EXPECT_NE(p[i], (std::vector<double>{5, -5})) << "centre on hull";
  EXPECT_EQ(p[4], p[0]);  // closed
  EXPECT_EQ(p[5], (std::vector<double>{0, 0}));
  EXPECT_EQ(p[6], (std::vector<double>{10, 0}));
  EXPECT_EQ(p[7], (std::vector<double>{10, -10}));
  EXPECT_EQ(p[8], (std::vector<double>{0, -10}));
  EXPECT_EQ(p[9], p[0]);
}

TEST(PseudoContourExports, BlankingTakesEachBorderEdgeOnceAndNeedsARing) {
  // Two areas touching at vertex 3: a quad (1, 2, 3, 4) of two triangles and a triangle
  // (3, 5, 6) listed between them, so that at 3 the small ring's edges come first.
  PseudoSectionData s;
  s.PointCount = 1;
  for (auto [x, z] :
       std::vector<std::pair<double, double>>{{0, 0}, {2, 0}, {2, 2}, {0, 2}, {4, 2}, {4, 4}})
    s.AddPoint(x, z, 1, false);
  // Slot 0 stays unused, so three triangles need four entries.
  s.Triangles = DynArray<TriangleRec>(4);
  auto set = [&](int t, int a, int b, int c) {
    s.Triangles[t].Vertex[0] = a;
    s.Triangles[t].Vertex[1] = b;
    s.Triangles[t].Vertex[2] = c;
  };
  set(1, 1, 2, 4);
  set(2, 3, 5, 6);
  set(3, 2, 3, 4);
  // Edge k runs from Vertex[k] to the next corner, cyclically: edge 1 of triangle 1 (1, 2, 4) is
  // 2-4, and edge 2 of triangle 3 (2, 3, 4) is 4-2. Linking both sides leaves 9 - 2 = 7 border
  // edges.
  s.Triangles[1].Neighbour[1] = 3;  // edge 2-4 is inside the quad
  s.Triangles[1].NeighbourEdge[1] = 2;
  s.Triangles[3].Neighbour[2] = 1;
  s.Triangles[3].NeighbourEdge[2] = 1;
  s.TriangleCount = 3;
  const auto text = SurferBlankingText(s, ExportAxes{});
  ASSERT_TRUE(text);
  // Seven border edges, each once: 7 ring points, closed, the box and the first point.
  EXPECT_EQ(Lines(*text)[0], "13, 1");

  // No shown triangle, no ring: no file.
  for (int t = 1; t <= 3; ++t) s.Triangles[t].Hidden = 1;
  EXPECT_FALSE(SurferBlankingText(s, ExportAxes{}));
  PseudoSectionData empty;
  EXPECT_FALSE(SurferBlankingText(empty, ExportAxes{}));
}

TEST(PseudoContourExports, OutlineBlankingAndDataFile) {
  PseudoSectionData s;
  SquareWithCentre(s);
  ExportAxes axes;
  axes.XFactor = 2;
  const std::vector<std::string> outline = Lines(OutlineBlankingText(s, axes));
  ASSERT_EQ(outline.size(), 5u);
  EXPECT_EQ(outline[0], "4 0");
  for (size_t i = 1; i < outline.size(); ++i) {
    const std::vector<double> p = Numbers(outline[i]);
    // XFactor 2 turns the corners' x of 0 and 10 into 0 and 20; the centre would give 10 and fail
    // here.
    EXPECT_TRUE(p[0] == 0 || p[0] == 20) << outline[i];
  }
  s.GridMode = true;
  // In grid mode this export returns an empty string, whereas SurferBlankingText reports a missing
  // outline through a result that tests false.
  EXPECT_EQ(OutlineBlankingText(s, axes), "");
  s.GridMode = false;

  s.ValueFactor = 1000;
  const std::vector<std::string> data = Lines(SurferDataText(s, axes));
  ASSERT_EQ(data.size(), 6u);
  EXPECT_EQ(data[0], "X\tY\tZ");
  // The second point keeps its x of 10 although XFactor is 2, while its value 20 is multiplied by
  // ValueFactor to 20000.
  EXPECT_EQ(data[2],
            DefaultRealText(10) + "\t" + DefaultRealText(0) + "\t" + DefaultRealText(20000));
}

TEST(PseudoContourExports, GridSizeOfTheDrawing) {
  EXPECT_EQ(SurferGridSize(101), 100);  // 100.499 rounds down
  // Ten times the square root of 6 is about 24.5, raised to the lower bound of 30; 10001 points
  // would give about 1000 and are held at 200.
  EXPECT_EQ(SurferGridSize(6), 30);
  EXPECT_EQ(SurferGridSize(10001), 200);
  EXPECT_EQ(SurferGridSize(0), 30);
  EXPECT_EQ(SignedTriangleArea(0, 0, 1, 0, 0, 1), 0.5);
}

TEST(PseudoContourExports, ScriptGridsContoursAndBlanks) {
  SurferScriptInput in;
  in.Columns = in.Rows = 100;
  in.DataFile = "/tmp/q/tmp.dat";
  in.GridFile = "/tmp/q/tmp.grd";
  in.LevelFile = "/tmp/q/tmp.lvl";
  in.BlankingFile = "/tmp/q/tmp.bln";
  // Red sits in the lowest byte, so 0x0000FF becomes RGB(255,0,0). Two levels separate three
  // intervals, hence one more fill colour than line colours.
  in.IntervalColors = {0x0000FF, 0x00FF00, 0xFF0000};
  in.IsolineColors = {0, 0x808080};
  in.LevelVisible = {true, false};
  const auto script = SurferScriptText(in);
  ASSERT_TRUE(script);
  const std::vector<std::string> lines = Lines(*script);
  EXPECT_EQ(lines.front(), "Sub Main");
  EXPECT_EQ(lines.back(), "End Sub");
  // The position is fixed: a line added to the script before this command shifts the index.
  EXPECT_EQ(lines[13],
            "SurferApp.GridData(DataFile:=\"/tmp/q/tmp.dat\",OutGrid:=\"/tmp/q/tmp.grd\","
            "ShowReport:=false,xCol:=1,yCol:=2,zCol:=3,NumCols:=100,NumRows:=100,"
            "Algorithm:=9,OutFmt:=1,DupMethod:=15,xDupTol:=0.01,yDupTol:=0.01)");
  // Matches a whole line exactly, spaces included, but at whatever position it stands.
  auto has = [&](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  EXPECT_TRUE(has("ContourMap.Levels.LoadFile(\"/tmp/q/tmp.lvl\")"));
  EXPECT_TRUE(has("ContourMap.Levels.Item(1).Fill.ForeColor=RGB(255,0,0)"));
  // The script counts levels from 1, so Item(2) takes IsolineColors[1].
  EXPECT_TRUE(has("ContourMap.Levels.Item(2).Line.ForeColor=RGB(128,128,128)"));
  EXPECT_FALSE(has("ContourMap.Levels.Item(1).Line.Style=\"invisible\""));
  EXPECT_TRUE(has("ContourMap.Levels.Item(2).Line.Style=\"invisible\""));
  EXPECT_FALSE(has("ContourMap.Levels.Item(3).ShowLabel=false"));
  // The background takes the first interval's colour; the last one would read RGB(0,0,255).
  EXPECT_TRUE(has("map.BackgroundFill.ForeColor=RGB(255,0,0)"));
  EXPECT_TRUE(
      has("Set  Map1=Plot1.Shapes.AddBaseMap(\"/tmp/q/tmp.bln\",\"Defaults=1,AreasToCurves=0\")"));

  // Switching off all isolines overrides LevelVisible, so level 1, visible before, is now written
  // as invisible too.
  in.IsolinesVisible = false;
  const std::vector<std::string> hidden = Lines(*SurferScriptText(in));
  EXPECT_NE(
      std::find(hidden.begin(), hidden.end(), "ContourMap.Levels.Item(1).Line.Style=\"invisible\""),
      hidden.end());
  // A path that would end the script's quotes is refused.
  in.DataFile = "/tmp/a\"b/tmp.dat";
  EXPECT_FALSE(SurferScriptText(in));
}

}  // namespace
}  // namespace qv
