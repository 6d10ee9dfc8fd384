/*
 * Checks the export of horizontal slices to the contouring program, from the choice of depths to
 * the finished script. The text builders are tested first on scenes small enough to work out by
 * hand: level file, slice points, outline and box. The two script builders then run with a
 * stand-alone build callback that touches no disk, so numbering and grid names can be compared as
 * text. The last test runs the whole export on two sections and looks at the files in a folder,
 * including the cases where none may be written.
 */
#include "viewer3d/slice_surfer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "numeric/number_text.h"
#include "sections/grad_palette.h"
#include "viewer3d/tests/viewer_fixture.h"

namespace qv {
namespace {

// Line ends may be LF or CR LF: the CR is dropped. A line end closing the text adds no empty line,
// so the sizes compared below are the numbers of written lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  return out;
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Compares whole lines, so double and trailing blanks in the expected script lines count.
bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(SliceSurfer, DefaultDepthsTypedDepthsAndTheirOrder) {
  // Three depths cut the range into four equal parts: 40 / 4 = 10 apart, with neither end
  // included.
  EXPECT_EQ(DefaultSliceDepths(0, 40, 3), (std::vector<double>{10, 20, 30}));
  // A comma is a decimal point; outside the range or no number is dropped.
  EXPECT_EQ(ParseSliceDepths({"12,5", "55", "x", "40", "0"}, 0, 40),
            (std::vector<double>{12.5, 40, 0}));
  EXPECT_TRUE(ParseSliceDepths({"x", "-1"}, 0, 40).empty());
  // Below the surface a larger number is deeper, while as an absolute level it is higher. Changing
  // either the mode or the kind of drawing therefore reverses the order, and changing both
  // restores it.
  const struct {
    SliceMode mode;
    bool stack;
    std::vector<double> order;
  } cases[] = {{SliceMode::DepthBelowSurface, true, {30, 20, 10}},
               {SliceMode::DepthBelowSurface, false, {10, 20, 30}},
               {SliceMode::AbsoluteLevel, true, {10, 20, 30}},
               {SliceMode::AbsoluteLevel, false, {30, 20, 10}}};
  for (const auto& c : cases) {
    std::vector<double> depths{10, 20, 30};
    OrderSliceDepths(depths, c.mode, c.stack);
    EXPECT_EQ(depths, c.order) << static_cast<int>(c.mode) << c.stack;
  }
}

TEST(SliceSurfer, LevelFileOfContinuousSteppedAndLogarithmicPalettes) {
  ViewerScene scene;
  scene.ActiveParam = 1;  // polarizability: linear, scaled
  // 100 interior levels split 0..101 into 101 steps of 1, which keeps the expected level values
  // whole.
  scene.ColorLimits[1] = {0.0, 101.0};
  TGradPalette palette;
  palette.Stepped = false;
  SliceLevels continuous = SliceLevelFile(scene, palette, 2.0);
  auto lines = Lines(continuous.Text);
  // Two heading lines, the catch-all level and 100 interior levels make 103.
  ASSERT_EQ(lines.size(), 103u);
  EXPECT_EQ(lines[0], "LVL2");
  EXPECT_EQ(lines[1], "'Level Flags LColor LStyle LWidth FFGColor FBGColor FPattern FMode");
  // Finding the text at position 0 tests how the line begins; the fill colour after it is left
  // open, as it depends on the palette.
  EXPECT_EQ(lines[2].rfind("-100000 1 \"R0 G0 B0\" \"Invisible\" 0 \"R", 0), 0u) << lines[2];
  // The first interior level is 1, written as 2 after the display factor 2.0.
  EXPECT_EQ(lines[3].rfind("2 0 \"R0 G0 B0\" \"Invisible\" 0 ", 0), 0u) << lines[3];
  EXPECT_NE(lines[2].find("\" \"Black\" \"Solid\" 1 1 1"), std::string::npos);
  EXPECT_EQ(continuous.Levels.Length(), 101);
  EXPECT_EQ(continuous.Colors.Length(), 101);

  palette.Stepped = true;
  palette.AllowSteps = true;
  palette.StepCount = 16;
  lines = Lines(SliceLevelFile(scene, palette, 1.0).Text);
  // Sixteen steps have 15 borders between them: with the catch-all and two heading lines, 18
  // lines.
  ASSERT_EQ(lines.size(), 18u);
  EXPECT_NE(lines[5].find("\"Solid\" 0 "), std::string::npos);

  scene.ActiveParam = 0;
  scene.ColorLimits[0] = {1.0, 1000.0};
  palette.StepCount = 4;
  // The factor 2.0 is handed in but must not act on parameter 0; otherwise the first level below
  // would read 11.25 instead of 5.62.
  const SliceLevels log = SliceLevelFile(scene, palette, 2.0);  // factor 1 for resistivity
  lines = Lines(log.Text);
  ASSERT_EQ(lines.size(), 6u);
  // 1000^(k/4), written with one decimal plus one (for values of 1 and more).
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(lines[3 + i].substr(0, lines[3 + i].find(' ')),
              (std::vector<std::string>{"5.62", "31.62", "177.83"})[i]);
  // The fill colour of a level line is the colour table's.
  const int c = log.Colors[1];
  EXPECT_NE(lines[3].find("\"R" + std::to_string(c & 255) + " G" + std::to_string((c >> 8) & 255) +
                          " B" + std::to_string((c >> 16) & 255) + "\""),
            std::string::npos);
}

// The built slice of a square and its centre.
ViewerScene SquareSlice(double firstZ) {
  ViewerScene scene;
  scene.Rows.resize(1);
  fdata& slice = scene.Rows[0];
  // Node 0 is a filler; the slice's points start at index 1. Their values are 100 to 104 in the
  // order added.
  slice.Nodes.push_back({});
  const double xy[5][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}};
  for (int i = 0; i < 5; ++i)
    slice.Nodes.push_back({xy[i][0], xy[i][1], i == 0 ? firstZ : 7.0, 0, 0, 100.0 + i});
  // Three more nodes follow the five points, at indices 6 to 8. Neither they nor node 0 may reach
  // the point files, which are expected to hold five lines.
  slice.Nodes.resize(9);
  const auto triangles = TriangulateSlice(slice, 5);
  for (const SliceTriangle& t : triangles) slice.Cells.push_back({t.a, t.b, t.c});
  return scene;
}

TEST(SliceSurfer, SlicePointsNudgeTheFirstPointAndTheOutlineCloses) {
  // At 7 the five points are level, so the nudge is the only difference in height. At 0 a relative
  // nudge would change nothing, which is why a fixed one is expected there.
  for (double z : {0.0, 7.0}) {
    const SliceFileTexts files = SliceFiles(SquareSlice(z), 2.0);
    const auto elevation = Lines(files.Elevation), values = Lines(files.Values);
    ASSERT_EQ(elevation.size(), 5u);
    ASSERT_EQ(values.size(), 5u);
    // The first two columns with their blanks fill 48 characters, so the third starts there.
    // Depths are written as negative elevations: 7 becomes -7.007 for the first point, and 0
    // becomes -0.001.
    EXPECT_EQ(elevation[0].substr(48), DefaultRealText(z == 0 ? -0.001 : -7.0 * 1.001));
    EXPECT_EQ(elevation[1],
              DefaultRealText(10) + " " + DefaultRealText(0) + " " + DefaultRealText(-7));
    // The value is scaled first and nudged afterwards: 100 * 2 + 0.00001. The last point, 104 * 2
    // = 208, is written unchanged.
    EXPECT_EQ(values[0].substr(48), DefaultRealText(200.0 + 0.00001));
    EXPECT_EQ(values[4].substr(48), DefaultRealText(208.0));
  }
  const auto outline = Lines(SliceFiles(SquareSlice(7), 1).Outline);
  ASSERT_EQ(outline.size(), 6u);
  // The heading counts five points for a square, since the first corner is repeated at the end to
  // close the ring.
  EXPECT_EQ(outline[0], "5, 0");
  EXPECT_EQ(outline[1], outline[5]);
  // Only the centre has the coordinate 5, and its number text would contain "5.000"; the heading
  // "5, 0" does not match.
  EXPECT_EQ(
      std::count_if(outline.begin(), outline.end(),
                    [](const std::string& l) { return l.find("5.000") != std::string::npos; }),
      0);  // the centre is not on the outline
}

TEST(SliceSurfer, BoxSpansAllSectionNodes) {
  ViewerScene scene;
  scene.Rows.resize(3);
  for (int r = 1; r <= 2; ++r)
    for (double z : {999.0, 0.0, 40.0 * r, 20.0}) scene.Rows[r].Nodes.push_back({0, 0, z, 0, 0, 0});
  // The depth range 0..80 agrees with the nodes: the deepest is 40 * 2 in row 2.
  scene.Extents = {0, 100, 0, 50, 0, 80};
  const auto lines = Lines(SliceBoxText(scene));  // the leading 999 of each row is skipped
  ASSERT_EQ(lines.size(), 5u);
  const std::string d0 = DefaultRealText(0), d80 = DefaultRealText(-80);
  // The two corners at x 0 lie at the deepest level and the two at x 100 at the shallowest, so
  // four points cover the full range in x, y and height. The fifth is the middle of the three
  // ranges: 50, 25, -40.
  EXPECT_EQ(lines[0], DefaultRealText(0) + " " + DefaultRealText(0) + " " + d80);
  EXPECT_EQ(lines[1], DefaultRealText(0) + " " + DefaultRealText(50) + " " + d80);
  EXPECT_EQ(lines[2], DefaultRealText(100) + " " + DefaultRealText(0) + " " + d0);
  EXPECT_EQ(lines[3], DefaultRealText(100) + " " + DefaultRealText(50) + " " + d0);
  EXPECT_EQ(lines[4], DefaultRealText(50) + " " + DefaultRealText(25) + " " + DefaultRealText(-40));
}

// The callback writes nothing; it notes the base name of each slice it accepts and refuses depth
// 20. It keeps the pointer, so `bases` has to outlive the export.
SliceExport ExportOf(std::vector<double> depths, std::vector<std::string>* bases) {
  SliceExport exp;
  exp.Folder = "/p/";
  exp.Columns = 12;
  exp.Rows = 34;
  exp.Depths = std::move(depths);
  exp.LevelColors = arofintM{0x0000FF, 0x00FF00, 0xFF0000};
  exp.Build = [bases](double d, const std::string& base) {
    if (d == 20) return false;
    bases->push_back(base);
    return true;
  };
  return exp;
}

TEST(SliceSurfer, SheetNumbersTheBuiltSlicesWithoutGaps) {
  std::vector<std::string> bases;
  const std::string text = *SliceSheetScript(ExportOf({10, 20, 30}, &bases));
  const auto lines = Lines(text);
  // The number moves on only after a successful build: depth 20 fails, so depth 30 takes data1 and
  // the script refers to no file that was not made.
  EXPECT_EQ(bases, (std::vector<std::string>{"/p/data0", "/p/data1"}));
  EXPECT_EQ(lines.front(), "Sub Main");
  EXPECT_EQ(lines.back(), "End Sub");
  EXPECT_TRUE(HasLine(lines, "dim mm(3) As Object"));
  // The values of a slice are gridded into tmp2.grd, which the next slice overwrites. What lasts
  // is the blanked copy, numbered from 1: data0 gives tmp21.grd and data1 gives tmp22.grd.
  EXPECT_TRUE(HasLine(
      lines,
      "SurferApp.GridData(DataFile:=\"/p/data1.dat2\",OutGrid:=\"/p/tmp2.grd\",ShowReport:=false,"
      "xCol:=1,yCol:=2,zCol:=3,NumCols:=12,NumRows:=34,Algorithm:=9,OutFmt:=1,DupMethod:=15,"
      "xDupTol:=0.01,yDupTol:=0.01)"));
  EXPECT_TRUE(HasLine(lines,
                      "SurferApp.GridBlank(InGrid:= \"/p/tmp2.grd\",BlankFile:= "
                      "\"/p/data0.bln\",OutGrid:= \"/p/tmp21.grd\",OutFmt:=1)"));
  EXPECT_TRUE(
      HasLine(lines, "Set map = Plot1.Shapes.AddContourMap(GridFileName:=\"/p/tmp22.grd\")"));
  EXPECT_TRUE(HasLine(lines, "map.Name=\"Slice 10\""));
  // Names carry the depth, not the running number: the map called 30 is the second one and is
  // stored in mm(1).
  EXPECT_TRUE(HasLine(lines, "map.Name=\"Slice 30\""));
  EXPECT_FALSE(HasLine(lines, "map.Name=\"Slice 20\""));
  EXPECT_TRUE(HasLine(lines, "Set mm(1)=map"));
  // Levels 1 and 2 coloured from the table; the colour scale on the first map only.
  EXPECT_EQ(Count(text, "ContourMap.Levels.Item(2).Fill.ForeColor=RGB(0,255,0)"), 2);
  EXPECT_EQ(Count(text, "ContourMap.Levels.Item(3)"), 0);
  // Entry 0, 0x0000FF with red in the low byte, becomes the background of both maps.
  EXPECT_EQ(Count(text, "map.BackgroundFill.ForeColor=RGB(255,0,0)"), 2);
  EXPECT_EQ(Count(text, "ContourMap.ShowColorScale=true"), 1);
  EXPECT_EQ(Count(text, "ContourMap.ShowColorScale=false"), 1);
  EXPECT_LT(text.find("ContourMap.ShowColorScale=true"), text.find("Slice 30"));
  // Two maps: the layout block with case 1 for the second.
  const auto at = std::find(lines.begin(), lines.end(), "Case 1");
  ASSERT_NE(at, lines.end());
  // The second map stands to the right of the first with a gap of a tenth of its width, their tops
  // level.
  EXPECT_EQ(at[1], "mm(i).Left=mm(0).Left+mm(0).width+mm(0).width/10");
  EXPECT_EQ(at[2], "mm(i).top=mm(0).top");
  EXPECT_TRUE(HasLine(lines, "For i = 0 To 1"));
  // The layout lines for further maps are present even with two maps drawn; the loop's upper bound
  // decides which cases are reached.
  EXPECT_TRUE(HasLine(lines, "mm(i).top=mm(4).top-mm(2).height-mm(4).height/10 "));

  bases.clear();
  // Two depths are asked for but one is built. The layout block depends on the maps drawn, so it
  // is left out here.
  const std::string one = *SliceSheetScript(ExportOf({10, 20}, &bases));
  EXPECT_EQ(Count(one, "Select Case"), 0);
  EXPECT_EQ(Count(one, "SetLimits"), 0);
  EXPECT_EQ(Count(one, "ContourMap.ShowColorScale=true"), 1);
}

TEST(SliceSurfer, StackAddsTheBoxOnlyForSeveralDepthsAndStacksLast) {
  std::vector<std::string> bases;
  const std::string text = *SliceStackScript(ExportOf({30, 20, 10}, &bases));
  const auto lines = Lines(text);
  EXPECT_EQ(bases, (std::vector<std::string>{"/p/data0", "/p/data1"}));
  EXPECT_TRUE(HasLine(lines, "dim surf1  As Object"));
  // The box is gridded once, but its surface is added again for each slice.
  EXPECT_EQ(Count(text, "DataFile:=\"/p/box.dat\",OutGrid:=\"/p/box.grd\""), 1);
  EXPECT_EQ(Count(text, "Set box=Plot1.Shapes.AddSurface(\"/p/box.grd\")"), 2);
  // The stack needs two grids per slice: tmp1 with the number holds the elevations for the
  // surface, tmp2 with the number the values for the contour map laid over it.
  EXPECT_TRUE(HasLine(lines, "set map=Plot1.Shapes.AddSurface(\"/p/tmp12.grd\")"));
  EXPECT_TRUE(HasLine(lines, "set  map1=Plot1.Shapes.AddContourMap(\"/p/tmp22.grd\")"));
  EXPECT_TRUE(HasLine(lines, "map1.BackgroundFill.Pattern=\"None\""));
  EXPECT_TRUE(HasLine(lines, "cmap1.Name=\"Slice 30\""));
  EXPECT_EQ(Count(text, "box.Selected=true"), 2);
  EXPECT_EQ(Count(text, "ContourMap.ShowColorScale=true"), 1);
  ASSERT_GE(lines.size(), 2u);
  // Stacking works on the selected maps, so it has to come after the last of them has been drawn
  // and selected.
  EXPECT_EQ(lines[lines.size() - 2], "Plot1.Selection.stackmaps");

  bases.clear();
  const std::string single = *SliceStackScript(ExportOf({10}, &bases));
  EXPECT_EQ(Count(single, "box."), 0);
  EXPECT_EQ(Count(single, "Set box"), 0);
  EXPECT_EQ(Count(single, "stackmaps"), 0);
  // A single depth needs no box and no stacking, but its surface and contour map are still
  // overlaid.
  EXPECT_EQ(Count(single, "set cmap1=Plot1.Selection.OverlayMaps"), 1);
  // A quote in the folder name would end the script's string early, so no script is returned.
  EXPECT_FALSE(SliceStackScript([] {
    SliceExport e;
    e.Folder = "/a\"b/";
    return e;
  }()));
}

// Two sections standing on the lines y = 0 and y = 10 from x 0 to 20.
ViewerScene TwoSections() {
  // Row 0 is left empty for the slice. In each section even nodes lie on the ground with value 10
  // and odd ones at depth 40 with value 50, so a value at any depth between follows by straight
  // interpolation.
  ViewerScene scene;
  scene.Rows.resize(1);
  for (double y : {0.0, 10.0}) {
    fdata row;
    row.Visible = true;
    row.ParamHigh = 0;
    for (double x : {0.0, 10.0, 20.0}) {
      row.Nodes.push_back({x, y, 0.0, 0.0, 0.0, 10.0});
      row.Nodes.push_back({x, y, 40.0, 0.0, 40.0, 50.0});  // bottom, ground at 0
    }
    // Top left, top right, bottom right, bottom left: cell 0 is 0, 2, 3, 1, a closed ring.
    for (int i = 0; i < 2; ++i) row.Cells.push_back({2 * i, 2 * i + 2, 2 * i + 3, 2 * i + 1});
    row.CellVisible.assign(2, true);
    scene.Rows.push_back(row);
  }
  scene.ColorLimits[0] = {10, 50};
  return scene;
}

TEST(SliceSurfer, ExportWritesTheExchangeFilesOrNothing) {
  // File names are appended directly to the folder, so it must end in a slash.
  const std::string folder = testing_viewer::TestFolder().string() + "/";
  ViewerScene scene = TwoSections();
  SliceSettings settings;
  TGradPalette palette;
  std::string error;
  const auto script =
      ExportSlicesScript(scene, settings, palette, 1.0, folder, 50, 60, {10, 55, 30}, true, error);
  ASSERT_TRUE(script) << error;
  EXPECT_NE(script->find("DataFile:=\"" + folder + "data1.dat2\""), std::string::npos);
  for (const char* name :
       {"cont.lvl", "box.dat", "data0.dat1", "data0.dat2", "data0.bln", "data1.dat1"})
    EXPECT_TRUE(std::filesystem::exists(folder + name)) << name;
  EXPECT_FALSE(std::filesystem::exists(folder + "data2.dat1"));  // 55 lies below the sections
  EXPECT_EQ(settings.DepthText, "30");
  std::ifstream data(folder + "data0.dat2");
  std::string first;
  std::getline(data, first);
  // Depth 10 is a quarter of the way from 10 to 50, giving 20. Being the first point it also
  // carries the nudge.
  EXPECT_EQ(first.substr(48), DefaultRealText(20.0 + 0.00001));  // 10 + (50 - 10) / 4

  // Under three rows, or no depth: no file at all.
  const std::string other = testing_viewer::TestFolder().string() + "/none/";
  std::filesystem::create_directories(other);
  // Leaves the slice row and one section, one row short of the three needed.
  scene.Rows.resize(2);
  EXPECT_FALSE(
      ExportSlicesScript(scene, settings, palette, 1.0, other, 50, 60, {10}, false, error));
  scene = TwoSections();
  EXPECT_FALSE(ExportSlicesScript(scene, settings, palette, 1.0, other, 50, 60, {}, false, error));
  // Having nothing to do returns no script just as a failed write does; the empty error text is
  // what tells them apart.
  EXPECT_TRUE(error.empty());
  EXPECT_TRUE(std::filesystem::is_empty(other));
}

}  // namespace
}  // namespace qv
