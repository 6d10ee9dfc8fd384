/*
 * Turns the cursor position, cell and value already held by the section into display strings, so
 * those fields must be current before the update runs. The value text comes from the first source
 * that applies: water, layered model, then grid cell.
 */
#include <string>

#include "numeric/number_text.h"
#include "sections/model_section_data.h"
#include "sections/section_captions.h"

// The three status texts of a model section: where the cursor is, the value under it,
// and the edit mode.
namespace qv {

double LastCursorZ = 0.0;

namespace {

std::string Number(double value) {
  return FormatValue(value, 0, true);
}

}  // namespace

void ModelSectionData::UpdateStatusTexts(double axisOffset, double axisFactor,
                                         bool axisLogarithmic) {
  // A negative index leaves all three texts as they were, not blank.
  if (CursorColumn < 0 || CursorRow < 0) return;
  // A logarithmic axis drops the offset: with offset 100, depth 20 and factor 0.5, a linear axis
  // shows 60, a logarithmic one 10.
  const double shownDepth = ((axisLogarithmic ? 0.0 : axisOffset) + CursorZ) * axisFactor;
  const std::string position = "X:" + Number(CursorX) + " Z:" + Number(shownDepth);
  if (LayeredMode) {
    PositionText = position + " D:" + Number(CursorZ - SurfaceAt(CursorX));
  } else {
    PositionText = position + " cX:" + std::to_string(CursorColumn + 1) +
                   " cZ:" + std::to_string(CursorRow + 1);
    if (HasTopography) PositionText += " D:" + Number(CursorZ - SurfaceAt(CursorX));
  }

  const ModelSectionHost& host = TheHost();
  double water = 0.0;
  int layerIndex = -1;
  double layered = 0.0;
  // A failed water lookup falls through to the branches below, where a grid value then appears
  // without DisplayFactor, lock suffix or limits.
  if (host.WaterLevelShown() && host.WaterAt(CursorX, LastCursorZ, water)) {
    ValueText = FormatValue(water, 1, true);
  } else if (LayeredMode) {
    ValueText = LayerValueAt(CursorX, CursorZ, layerIndex, layered) ? FormatValue(layered, 1, true)
                                                                    : std::string();
  } else if (host.WaterLevelShown()) {
    ValueText = FormatValue(CursorCellValue, 1, true);
  } else {
    const int c = CursorColumn, r = CursorRow;
    ValueText = Number(CursorCellValue * DisplayFactor);
    if (c < Fixed.Length() && r < Fixed[c].Length() && Fixed[c][r])
      ValueText += ModelCaption(ModelText::FixSuffix);
    if (c < Bounds.Length() && r < Bounds[c].Length()) {
      const complex range = Bounds[c][r];
      // Equal limits, such as the pair 0 and 0, add no range.
      if (range.re < range.im)
        ValueText +=
            "[" + Number(range.re * DisplayFactor) + ", " + Number(range.im * DisplayFactor) + "]";
    }
  }
  if (!ReadOnly) ModeText = ModeName(EditMode);
}

}  // namespace qv
