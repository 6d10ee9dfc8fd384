// The layered model's forward runs and cell sensitivities on the main window's engine.

#include "mainwindow/ui/layered_engine_host.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <algorithm>

#include "engine/res_forward_invers.h"
#include "mainwindow/calc_handover.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/window_registry.h"
#include "methods/ui/mt_window.h"
#include "methods/ui/srt_plot_window.h"
#include "methods/ui/tdem_plot_window.h"
#include "numeric/array_helpers.h"
#include "sections/ui/model_section.h"

namespace qv {

// Moves the window and the layered model's context to a parameter mode together. The context takes
// the mode read back from the window, not the argument, so the two agree whatever the window ends
// up with. If the window is already in that mode, nothing is touched, the context included.
void LayeredEngineHost::SwitchParameter(int mode) {
  if (form_.view.ParamMode == mode) return;
  form_.SwitchParameter(mode, false);
  if (Model) Model->Context.ParamMode = form_.view.ParamMode;
}

bool LayeredEngineHost::RunForward() {
  return RunForwardCalculation(form_, *form_.TModelSection2d1, form_.CalcOptions(),
                               *form_.ForwardInvers);
}

// Lends the section the caller's grids, runs the forward calculation and the cell sensitivities on
// them, then puts the section back and copies the result out. Cells and Values share one index.
// After a false return, out must not be used: it may be empty or hold only the first parameters.
bool LayeredEngineHost::CalcCellSensitivities(int kind, const ararofdoubleM& modelGrid,
                                              const ararofdoubleM& resGrid, bool /*first*/,
                                              CellSensitivitySet& out) {
  out = {};
  TTModelSection2d& section = *form_.TModelSection2d1;
  if (section.ValueLayers.IsEmpty()) return false;
  const int keptMode = form_.view.ParamMode;
  SwitchParameter(kind);
  // The copies are taken after the switch to the requested mode and go back before the switch to
  // the former one, so each grid is restored under the mode it was read in.
  const ararofdoubleM keptActive = CopyDoubleMatrix(section.ValueLayers[0]);
  const ararofdoubleM keptOther = CopyDoubleMatrix(section.OtherValues);
  section.ValueLayers[0] = CopyDoubleMatrix(modelGrid);
  // Only kind 1 replaces the second grid; for other kinds resGrid is ignored and the section's own
  // OtherValues take part in the run.
  if (kind == 1) section.OtherValues = CopyDoubleMatrix(resGrid);
  ResForwardInvers& calc = *form_.ForwardInvers;
  // A forward run may build the mesh anew (a water level always does), so the cells are
  // assigned to the run's own mesh every time.
  bool ok = RunForwardCalculation(form_, section, form_.CalcOptions(), calc) &&
            calc.CalcLayeredForwardSens(true);
  // Restoring comes before the test of the result, so a failed run also leaves the section and the
  // mode as they were.
  section.ValueLayers[0] = keptActive;
  section.OtherValues = keptOther;
  SwitchParameter(keptMode);
  if (!ok) return false;
  const int count = calc.cellMap.parameterCells.Length();
  if (calc.JacobianColumns.Length() < count) return false;
  const int n = calc.receiverTotal;
  out.Cells.reserve(count);
  out.Values.reserve(count);
  // Each parameter is represented by the first cell of its list, and its Jacobian column is
  // narrowed to float, one entry per receiver. With 3 parameters and 40 receivers, out gets 3
  // cells and 3 columns of 40 values.
  for (int p = 0; p < count; ++p) {
    if (calc.cellMap.parameterCells[p].IsEmpty()) return false;
    out.Cells.push_back(calc.cellMap.parameterCells[p][0]);
    std::vector<float> column(n);
    for (int d = 0; d < n; ++d)
      column[d] = static_cast<float>(calc.JacobianColumns[p]->GetValue(d));
    out.Values.push_back(std::move(column));
  }
  return true;
}

arofboolM LayeredEngineHost::InversionMembership() {
  return form_.GetArrayofHidden();
}

// An empty result means that no channel is to be left out. It comes back when the tick is off or
// the window is absent or hidden. Of three channels with only the second active, the result is
// false, true, false.
std::vector<bool> LayeredEngineHost::TEMChannelsShown() {
  std::vector<bool> shown;
  auto* window = qobject_cast<Ttdfrm*>(ProgramWindow("Ttdfrm"));
  if (!form_.kept.menus.Invertvisible1 || !window || !window->isVisible()) return shown;
  for (int k = 0; k < form_.methods.tdem.Data.TEMProfile.ChannelList.Length(); ++k)
    shown.push_back(window->ChannelActive(k));
  // A window that shows no channel (nothing drawn yet) hides none.
  if (std::find(shown.begin(), shown.end(), true) == shown.end()) shown.clear();
  return shown;
}

// Lets a second press of "Inversion" be handled during a run: RunCalculation then sets
// stopRequest, which StopRequested reads. Other handlers can run inside this call too, so commands
// that start a calculation must test Busy() first.
void LayeredEngineHost::ProcessMessages() {
  QCoreApplication::processEvents();
}

bool LayeredEngineHost::StopRequested() {
  return form_.ForwardInvers->stopRequest;
}

void LayeredEngineHost::ClearStopRequest() {
  form_.ForwardInvers->stopRequest = false;
}

void LayeredEngineHost::SetBusy(bool busy) {
  busy_ = busy;
  form_.CalcRunning = busy;
  form_.SetInversionImage(busy ? 1 : 0);
  form_.SetCalcCommandsEnabled(!busy);
}

// Values outside the range are clamped, so 120 shows as 100 and -5 as 0.
void LayeredEngineHost::SetGauge(int percent) {
  if (form_.Gauge) form_.Gauge->setValue(std::clamp(percent, 0, 100));
}

// For panel 6 the passed text is ignored and the RMS is computed afresh from the engine.
void LayeredEngineHost::SetStatusText(int panel, const std::string& text) {
  // The RMS panel keeps the window's own label and number format.
  if (panel == 6)
    form_.ShowRms(CalcRMS(), 1);
  else
    form_.ShowStatus(panel, text);
}

double LayeredEngineHost::CalcRMS() {
  return form_.ForwardInvers->CalcRMS();
}

void LayeredEngineHost::ShowLayeredModel(bool refraction) {
  TTModelSection2d& section = *form_.TModelSection2d1;
  section.RepaintImage();
  section.update();
  form_.flags.HasModel = true;
  form_.DrawData(false);
  RedrawMethodWindows(refraction);
}

// Redraws only windows that exist and are visible. The refraction flag governs the traveltime plot
// alone.
void LayeredEngineHost::RedrawMethodWindows(bool refraction) {
  // The traveltimes of the layers, where the "SRT plot" shows them.
  if (refraction)
    if (auto* seismic = form_.findChild<Tseisfrm*>(); seismic && seismic->isVisible())
      seismic->DrawSRTData();
  // The soundings' responses where their windows show them.
  if (auto* tdem = qobject_cast<Ttdfrm*>(ProgramWindow("Ttdfrm")); tdem && tdem->isVisible())
    tdem->DrawTDEMData(form_.methods.tdem.Data, true);
  if (auto* mt = qobject_cast<Tmtfrm*>(ProgramWindow("Tmtfrm")); mt && mt->isVisible()) {
    mt->DrawMTSection(*mt->PseudoSection2d1, true, mt->GetMTDisplayMode());
    mt->DrawMTSection(*mt->PseudoSection2d2, false, mt->GetMTDisplayMode());
  }
}

void LayeredEngineHost::SaveHistoryState() {
  form_.TModelSection2d1->SaveHistoryState();
}

// Gathers the data present and the methods ticked for inversion. RunCalculation takes this once,
// before the run starts.
LayeredMethodInputs LayeredInputsOf(const TMainForm& form) {
  LayeredMethodInputs in;
  in.ParamMode = form.view.ParamMode;
  in.InvertRhoIP = form.kept.display.ticks.Invertrhoeta1;
  in.HasIP = form.raw.HasIP;
  in.HasSRT = form.flags.HasSRT;
  in.InvertSRTdata = form.methods.refraction.InvertSRTdata1;
  // The flag alone is not enough: a TDEM profile without stations counts as no data.
  in.HasTDEM = form.flags.HasTDEM && !form.methods.tdem.Data.TEMProfile.TEMStations.IsEmpty();
  in.InvertTDEMdata = form.methods.tdem.InvertTDEMdata1;
  const survey& gm = form.methods.gravityMagnetic;
  in.GravitySurvey = gm.GravitySurvey;
  in.InvertGravity = gm.Invertgravity1;
  in.MagneticSurvey = gm.MagneticSurvey;
  in.InvertMagnetic = gm.Invertmagnetic1;
  in.HasMTStations = !form.methods.mt.Stations.IsEmpty();
  in.InvertMTdata = form.methods.mt.IvertMTdata1;
  return in;
}

// PrepareCalculation fetches these anew for each calculation, so a setting changed in the window
// reaches the engine at the next start.
LayeredInversionOptions LayeredOptionsOf(const TMainForm& form) {
  LayeredInversionOptions o;
  o.InvertBoundaries = form.methods.refraction.Invertgeometry1;
  o.LimBasedInv = form.inversionMenus.Limbasedinv1;
  o.IterNumb = form.inversion.IterNumb;
  o.StartModelAsApriori = form.inversion.StartModelAsApriori;
  o.RobustWeights = form.inversion.robustweights;
  o.OptimDF = form.inversionMenus.optimdf;
  o.FacDec = form.inversionMenus.facdec;
  o.InversionStyle = form.inversion.InversionStyle;
  o.DampingFac = form.inversion.DampingFac;
  o.SRTWeight = form.joint.WeightSRT;
  o.TDEMWeight = form.joint.WeightTDEM;
  o.GravityWeight = form.joint.WeightGravity;
  o.MagneticWeight = form.joint.WeightMagnetic;
  return o;
}

}  // namespace qv
