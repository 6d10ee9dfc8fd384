/*
 * Turns a model section's two parameter grids into a start model, and carries out a start/stop
 * press inside the program, where the object's Inverting flag decides between starting a run and
 * stopping one.
 */
#include "tdip/ui/td_form_host.h"

#include "numeric/array_helpers.h"
#include "sections/ui/model_section.h"
#include "state/main_state.h"

namespace qv {

namespace {

// The cell values the section shows, [column][row].
ararofdoubleM ShownCells(const ModelSectionData& model) {
  const int columns = model.LastColumn + 1, rows = model.LastRow + 1;
  ararofdoubleM cells(std::max(columns, 0));
  for (int c = 0; c < columns; ++c) {
    cells[c] = arofdoubleM(std::max(rows, 0));
    for (int r = 0; r < rows; ++r) cells[c][r] = model.CellValue(c, r);
  }
  return cells;
}

}  // namespace

TDStartModelSource SectionStartModel(const MainState& state, const TTModelSection2d& section,
                                     bool modeling, double chargeScale) {
  TDStartModelSource s;
  const ararofdoubleM shown = ShownCells(section);
  const ararofdoubleM other = CopyDoubleMatrix(section.OtherValues);
  const bool ip = state.view.ParamMode == 1;
  // In ParamMode 1 the section shows polarizability, so the shown and the other grid swap roles.
  s.Resistivity = ip ? other : shown;
  s.Polarizability = ip ? shown : other;
  // Without a second parameter the polarizability grid is an empty model.
  if (s.Polarizability.Length() != s.Resistivity.Length()) {
    s.Polarizability = CopyDoubleMatrix(s.Resistivity);
    for (arofdoubleM& column : s.Polarizability)
      for (double& v : column) v = 0.0;
  }
  s.Modeling = modeling;
  s.ChargeScale = chargeScale;
  return s;
}

void StartStopInProcess(ResForwardInversTD& td, const TDStartStopCalls& calls) {
  // A press during a run just raises the flag; the first call is still running and restores the
  // picture itself.
  if (td.Inverting) {
    td.StopRequest = true;
    return;
  }
  if (calls.stopImage) calls.stopImage(true);
  if (calls.readGrid) calls.readGrid();
  // A missing prepare counts as passed, and a refusal skips the inversion but still brings the
  // start picture back.
  if ((!calls.prepare || calls.prepare()) && calls.invertInProcess) calls.invertInProcess();
  if (calls.stopImage) calls.stopImage(false);
}

}  // namespace qv
