// The calculation commands of the main window and the events of the calculation
// object.

#include <QCoreApplication>
#include <utility>

#include "engine/res_forward_invers.h"
#include "mainwindow/ui/main_form.h"
#include "numeric/number_text.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"

namespace qv {

namespace {

template <class Grid>
bool SameShape(const Grid& a, const Grid& b) {
  if (a.Length() != b.Length() || a.IsEmpty()) return false;
  for (int c = 0; c < a.Length(); ++c)
    if (a[c].Length() != b[c].Length()) return false;
  return true;
}

void SwapAt(arofdoubleM& a, arofdoubleM& b, int i) {
  if (i < a.Length() && i < b.Length()) std::swap(a[i], b[i]);
}

}  // namespace

void TMainForm::SpeedButton6Click() {
  // "Forward problem": the run itself belongs to the calculation control, which hands
  // the model to ForwardInvers; the shell routes the command (button, menu, Space) here.
}

void TMainForm::SwitchParameter(int mode, bool redraw) {
  if (mode != 0 && mode != 1) return;
  ModelSectionData& section = *TModelSection2d1;
  double* start[2] = {&startModel.StartResistivity, &startModel.StartChargeability};
  const int old = 1 - mode;
  *start[old] = section.HalfspaceValue;
  editorValues_[old] = section.CursorValue;

  view.ParamMode = mode;
  std::swap(inversion.es, inversion.esOther);
  // The model: working and stored grids and cell limits change places.
  if (!section.ValueLayers.IsEmpty() && SameShape(section.ValueLayers[0], section.OtherValues))
    std::swap(section.ValueLayers[0], section.OtherValues);
  if (SameShape(section.Bounds, section.OtherBounds))
    std::swap(section.Bounds, section.OtherBounds);
  section.HalfspaceValue = *start[mode];
  section.CursorValue = editorValues_[mode];
  if (section.ScaleMin <= 0.0 && section.ScaleMode == 1) section.ScaleMode = 2;

  // The data: every reading's working and stored values change places.
  for (source& s : data.Sources) {
    for (int r = 0; r < s.receivers.Length(); ++r) {
      SwapAt(s.resObs, s.resObsAlt, r);
      SwapAt(s.appObs, s.appObsAlt, r);
      SwapAt(s.dvCalc, s.dvCalcAlt, r);
      SwapAt(s.appCalc, s.appCalcAlt, r);
      grpar& g = s.receivers[r];
      std::swap(g.activeRes, g.activeIP);
      if (r < s.weight.Length()) std::swap(s.weight[r], g.ipWeight);
    }
  }
  if (!redraw) return;
  ParameterLowerLimit = mode == 1 ? 0.0 : 1e-6;
  ParameterUpperLimit = mode == 1 ? 100.0 : 1e9;
  TModelSection2d1->Title.text =
      QString::fromStdString(mode == 1 ? LocalText("IDS_25", "Polarizability block-section")
                                       : LocalText("IDS_13", "Resistivity block-section"));
  display.PseudoSectionRebuild = {true, true};
  DrawData(true);
  DrawData(false);
  RefreshModelView();
}

void TMainForm::CalcStepDone() {
  QCoreApplication::processEvents();
}

void TMainForm::CalcFinished() {
  ShowStatus(6, flags.HasData ? FormatValue(ForwardInvers->lastRMS, 0, true) : "*");
}

void TMainForm::ModelRefreshed() {
  QCoreApplication::processEvents();
  DrawData(false);
  RefreshModelView();
  ShowStatus(6, FormatValue(ForwardInvers->lastRMS, 1, true));
}

const ararofdoubleM& TMainForm::StoredSensitivity() const {
  // The calculation object keeps no cumulative sensitivities yet.
  return noSensitivity_;
}

}  // namespace qv
