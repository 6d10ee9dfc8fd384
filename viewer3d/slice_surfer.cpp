/*
 * Exports horizontal slices of the scene as data files plus a Surfer script that grids, blanks and
 * draws them. ExportSlicesScript drives it: it writes the level file and, for a stack, the box
 * file, then hands a Build callback to SliceSheetScript or SliceStackScript. While composing the
 * text, the script builder calls Build once per depth; Build remakes row 0 of the scene and writes
 * that slice's files, so they exist before the script can be run. The sheet lays contour maps side
 * by side, while the stack drapes them on surfaces above one another. The scene, the settings and
 * the first error are shared by all these steps.
 */
#include "viewer3d/slice_surfer.h"

#include <algorithm>
#include <cmath>

#include "numeric/array_helpers.h"
#include "numeric/number_text.h"
#include "platform/private_folder.h"
#include "sections/grad_palette.h"
#include "sections/surfer_script.h"

namespace qv {
namespace {

// Nothing inside the text is escaped, which is why the script builders test the folder with
// SurferQuotable before using it in a path.
std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

// Red sits in the lowest byte: 33023 = 255 + 256 * 128 gives "R255 G128 B0".
std::string ColorFields(std::int32_t c) {
  return "R" + std::to_string(c & 0xFF) + " G" + std::to_string((c >> 8) & 0xFF) + " B" +
         std::to_string((c >> 16) & 0xFF);
}

// The script's lines, each ended in CR LF.
class ScriptLines {
 public:
  void operator()(const std::string& text) { text_ += text + "\r\n"; }
  std::string& Text() { return text_; }

