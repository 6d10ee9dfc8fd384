// The active data channel, the model slots and the resistivity and polarizability modes
// of the main window.

#include <QAction>
#include <QComboBox>
#include <QSignalBlocker>
#include <QToolButton>

#include "engine/res_forward_invers.h"
#include "mainwindow/channels.h"
#include "mainwindow/model_slot_copies.h"
#include "mainwindow/script.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/polygon_mode_menus.h"
#include "numeric/number_text.h"
#include "platform/messages.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"

namespace qv {

void TMainForm::FillChannelCombo() {
  ChannelCombo combo;
  for (int i = 0; i < ComboBox1a->count(); ++i)
    combo.items.push_back(ComboBox1a->itemText(i).toStdString());
  combo.position = ComboBox1a->currentIndex();
  combo.visible = ChannelComboVisible();
  qv::FillChannelCombo(*this, combo);
  {
    const QSignalBlocker quiet(ComboBox1a);
    ComboBox1a->clear();
    for (const std::string& item : combo.items) ComboBox1a->addItem(QString::fromStdString(item));
    ComboBox1a->setCurrentIndex(combo.position);
  }
  SetChannelComboVisible(combo.visible);
  TimeLapseMenu->menuAction()->setVisible(combo.menuVisible);
}

void TMainForm::LoadChannel(int n, bool redraw) {
  if (!qv::LoadChannel(*this, *TModelSection2d1, n)) return;
  if (!redraw) return;
  display.PseudoSectionRebuild = {true, true};
  flags.ModelChanged = true;
  DrawData(true);
  DrawData(false);
  RefreshModelView();
}

void TMainForm::StoreChannel(int n) {
  qv::StoreChannel(*this, *TModelSection2d1, n);
}

void TMainForm::StoreModelSlot(int n) {
  qv::StoreModelSlot(ModelSlots, n, *TModelSection2d1, view.ParamMode);
}

void TMainForm::RestoreModelSlot(int n) {
  if (qv::RestoreModelSlot(ModelSlots, n, *TModelSection2d1, view.ParamMode, raw.TopoPoints))
    RefreshModelView();
}

void TMainForm::ClearModelSlots() {
  qv::ClearModelSlots(ModelSlots);
}

void TMainForm::TModelSection2d1AfterChangingParameter() {
  flags.ResistivityChanged = true;
}

void TMainForm::TModelSection2d1ChangingGrid() {
  flags.ResistivityChanged = true;
  ChangeGeom();
}

void TMainForm::ChangeGeom() {
  // A new or moved mesh is a new model for the calculation object.
  flags.ModelChanged = true;
}

// The steps both mode buttons share once ParamMode is the new mode.
void TMainForm::SwitchMode(int mode) {
  view.ParamMode = mode;
  PseudoSection2d1->UserLimits = false;  // the data charts' ranges follow the new values
  PseudoSection2d2->UserLimits = false;
  RestoreSectionScales();
  SwitchParameter(mode, true);
  FitChargeabilityScale();
  if (TPolygonModeMenus* polygons = PolygonModeMenus1) polygons->RecolorPolygonsFromScale();
  SpeedButton3->setChecked(mode == 0);
  SpeedButton7->setChecked(mode == 1);
  if (mode == 0 && !flags.HasData) Forwardproblem1->trigger();
  RefreshModelView();
  FillChannelCombo();
  const double rms = ForwardInvers->CalcRMS();
  ForwardInvers->lastRMS = rms;
  ShowRms(rms, 0);
  setEnabled(true);
}

void TMainForm::SpeedButton3Click() {
  if (!flags.HasModel || view.ParamMode == 0) {
    SpeedButton3->setChecked(view.ParamMode == 0);
    return;
  }
  setEnabled(false);
  StoreChannel(channels.ActiveChannel);
  // Each parameter keeps its own inversion settings.
  Saveinvtoscript(*this, scripts.ScriptState, 0, false, &scripts.ParamSettings[1]);
  StoreSectionScales();
  SwitchMode(0);
  LoadParameterSettings(0);
}

void TMainForm::SpeedButton7Click() {
  if (!flags.HasModel || view.ParamMode == 1) {
    SpeedButton7->setChecked(view.ParamMode == 1);
    return;
  }
  Saveinvtoscript(*this, scripts.ScriptState, 0, false, &scripts.ParamSettings[0]);
  StoreChannel(channels.ActiveChannel);
  StoreSectionScales();
  // The IP response is computed on the resistivity model it was edited to.
  if (flags.ResistivityChanged) Forwardproblem1->trigger();
  setEnabled(false);
  SwitchMode(1);
  // The first run of each parameter finds its own smoothing factor: the one a resistivity
  // run found (the automatic start writes it into "DampingFac") says nothing of the
  // chargeabilities' sensitivities, and an IP run that started from it stayed above the
  // noise for all its iterations.
  const bool ownSettings = !scripts.ParamSettings[1].IsEmpty();
  LoadParameterSettings(1);
  if (!ownSettings) setup.CheckBox4 = true;
}

void TMainForm::MarkChargeabilityModelChanged() {
  if (!raw.HasIP) return;
  chargeabilityScaleFitPending_ = true;
  if (view.ParamMode == 1) {
    FitChargeabilityScale();
    RefreshModelView();
  }
}

void TMainForm::FitChargeabilityScale() {
  if (!chargeabilityScaleFitPending_ || view.ParamMode != 1) return;
  chargeabilityScaleFitPending_ = false;
  TTModelSection2d& model = *TModelSection2d1;
  if (!model.WidenLinearScaleToValues()) return;
  startModel.ChargeabilityScaleMin = model.ScaleMin;
  startModel.ChargeabilityScaleMax = model.ScaleMax;
  // The contour view and the stored scales follow the block section's.
  StoreSectionScales();
}

bool TMainForm::ExplainStartResistivityOfIPInversion() {
  if (view.ParamMode != 1 || PolygonChartVisible || startResistivityExplained_) return false;
  const TTModelSection2d& model = *TModelSection2d1;
  const ararofdoubleM& rho = model.OtherValues;
  if (rho.IsEmpty() || rho[0].IsEmpty()) return false;
  const double first = rho[0][0];
  for (const arofdoubleM& column : rho)
    for (const double v : column)
      if (v != first) return false;
  startResistivityExplained_ = true;
  platform::ShowMessage(
      "The IP inversion works on the resistivity model, which is still the start "
      "model (" +
          FormatValue(first, 0, true) +
          " ohm m everywhere): invert the resistivity first (\"Resistivity\", "
          "then \"Inversion\") for an IP model of the real ground.",
      platform::MessageKind::Information);
  return true;
}

void TMainForm::LoadParameterSettings(int parameter) {
  HeadlessScriptHost noCommands;
  Loadinvfromscript(*this, noCommands, scripts.ScriptState, &scripts.ParamSettings[parameter],
                    false);
}

}  // namespace qv
