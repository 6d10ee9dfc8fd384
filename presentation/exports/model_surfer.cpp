/*
 * Fills the input of the script generator from a contour view and turns it into script text, for
 * one section or for two sections stacked on one page. The single script passes the whole job to
 * SurferScriptText; the pair is assembled here from head lines, two map blocks and closing layout
 * lines, appended in that order to one string.
 */
#include "presentation/exports/model_surfer.h"

#include "sections/pseudo_section_data.h"
#include "sections/surfer_script.h"

namespace qv {

// For example, 41 cell columns give 5 * 40 = 200 grid columns.
int SurferModelColumns(int cellColumns) {
  return 5 * (cellColumns - 1);
}

// For example, 11 layers give 100 * 10 = 1000 grid rows.
int SurferModelRows(int layers) {
  return 100 * (layers - 1);
}

std::string SurferStringText(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\r' || c == '\n') continue;
    // One quote is added here and the character itself below, so a"b becomes a""b.
    if (c == '"') out += '"';
    out += c;
  }
  return out;
}

std::optional<std::string> ModelSurferScript(const PseudoSectionData& contour,
                                             const ModelSurferFiles& files, int columns, int rows,
                                             int zColumn, const std::string& caption) {
  SurferScriptInput in;
  in.Columns = columns;
  in.Rows = rows;
  in.ZColumn = zColumn;
  in.DataFile = files.Data;
  in.BlankingFile = files.Blanking;
  in.LevelFile = files.Levels;
  in.GridFile = files.Grid;
  in.IntervalColors = contour.IntervalColors;
  in.IsolineColors = contour.IsolineColors;
  in.LevelVisible = contour.LevelVisible;
  in.IsolinesVisible = contour.IsolinesVisible;
  in.MapName = SurferStringText(caption);
  in.LineEnd = "\r\n";
  return SurferScriptText(in);
}

std::optional<std::string> SectionPairSurferScript(const PseudoSectionData& first,
                                                   const PseudoSectionData& second,
                                                   const SectionPairSurferFiles& files,
                                                   int columns, int rows, int zColumn) {
  // The paths are checked before any text is assembled, because the results of the map blocks
  // appended below are not examined.
  for (const std::string* path : {&files.Data, &files.SecondData, &files.Levels,
                                  &files.SecondLevels, &files.Blanking, &files.Grid})
    if (!SurferQuotable(*path) || path->empty()) return std::nullopt;
  // Both sections share the grid size, outline and grid file; only the point table, levels and
  // colours differ.
  auto inputOf = [&](const PseudoSectionData& contour, const std::string& data,
                     const std::string& levels) {
    SurferScriptInput in;
    in.Columns = columns;
    in.Rows = rows;
    in.ZColumn = zColumn;
    in.DataFile = data;
    in.BlankingFile = files.Blanking;
    in.LevelFile = levels;
    in.GridFile = files.Grid;
    in.IntervalColors = contour.IntervalColors;
    in.IsolineColors = contour.IsolineColors;
    in.LevelVisible = contour.LevelVisible;
    in.IsolinesVisible = contour.IsolinesVisible;
    in.LineEnd = "\r\n";
    return in;
  };
  std::string s;
  auto line = [&s](const std::string& text) { s += text + "\r\n"; };
  for (const std::string& text : SurferScriptHeadLines()) line(text);
  for (const std::string& text : SurferScriptShowLines()) line(text);
  AppendSurferMapBlock(s, inputOf(first, files.Data, files.Levels), SurferMapNames{});
  // The second block needs its own object names, since both maps live in one script and the lines
  // below address them separately.
  AppendSurferMapBlock(s, inputOf(second, files.SecondData, files.SecondLevels),
                       SurferMapNames{"map2", "Map2", "ContourMap2", "Map3", "BLNMap1"});
  // Map2 and Map3 move by the same amount and so stay aligned. The colour scale takes its top from
  // Map2 only after that move; placed earlier, it would stay at the old height.
  for (const char* text :
       {"Map3.Top=Map3.Top-1.5*Map.Height", "Map2.Top=Map2.Top-1.5*Map.Height",
        "ContourMap2.ColorScale.Top=Map2.Top",
        "ContourMap2.ColorScale.Width=ContourMap2.ColorScale.Width/4",
        "ContourMap2.ColorScale.height=ContourMap2.ColorScale.height/4",
        "ContourMap.ColorScale.Top=Map.Top",
        "ContourMap.ColorScale.Width=ContourMap.ColorScale.Width/4",
        "ContourMap.ColorScale.height=ContourMap.ColorScale.height/4", "map.Visible=true",
        "Map1.Visible=true", "map2.Visible=true", "Map3.Visible=true", "End Sub"})
    line(text);
  return s;
}

}  // namespace qv