 private:
  std::string text_;
};

// Cuts the gridded rectangle back to the slice's own shape, using the outline file that Build
// wrote under the same base name.
std::string BlankLine(const std::string& grid, const std::string& base, const std::string& out) {
  return "SurferApp.GridBlank(InGrid:= " + Quoted(grid) + ",BlankFile:= " + Quoted(base + ".bln") +
         ",OutGrid:= " + Quoted(out) + ",OutFmt:=1)";
}

// The contour map's levels and colours, its background under `mapVariable`, and the
// colour scale beside the first map only.
void LevelLines(ScriptLines& line, const SliceExport& exp, const std::string& mapVariable, int k) {
  // The levels must be loaded first, because the lines below address them by item number. The
  // script must already have set ContourMap to the overlay concerned.
  line("ContourMap.Levels.LoadFile(" + Quoted(exp.Folder + "cont.lvl") + ")");
  // Script items count from 1 and the colour table from 0, so item i takes colour i - 1.
  for (int i = 1; i < exp.LevelColors.Length(); ++i) {
    const std::string item = "ContourMap.Levels.Item(" + std::to_string(i);
    line(item + ").Fill.ForeColor=" + SurferRgbText(exp.LevelColors[i - 1]));
    line(item + ").ShowLabel=false");
  }
  line("ContourMap.BlankFill.ForeColor=srfColorwhite");
  line("ContourMap.BlankFill.Pattern=\"None\"");
  line(mapVariable + ".BackgroundFill.ForeColor=" +
       SurferRgbText(exp.LevelColors.IsEmpty() ? 0 : exp.LevelColors[0]));
  line(mapVariable + ".BackgroundFill.Pattern=\"None\"");
  line("ContourMap.FillContours=true");
  if (k == 0) {
    line("ContourMap.ShowColorScale=true");
    line("ContourMap.ColorScale.Top=11");
    line("ContourMap.ColorScale.left=-ContourMap.ColorScale.width*2");
    line("ContourMap.ColorScale.FirstLabel=2");
  } else {
    line("ContourMap.ShowColorScale=false");
  }
}

// The head lines open the procedure; each script builder closes it with its own "End Sub".
void OpenScript(ScriptLines& line) {
  for (const std::string& text : SurferScriptHeadLines()) line(text);
  for (const std::string& text : SurferScriptShowLines()) line(text);
}

std::string SliceName(double depth) {
  return "Slice " + FormatValue(depth, 0, true);
}

}  // namespace

std::vector<double> DefaultSliceDepths(double from, double to, int count) {
  std::vector<double> depths;
  // The ends themselves are left out: 0 to 100 with a count of 4 gives 20, 40, 60 and 80. A count
  // of zero or less gives no depths.
  for (int i = 0; i < count; ++i) depths.push_back(from + (to - from) * (i + 1) / (count + 1));
  return depths;
}

std::vector<double> ParseSliceDepths(const std::vector<std::string>& cells, double from,
                                     double to) {
  std::vector<double> depths;
  for (const std::string& cell : cells) {
    const double v = StrToValue(cell, 0, 0, true);
    // Cells without a number and depths outside the range are dropped silently; both limits are
    // allowed, and order and duplicates stay as entered.
    if (v != NoValue && from <= v && v <= to) depths.push_back(v);
  }
  return depths;
}

void OrderSliceDepths(std::vector<double>& depths, SliceMode mode, bool stack) {
  // Reverses without sorting, so the result relies on the order given. The reversal applies to
  // depths below the surface in a stack, and to the other modes on a sheet.
  if ((mode == SliceMode::DepthBelowSurface) == stack) std::reverse(depths.begin(), depths.end());
}

double SliceValueFactor(const ViewerScene& scene, double chargeabilityScale) {
  return scene.ActiveParam == 0 ? 1.0 : chargeabilityScale;
}

SliceLevels SliceLevelFile(const ViewerScene& scene, TGradPalette& palette,
                           double chargeabilityScale) {
  // The same factor scales the values in SliceFiles, so levels and data stay in the same units.
  const double f = SliceValueFactor(scene, chargeabilityScale);
  const bool stepped = palette.Stepped && palette.AllowSteps;
  // A stepped palette of 5 colours needs 4 boundaries between them; a smooth one is imitated with
  // 100 levels.
  const int n = stepped ? std::max(0, palette.StepCount - 1) : 100;
  const int p = std::clamp(scene.ActiveParam, 0, 3);
  const double cmin = scene.ColorLimits[p].Min, cmax = scene.ColorLimits[p].Max;
  // Limits that are not both positive fall back to linear spacing even for a logarithmic
  // parameter.
  const bool isLog = scene.ParamIsLog[p] && cmin > 0 && cmax > 0;
  SliceLevels out;
  for (int k = 1; k <= n; ++k) {
    // The limits themselves are not levels. With n = 3, logarithmic limits 1 and 10000 give 10,
    // 100 and 1000; with n = 4, linear limits 0 and 10 give 2, 4, 6 and 8.
    const double t = static_cast<double>(k) / (n + 1);
    const double v = isLog ? std::exp(std::log(cmin) + t * (std::log(cmax) - std::log(cmin)))
                           : cmin + t * (cmax - cmin);
    out.Levels.Append(v * f);
  }
  // An extra lowest level, added after scaling, so that values below the first real boundary also
  // fall in a coloured band. Five colours thus have five levels.
  out.Levels = InsertDouble(out.Levels, 0, -100000.0);
  const int count = out.Levels.Length();
  out.Colors = palette.BuildColorTable(count - 1);
  out.Text = "LVL2\n'Level Flags LColor LStyle LWidth FFGColor FBGColor FPattern FMode\n";
  for (int i = 0; i < count; ++i) {
    // Contour lines are solid between the bands of a stepped palette and invisible among the 100
    // levels of a smooth one, where they would cover the colours.
    out.Text += FormatValue(out.Levels[i], 1, true) + (i == 0 ? " 1 " : " 0 ") +
                Quoted(ColorFields(0)) + " " + Quoted(stepped ? "Solid" : "Invisible") + " 0 " +
                Quoted(ColorFields(i < out.Colors.Length() ? out.Colors[i] : 0)) +
                " \"Black\" \"Solid\" 1 1 1\n";
  }
  return out;
}

SliceFileTexts SliceFiles(const ViewerScene& scene, double factor) {
  SliceFileTexts out;
  if (scene.Rows.empty()) return out;
  const fdata& slice = scene.Rows[0];
  // With 10 nodes, 1 to 6 are written. The cast to int comes before the subtraction, so a short
  // list gives a negative limit and no points instead of wrapping around.
  const int last = static_cast<int>(slice.Nodes.size()) - 4;  // three trailing, one leading
  for (int i = 1; i <= last; ++i) {
    const ViewerNode& p = slice.Nodes[i];
    double z = -p.NodeZ, v = p.NodeValue * factor;
    // Shifts the first point slightly so that a flat slice or a constant value does not give a
    // column of identical numbers. A depth of 50 becomes -50.05; zero needs its own case because
    // multiplying would leave it unchanged.
    if (i == 1) {
      z = p.NodeZ == 0.0 ? -0.001 : -p.NodeZ * 1.001;
      v += 0.00001;
    }
    const std::string xy = DefaultRealText(p.NodeX) + " " + DefaultRealText(p.NodeY) + " ";
    out.Elevation += xy + DefaultRealText(z) + "\n";
    out.Values += xy + DefaultRealText(v) + "\n";
  }
  std::vector<SliceTriangle> triangles;
  for (const auto& face : slice.Cells)
    if (face.size() == 3) triangles.push_back({face[0], face[1], face[2]});
  // The whole node list is passed, including the nodes left out above, because the triangle
  // indices refer to it. Cells that are not triangles take no part in the outline.
  const std::vector<PlanPoint> outline = SliceBoundary(slice.Nodes, triangles);
  // Header of a Surfer blanking file: the number of points, then 0, which blanks the area outside
  // the outline.
  out.Outline = std::to_string(outline.size()) + ", 0\n";
  for (const PlanPoint& q : outline)
    out.Outline += DefaultRealText(q.x) + " " + DefaultRealText(q.y) + "\n";
  return out;
}

std::string SliceBoxText(const ViewerScene& scene) {
  // Takes the elevation range of the sections, starting at row 1 because row 0 is the slice
  // itself, and skipping each row's node 0.
  double dmin = 1e30, dmax = -1e30;
  for (size_t r = 1; r < scene.Rows.size(); ++r)
    for (size_t i = 1; i < scene.Rows[r].Nodes.size(); ++i) {
      const double d = -scene.Rows[r].Nodes[i].NodeZ;
      dmin = std::min(dmin, d);
      dmax = std::max(dmax, d);
    }
  const SceneExtents& e = scene.Extents;
  auto point = [](double x, double y, double v) {
    return DefaultRealText(x) + " " + DefaultRealText(y) + " " + DefaultRealText(v) + "\n";
  };
  // Five points of a tilted plane, lowest along XMin and highest along XMax, so its grid spans the
  // full X, Y and elevation ranges. For elevations -80 to 0 the centre lies at -40.
  return point(e.XMin, e.YMin, dmin) + point(e.XMin, e.YMax, dmin) + point(e.XMax, e.YMin, dmax) +
         point(e.XMax, e.YMax, dmax) +
         point((e.XMin + e.XMax) / 2, (e.YMin + e.YMax) / 2, (dmin + dmax) / 2);
}

std::optional<std::string> SliceSheetScript(const SliceExport& exp) {
  if (!SurferQuotable(exp.Folder)) return std::nullopt;
  ScriptLines line;
  OpenScript(line);
  line("Dim map As Object");
  line("dim mm(" + std::to_string(exp.Depths.size()) + ") As Object");
  line("Dim ContourMap As Object");
  // k is the index of the last slice built, not of the depth. A depth whose Build fails adds no
  // map and leaves no gap in mm, and the next depth reuses its file number.
  int k = -1;
  for (double d : exp.Depths) {
    const std::string base = exp.Folder + "data" + std::to_string(k + 1);
    if (!exp.Build || !exp.Build(d, base)) continue;
    ++k;
    // This grid is scratch and overwritten by each slice; the blanked grid is numbered so that
    // every map has its own file.
    const std::string grid = exp.Folder + "tmp2.grd";
    const std::string blanked = exp.Folder + "tmp2" + std::to_string(k + 1) + ".grd";
    line(SurferGridDataLine(base + ".dat2", grid, 3, exp.Columns, exp.Rows));
    line(BlankLine(grid, base, blanked));
    line("Set map = Plot1.Shapes.AddContourMap(GridFileName:=" + Quoted(blanked) + ")");
    line("map.Name=" + Quoted(SliceName(d)));
    line("Map.Axes.Item(1).Title=\"X\"");
    line("Map.Axes.Item(3).Title=\"Y\"");
    line("Set ContourMap=map.OverLays.Item(1)");
    LevelLines(line, exp, "map", k);
    line("Set mm(" + std::to_string(k) + ")=map");
  }
  // At least two maps are needed before they can be aligned with each other.
  if (k >= 1) {
    const std::string K = std::to_string(k);
    for (const char* text : {"Dim xmin As Double", "Dim ymin As Double", "Dim xmax As Double",
                             "Dim ymax As Double", "xmin = 1000000000", "ymin = 1000000000",
                             "xmax = -1000000000", "ymax = -1000000000", "Dim i as Integer"})
      line(text);
    line("For i = 0 To " + K);
    for (const char* text :
         {"If xmin>mm(i).xMin Then xmin=mm(i).xMin", "If ymin>mm(i).yMin Then ymin=mm(i).yMin",
          "If xmax<mm(i).xMax Then xmax=mm(i).xMax", "If ymax<mm(i).yMax Then ymax=mm(i).yMax",
          "Next"})
      line(text);
    // A second loop, because the common limits are known only after the first has visited every
    // map.
    line("For i = 0 To " + K);
    line("mm(i).SetLimits(xmin,xmax,ymin,ymax)");
    line("Next");
    // Twice the map units per page unit halves the first map. This must come before the next loop,
    // which copies its scale and size to the others.
    line("mm(0).xMapPerPU=mm(0).xMapPerPU*2");
    line("mm(0).yMapPerPU=mm(0).yMapPerPU*2");
    line("For i = 1 To " + K);
    for (const char* text : {"mm(i).xMapPerPU=mm(0).xMapPerPU", "mm(i).yMapPerPU=mm(0).yMapPerPU",
                             "mm(i).width=mm(0).width", "mm(i).height=mm(0).height", "Next",
                             "mm(0).Left=0", "mm(0).top=11"})
      line(text);
    // Two columns: map 1 goes right of map 0, map 2 below map 0, map 3 right of map 2, and so on.
    // The loop must run upwards, since each new row reads the top of a map already placed.
    line("For i = 0 To " + K);
    line("Select Case i");
    const std::string right = "mm(i).Left=mm(0).Left+mm(0).width+mm(0).width/10";
    const std::string left = "mm(i).left=mm(0).left";
    const std::vector<std::pair<std::string, std::string>> cases{
        {right, "mm(i).top=mm(0).top"}, {"mm(i).top=mm(0).top-mm(0).height-mm(0).height/10", left},
        {right, "mm(i).top=mm(2).top"}, {"mm(i).top=mm(2).top-mm(2).height-mm(2).height/10", left},
        {right, "mm(i).top=mm(4).top"}, {"mm(i).top=mm(4).top-mm(2).height-mm(4).height/10 ", left},
        {right, "mm(i).top=mm(6).top"}};
    for (size_t c = 0; c < cases.size(); ++c) {
      line("Case " + std::to_string(c + 1));
      line(cases[c].first);
      line(cases[c].second);
    }
    line("End Select");
    line("Next");
  }
  line("End Sub");
  return line.Text();
}

std::optional<std::string> SliceStackScript(const SliceExport& exp) {
  if (!SurferQuotable(exp.Folder)) return std::nullopt;
  ScriptLines line;
  OpenScript(line);
  for (const char* text : {"Dim map1 As Object", "dim map  As Object", "dim surf  As Object",
                           "dim box  As Object", "dim surf1  As Object", "dim cmap1  As Object"})
    line(text);
  // Must match the test in ExportSlicesScript that writes box.dat, or the script would grid a file
  // that does not exist. It counts the depths asked for, not those built.
  const bool withBox = exp.Depths.size() > 1;
  const std::string boxGrid = exp.Folder + "box.grd";
  if (withBox) line(SurferGridDataLine(exp.Folder + "box.dat", boxGrid, 3, exp.Columns, exp.Rows));
  line("Dim mm(" + std::to_string(exp.Depths.size()) + ") As Object");
  int k = -1;
  for (double d : exp.Depths) {
    const std::string base = exp.Folder + "data" + std::to_string(k + 1);
    if (!exp.Build || !exp.Build(d, base)) continue;
    ++k;
    const std::string n = std::to_string(k + 1);
    const std::string elevation = exp.Folder + "tmp1" + n + ".grd";
    const std::string values = exp.Folder + "tmp2" + n + ".grd";
    // Each slice is gridded twice from the same points: .dat1 holds elevations and shapes the
    // surface, .dat2 holds values and colours the contour map laid over it.
    line(SurferGridDataLine(base + ".dat1", exp.Folder + "tmp1.grd", 3, exp.Columns, exp.Rows));
    line(BlankLine(exp.Folder + "tmp1.grd", base, elevation));
    line(SurferGridDataLine(base + ".dat2", exp.Folder + "tmp2.grd", 3, exp.Columns, exp.Rows));
    line(BlankLine(exp.Folder + "tmp2.grd", base, values));
    // Each slice gets its own copy of the box with its surface hidden, so all the overlays cover
    // the same ranges and can be matched in size.
    if (withBox) {
      line("Set box=Plot1.Shapes.AddSurface(" + Quoted(boxGrid) + ")");
      line("box.ColorModulation=2");
      line("set surf1=box.OverLays.Item(1)");
      line("surf1.visible=false");
    }
    line("set map=Plot1.Shapes.AddSurface(" + Quoted(elevation) + ")");
    for (const char* text :
         {"map.ColorModulation=2", "set surf=map.OverLays.Item(1)", "surf.lowerColor=srfColorwhite",
          "surf.ShowColorScale=false", "Map.Axes.Item(1).Title=\"X\"",
          "Map.Axes.Item(3).Title=\"Y\"", "Map.Axes.Item(5).Title=\"Z\""})
      line(text);
    line("set  map1=Plot1.Shapes.AddContourMap(" + Quoted(values) + ")");
    line("set ContourMap=map1.OverLays.Item(1)");
    LevelLines(line, exp, "map1", k);
    // OverlayMaps merges whatever is selected, so the surface, the contour map and the box are all
    // selected first. The result is deselected afterwards so that it does not join the next
    // slice's overlay.
    line("map.Selected= True");
    line("map1.Selected= True");
    if (withBox) line("box.Selected=true");
    line("set cmap1=Plot1.Selection.OverlayMaps");
    line("cmap1.Name=" + Quoted(SliceName(d)));
    line("cmap1.selected=false");
    line("set mm(" + std::to_string(k) + ")=cmap1");
  }
  if (k >= 1) {
    const std::string K = std::to_string(k);
    line("Dim i As Integer");
    // Gives every overlay the size and place of the first before the stacking.
    line("For i = 1 To " + K);
    for (const char* text :
         {"mm(i).xLength=mm(0).xLength", "mm(i).yLength=mm(0).yLength",
          "mm(i).zLength=mm(0).zLength", "mm(i).Left=mm(0).Left", "mm(i).top=mm(0).top",
          "mm(i).width=mm(0).width", "mm(i).height=mm(0).height", "Next"})
      line(text);
    // Dividing the map units per page unit by 4 stretches the vertical scale fourfold. All
    // overlays are selected again because stackmaps works on the selection.
    line("For i = 0 To " + K);
    for (const char* text : {"mm(i).zMapPerPU=mm(i).zMapPerPU/4", "mm(i).ViewProjection=2",
                             "mm(i).Selected = True", "Next", "Plot1.Selection.stackmaps"})
      line(text);
  }
  line("End Sub");
  return line.Text();
}

std::optional<std::string> ExportSlicesScript(ViewerScene& scene, SliceSettings& settings,
                                              TGradPalette& palette, double chargeabilityScale,
                                              const std::string& folder, int columns, int rows,
                                              const std::vector<double>& depths, bool stack,
                                              std::string& error) {
  error.clear();
  // Nothing to export is not a failure: the result is empty and so is `error`, which lets the
  // caller tell the two apart.
  if (scene.Rows.size() < 3 || depths.empty()) return {};
  if (!SurferQuotable(folder)) {
    error = "The folder of the contouring program's files cannot be named in its script: " + folder;
    return {};
  }
  auto write = [&error](const std::string& path, const std::string& text) {
    // After the first failure every later write is refused, so `error` keeps the original cause.
    if (!error.empty()) return false;
    std::string why;
    if (platform::WriteFileExclusive(path, text, &why)) return true;
    error = path + ": " + why;
    return false;
  };
  const SliceLevels levels = SliceLevelFile(scene, palette, chargeabilityScale);
  if (!write(folder + "cont.lvl", levels.Text)) return {};
  if (stack && depths.size() > 1 && !write(folder + "box.dat", SliceBoxText(scene))) return {};
  const double factor = SliceValueFactor(scene, chargeabilityScale);
  // Building slices works on row 0 itself, so its visibility is kept here and put back after the
  // script is composed. The row's contents and settings.DepthText stay at the last depth tried.
  const bool wasVisible = scene.Rows[0].Visible;
  SliceExport exp;
  exp.Folder = folder;
  exp.Columns = columns;
  exp.Rows = rows;
  exp.Depths = depths;
  exp.LevelColors = levels.Colors;
  exp.Build = [&](double depth, const std::string& base) {
    settings.DepthText = FormatValue(depth, 1, true);
    // A slice that cannot be built is only skipped, without an error, while a failed write stops
    // the slices after it as well.
    if (!error.empty() || !BuildSlice(scene, settings, 0)) return false;
    const SliceFileTexts files = SliceFiles(scene, factor);
    return write(base + ".dat1", files.Elevation) && write(base + ".dat2", files.Values) &&
           write(base + ".bln", files.Outline);
  };
  const std::optional<std::string> script = stack ? SliceStackScript(exp) : SliceSheetScript(exp);
  scene.Rows[0].Visible = wasVisible;
  // The script builders treat a failed Build as a skipped slice and still return text, so a write
  // error has to be caught here.
  if (!error.empty()) return {};
  return script;
}

}  // namespace qv
