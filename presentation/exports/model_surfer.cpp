#include "presentation/exports/model_surfer.h"

#include "sections/pseudo_section_data.h"
#include "sections/surfer_script.h"

namespace qv {

int SurferModelColumns(int cellColumns) {
  return 5 * (cellColumns - 1);
}

int SurferModelRows(int layers) {
  return 100 * (layers - 1);
}

std::string SurferStringText(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\r' || c == '\n') continue;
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

}  // namespace qv
