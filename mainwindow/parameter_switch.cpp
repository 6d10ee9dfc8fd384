/*
 * Changes the active parameter by exchanging working values with their stored twins, first in the
 * model section and then in every reading. The scalar start and editor values are kept in two
 * slots indexed by mode instead, so they are saved and loaded rather than swapped.
 */
#include "mainwindow/parameter_switch.h"

#include <utility>

#include "numeric/grid_shape.h"
#include "sections/model_section_data.h"
#include "state/main_state.h"

namespace qv {

namespace {

// When the index lies outside either array, both stay as they are.
void SwapAt(arofdoubleM& a, arofdoubleM& b, int i) {
  if (i < a.Length() && i < b.Length()) std::swap(a[i], b[i]);
}

}  // namespace

void SwitchParameterData(MainState& state, ModelSectionData& section,
                         std::array<double, 2>& editorValues, int mode) {
  if (mode != 0 && mode != 1) return;
  double* start[2] = {&state.startModel.StartResistivity, &state.startModel.StartChargeability};
  // The old mode is derived from the new one, not from the state, so a call with the mode already
  // active would still swap everything.
  const int old = 1 - mode;
  *start[old] = section.HalfspaceValue;
  editorValues[old] = section.CursorValue;

  state.view.ParamMode = mode;
  std::swap(state.inversion.es, state.inversion.esOther);
  // The model: working and stored grids and cell limits change places.
  if (!section.ValueLayers.IsEmpty() && SameShape(section.ValueLayers[0], section.OtherValues))
    std::swap(section.ValueLayers[0], section.OtherValues);
  if (SameShape(section.Bounds, section.OtherBounds))
    std::swap(section.Bounds, section.OtherBounds);
  section.HalfspaceValue = *start[mode];
  section.CursorValue = editorValues[mode];
  if (section.ScaleMin <= 0.0 && section.ScaleMode == 1) section.ScaleMode = 2;

  // The data: every reading's working and stored values change places.
  for (source& s : state.data.Sources) {
    for (int r = 0; r < s.receivers.Length(); ++r) {
      SwapAt(s.resObs, s.resObsAlt, r);
      SwapAt(s.appObs, s.appObsAlt, r);
      SwapAt(s.dvCalc, s.dvCalcAlt, r);
      SwapAt(s.appCalc, s.appCalcAlt, r);
      grpar& g = s.receivers[r];
      std::swap(g.activeRes, g.activeIP);
      // The twin of a weight lives in the receiver record, not in a parallel array.
      if (r < s.weight.Length()) std::swap(s.weight[r], g.ipWeight);
    }
  }
}

}  // namespace qv
