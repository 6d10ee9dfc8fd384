#include "sections/surfer_script.h"

#include <algorithm>

namespace qv {
namespace {

bool Quotable(const std::string& path) {
  return path.find_first_of("\"\r\n") == std::string::npos;
}

std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

}  // namespace

std::string SurferRgbText(std::int32_t color) {
  return "RGB(" + std::to_string(color & 0xFF) + "," + std::to_string((color >> 8) & 0xFF) + "," +
         std::to_string((color >> 16) & 0xFF) + ")";
}

std::optional<std::string> SurferScriptText(const SurferScriptInput& in) {
  for (const std::string* path : {&in.LevelFile, &in.BlankingFile, &in.DataFile, &in.GridFile})
    if (!Quotable(*path)) return std::nullopt;
  std::string s;
  auto line = [&s, &in](const std::string& text) { s += text + in.LineEnd; };
  for (const char* text :
       {"Sub Main", "Dim SurferApp As Object", "Dim Plot1 As Object", "On Error GoTo createnew",
        "Set SurferApp = GetObject(, \"Surfer.Application\")", "On Error GoTo 0", "GoTo skipnew",
        "createnew:", "Set SurferApp = CreateObject(\"Surfer.Application\")",
        "skipnew:", "Set Plot1 = SurferApp.Documents.Add",
        "SurferApp.WindowState=srfWindowStateMaximized", "SurferApp.Visible = True"})
    line(text);
  line("SurferApp.GridData(DataFile:=" + Quoted(in.DataFile) + ",OutGrid:=" + Quoted(in.GridFile) +
       ",ShowReport:=false,xCol:=1,yCol:=2,zCol:=" + std::to_string(in.ZColumn) +
       ",NumCols:=" + std::to_string(in.Columns) + ",NumRows:=" + std::to_string(in.Rows) +
       ",Algorithm:=9,OutFmt:=1,DupMethod:=15,xDupTol:=0.01,yDupTol:=0.01)");
  line("Dim map As Object");
  line("Set map = Plot1.Shapes.AddContourMap(GridFileName:=" + Quoted(in.GridFile) + ")");
  for (const char* text : {"map.Visible = false", "Map.Axes(1).Title =\"X\"",
                           "Map.Axes(3).Title =\"Z\"", "Dim ContourMap As Object",
                           "Set ContourMap=map.OverLays.Item(1)", "ContourMap.SmoothContours=4",
                           "ContourMap.FillContours=false", "ContourMap.ShowColorScale=false"})
    line(text);
  if (in.MapName) line("ContourMap.name=" + Quoted(*in.MapName));
  line("ContourMap.Levels.LoadFile(" + Quoted(in.LevelFile) + ")");
  const int levelCount = in.IntervalColors.Length() - 1;
  const int lastLine = in.IsolineColors.High();
  for (int k = 1; k <= levelCount; ++k) {
    const int i = k - 1;
    const std::string item = "ContourMap.Levels.Item(" + std::to_string(k);
    line(item + ").Fill.ForeColor=" + SurferRgbText(in.IntervalColors[i]));
    const int j = std::min(i, lastLine);
    line(item + ").Line.ForeColor=" + SurferRgbText(j >= 0 ? in.IsolineColors[j] : 0));
    const bool visible = j >= 0 && j < in.LevelVisible.Length() ? in.LevelVisible[j] : true;
    if (!(in.IsolinesVisible && visible)) line(item + ").Line.Style=\"invisible\"");
    line(item + ").ShowLabel=false");
  }
  line("ContourMap.BlankFill.ForeColor=srfColorwhite");
  line("ContourMap.BlankFill.Pattern=\"solid\"");
  line("map.BackgroundFill.ForeColor=" +
       SurferRgbText(in.IntervalColors.IsEmpty() ? 0 : in.IntervalColors[0]));
  for (const char* text : {"map.BackgroundFill.Pattern=\"solid\"", "ContourMap.FillContours=true",
                           "ContourMap.ShowColorScale=true", "ContourMap.Visible=true",
                           "SurferApp.ActiveWindow.Zoom(1)", "ContourMap.ColorScale.FirstLabel=1"})
    line(text);
  if (!in.BlankingFile.empty()) {
    line("Set  Map1=Plot1.Shapes.AddBaseMap(" + Quoted(in.BlankingFile) +
         ",\"Defaults=1,AreasToCurves=0\")");
    line("Map1.Visible=false");
    for (int axis = 1; axis <= 4; ++axis) {
      line("Map1.Axes.Item(" + std::to_string(axis) + ").ShowLabels=false");
      line("Map1.Axes.Item(" + std::to_string(axis) + ").MajorTickLength=0");
    }
    for (int axis : {2, 4}) {
      line("Map.Axes.Item(" + std::to_string(axis) + ").ShowLabels=false");
      line("Map.Axes.Item(" + std::to_string(axis) + ").MajorTickLength=0");
    }
    for (const char* text :
         {"Set BLNMap=Map1.OverLays.Item(1)", "BLNMap.Fill.ForeColor=srfColorwhite",
          "BLNMap.Fill.Pattern=\"solid\""})
      line(text);
  }
  line("map.Visible=true");
  if (!in.BlankingFile.empty()) line("Map1.Visible=true");
  line("End Sub");
  return s;
}

}  // namespace qv
