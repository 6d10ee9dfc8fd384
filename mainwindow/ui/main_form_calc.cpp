// The parameter switch of the main window and the events of the calculation object.

#include <QAction>
#include <QCoreApplication>
#include <QProgressBar>
#include <QToolButton>
#include <algorithm>

#include "engine/res_forward_invers.h"
#include "mainwindow/parameter_switch.h"
#include "mainwindow/ui/electrode_label_menus.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/mt_menus.h"
#include "numeric/number_text.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"

namespace qv {

namespace {

constexpr const char* kResistivityUnit = "<font name=symbol>r<font name=arial size=-3>m";
constexpr const char* kPolarizabilityUnit = "<font name=symbol>h<font name=arial size=-3>m";
constexpr int kGaugeFull = 100;

}  // namespace

void TMainForm::SetResistivityMode() {
  if (view.ParamMode == 1) {
    TTModelSection2d& section = *TModelSection2d1;
    section.ColorBarTitle = kResistivityUnit;
    Apparentresistivity1->setText(
        QString::fromStdString(LocalText("IDS_9", "Apparent resistivity")));
    Resistivity1->setText(QString::fromStdString(LocalText("IDS_10", "Resistivity")));
    ParameterLowerLimit = 1e-6;
    ParameterUpperLimit = 1e9;
    section.Title.text = QString::fromStdString(LocalText("IDS_13", "Resistivity block-section"));
    section.ScaleMode = 1;
  }
  view.ParamMode = 0;
  IPForwardPending = true;
  SpeedButton3->setChecked(true);
  SpeedButton7->setChecked(false);
  resistivityModeAction_->setVisible(raw.HasIP);
  polarizabilityModeAction_->setVisible(raw.HasIP);
}

void TMainForm::SwitchParameter(int mode, bool redraw) {
  if (mode != 0 && mode != 1) return;
  SwitchParameterData(*this, *TModelSection2d1, editorValues_, mode);
  // The misfits the window shows are those of the new parameter.
  ForwardInvers->ApplySettings(EngineSettings(*this, *TModelSection2d1, CalcOptions()));
  ForwardInvers->data = data.Sources;
  if (!redraw) return;

  TTModelSection2d& section = *TModelSection2d1;
  const bool ip = mode == 1;
  section.ColorBarTitle = ip ? kPolarizabilityUnit : kResistivityUnit;
  Apparentresistivity1->setText(
      QString::fromStdString(ip ? LocalText("IDS_21", "Apparent polarizability")
                                : LocalText("IDS_9", "Apparent resistivity")));
  Resistivity1->setText(QString::fromStdString(ip ? LocalText("IDS_22", "Polarizability")
                                                  : LocalText("IDS_10", "Resistivity")));
  ParameterLowerLimit = ip ? 0.0 * display.IPUnitFactor : 1e-6;
  ParameterUpperLimit = ip ? 100.0 : 1e9;
  section.Title.text =
      QString::fromStdString(ip ? LocalText("IDS_25", "Polarizability block-section")
                                : LocalText("IDS_13", "Resistivity block-section"));
  if (ip && IPForwardPending) SpeedButton6Click();
  section.BuildColorLookup();
  IPForwardPending = false;
  display.PseudoSectionRebuild = {true, true};
  DrawData(true);
  DrawData(false);
  RefreshModelView();
}

void TMainForm::CalcStepDone() {
  if (!ForwardInvers || ForwardInvers->progressSteps == 0) return;
  // Messages are processed only when the gauge moves: that is where a second press of
  // "Inversion" reaches the running calculation.
  if (Progress.Advance(ForwardInvers->progressSteps)) {
    Gauge->setValue(Progress.Position);
    QCoreApplication::processEvents();
  }
}

void TMainForm::CalcFinished() {
  // The gauge shows how the run ended: full after a finished run, where it was after a
  // stopped one; the next run starts it from 0.
  if (!ForwardInvers->stopRequest) Gauge->setValue(kGaugeFull);
  Progress.Reset();
  ShowRms(flags.HasData ? ForwardInvers->lastRMS : NoValue, 0);
  // The misfit labels of the electrodes follow the new calculated data.
  if (view.ElectrodeLabelMode != 0) ElectrodeLabelMenus1->ApplyElectrodeLabels();
}

void TMainForm::ModelRefreshed() {
  QCoreApplication::processEvents();
  DrawData(false);
  if (display.ParameterType == 0 || display.ModelType == 1) RefreshModelView();
  ShowRms(ForwardInvers->lastRMS, 1);
  // An open "MT data" window follows a joint run with MT, as the TDEM and SRT plots do.
  if (MTMenus1 && ForwardInvers->Settings().MTJoint) MTMenus1->RedrawOpenWindow();
}

void TMainForm::ShowRms(double rms, int decimals) {
  // The panel shows the data misfit in both modes: the mean relative misfit of the data,
  // the figure to compare with their relative noise, which the status texts of every run
  // (in the program and in the engine) carry too. Without "Misfit in percents" an IP run
  // fits (and its RMS target measures) the difference of the chargeabilities: it stands
  // beside the misfit in its unit.
  std::string text;
  if (rms != NoValue && !ForwardInvers->MisfitInPercent()) {
    const double relative = ForwardInvers->RelativeRMS();
    const char* unit = display.IPUnitFactor == 10.0 ? " mV/V" : " %";
    text = "Misfit " + FormatValue(relative, std::max(decimals, 1), true) + " % (" +
           FormatValue(rms, std::max(decimals, 2), true) + unit + " apart)";
  } else {
    text = "Misfit " + FormatValue(rms, decimals, true);
    if (rms != NoValue) text += " %";
  }
  ShowStatus(6, text);
}

const ararofdoubleM& TMainForm::StoredSensitivity() const {
  // The calculation object keeps no cumulative sensitivities yet.
  return noSensitivity_;
}

}  // namespace qv
