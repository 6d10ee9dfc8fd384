/*
 * Builds, as plain text, a Basic script that grids a data file and draws it as a contour map with
 * the section's levels and colours. SurferScriptText is the whole path: it checks the paths,
 * writes the head and show lines, appends one map block and then makes the maps visible. The block
 * uses the objects SurferApp and Plot1 that the head lines create, so a script made of the
 * separate pieces must keep that order. Each line goes out with the line end chosen in the input.
 */
#include "sections/surfer_script.h"

#include <algorithm>

namespace qv {
namespace {

// Adds the quotes without escaping anything; a double quote inside the text would end the script's
// string early, hence the check of the four paths in SurferScriptText.
std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

}  // namespace

bool SurferQuotable(const std::string& path) {
  return path.find_first_of("\"\r\n") == std::string::npos;
}

// Red is the low byte: 16711680 = 255 × 65536 gives "RGB(0,0,255)". Bits above the third byte are
// masked away.
std::string SurferRgbText(std::int32_t color) {
  return "RGB(" + std::to_string(color & 0xFF) + "," + std::to_string((color >> 8) & 0xFF) + "," +
         std::to_string((color >> 16) & 0xFF) + ")";
}

// GetObject fails when no instance is running; the error jump then leads to CreateObject. "On
// Error GoTo 0" ends that trap, so later errors are reported and do not jump back to createnew.
const std::vector<std::string>& SurferScriptHeadLines() {
  static const std::vector<std::string> lines{
      "Sub Main",
      "Dim SurferApp As Object",
      "Dim Plot1 As Object",
      "On Error GoTo createnew",
      "Set SurferApp = GetObject(, \"Surfer.Application\")",
      "On Error GoTo 0",
      "GoTo skipnew",
      "createnew:",
      "Set SurferApp = CreateObject(\"Surfer.Application\")",
      "skipnew:",
      "Set Plot1 = SurferApp.Documents.Add"};
  return lines;
}

const std::vector<std::string>& SurferScriptShowLines() {
  static const std::vector<std::string> lines{"SurferApp.WindowState=srfWindowStateMaximized",
                                              "SurferApp.Visible = True"};
  return lines;
}

std::string SurferGridDataLine(const std::string& dataFile, const std::string& gridFile,
                               int zColumn, int columns, int rows) {
  return "SurferApp.GridData(DataFile:=" + Quoted(dataFile) + ",OutGrid:=" + Quoted(gridFile) +
         ",ShowReport:=false,xCol:=1,yCol:=2,zCol:=" + std::to_string(zColumn) +
         ",NumCols:=" + std::to_string(columns) + ",NumRows:=" + std::to_string(rows) +
         ",Algorithm:=9,OutFmt:=1,DupMethod:=15,xDupTol:=0.01,yDupTol:=0.01)";
}

// Only the name in n.map is declared and set, while the axis lines use n.Map. Basic ignores case
// in names, so the two must differ in nothing but case.
void AppendSurferMapBlock(std::string& s, const SurferScriptInput& in, const SurferMapNames& n) {
  auto line = [&s, &in](const std::string& text) { s += text + in.LineEnd; };
  line(SurferGridDataLine(in.DataFile, in.GridFile, in.ZColumn, in.Columns, in.Rows));
  line("Dim " + n.map + " As Object");
  line("Set " + n.map + " = Plot1.Shapes.AddContourMap(GridFileName:=" + Quoted(in.GridFile) + ")");
  // Hidden while it is being set up; the caller has to add the line that shows it.
  line(n.map + ".Visible = false");
  line(n.Map + ".Axes(1).Title =\"X\"");
  line(n.Map + ".Axes(3).Title =\"Z\"");
  line("Dim " + n.ContourMap + " As Object");
  line("Set " + n.ContourMap + "=" + n.map + ".OverLays.Item(1)");
  const std::string& cm = n.ContourMap;
  line(cm + ".SmoothContours=4");
  line(cm + ".FillContours=false");
  line(cm + ".ShowColorScale=false");
  if (in.MapName) line(cm + ".name=" + Quoted(*in.MapName));
  // The levels must be loaded before the loop below addresses them by number, and the file must
  // hold at least levelCount of them.
  line(cm + ".Levels.LoadFile(" + Quoted(in.LevelFile) + ")");
  // There is one interval colour more than levels: 4 colours mean 3 levels, and the loop uses
  // colours 0 to 2. An empty list gives -1 and the loop does not run.
  const int levelCount = in.IntervalColors.Length() - 1;
  const int lastLine = in.IsolineColors.High();
  for (int k = 1; k <= levelCount; ++k) {
    const int i = k - 1;
    // The bracket stays open here; each line below closes it with its own ")".
    const std::string item = cm + ".Levels.Item(" + std::to_string(k);
    line(item + ").Fill.ForeColor=" + SurferRgbText(in.IntervalColors[i]));
    // No line colours at all: black lines (the last colour of an empty list does not
    // exist); no flags: the level's line shows.
    const int j = std::min(i, lastLine);
    line(item + ").Line.ForeColor=" + SurferRgbText(j >= 0 ? in.IsolineColors[j] : 0));
    // A short list of flags repeats its last one: with {true, false} and four levels, levels 3 and
    // 4 are hidden too.
    const int f = std::min(i, in.LevelVisible.High());
    const bool visible = f >= 0 ? in.LevelVisible[f] : true;
    if (!(in.IsolinesVisible && visible)) line(item + ").Line.Style=\"invisible\"");
    line(item + ").ShowLabel=false");
  }
  line(cm + ".BlankFill.ForeColor=srfColorwhite");
  line(cm + ".BlankFill.Pattern=\"solid\"");
  line(n.map + ".BackgroundFill.ForeColor=" +
       SurferRgbText(in.IntervalColors.IsEmpty() ? 0 : in.IntervalColors[0]));
  line(n.map + ".BackgroundFill.Pattern=\"solid\"");
  line(cm + ".FillContours=true");
  line(cm + ".ShowColorScale=true");
  line(cm + ".Visible=true");
  line("SurferApp.ActiveWindow.Zoom(1)");
  line(cm + ".ColorScale.FirstLabel=1");
  // Without an outline the block ends here, and the axes of the contour map keep their labels on
  // all sides.
  if (in.BlankingFile.empty()) return;
  line("Set  " + n.Map1 + "=Plot1.Shapes.AddBaseMap(" + Quoted(in.BlankingFile) +
       ",\"Defaults=1,AreasToCurves=0\")");
  line(n.Map1 + ".Visible=false");
  // The base map brings axes of its own; their labels and ticks are switched off so that they do
  // not overprint those of the contour map.
  for (int axis = 1; axis <= 4; ++axis) {
    line(n.Map1 + ".Axes.Item(" + std::to_string(axis) + ").ShowLabels=false");
    line(n.Map1 + ".Axes.Item(" + std::to_string(axis) + ").MajorTickLength=0");
  }
  for (int axis : {2, 4}) {
    line(n.Map + ".Axes.Item(" + std::to_string(axis) + ").ShowLabels=false");
    line(n.Map + ".Axes.Item(" + std::to_string(axis) + ").MajorTickLength=0");
  }
  line("Set " + n.BLNMap + "=" + n.Map1 + ".OverLays.Item(1)");
  line(n.BLNMap + ".Fill.ForeColor=srfColorwhite");
  line(n.BLNMap + ".Fill.Pattern=\"solid\"");
}

// The paths are tested before any text is made, so the caller gets a whole script or nothing.
std::optional<std::string> SurferScriptText(const SurferScriptInput& in) {
  for (const std::string* path : {&in.LevelFile, &in.BlankingFile, &in.DataFile, &in.GridFile})
    if (!SurferQuotable(*path)) return std::nullopt;
  std::string s;
  auto line = [&s, &in](const std::string& text) { s += text + in.LineEnd; };
  for (const std::string& text : SurferScriptHeadLines()) line(text);
  for (const std::string& text : SurferScriptShowLines()) line(text);
  AppendSurferMapBlock(s, in, SurferMapNames{});
  // These two lines spell out the default names of SurferMapNames and must change together with
  // them. They come last so that the maps appear only when finished.
  line("map.Visible=true");
  if (!in.BlankingFile.empty()) line("Map1.Visible=true");
  line("End Sub");
  return s;
}

}  // namespace qv
