// The full-waveform window from the main window: its host (the preparation on the
// resistivity engine, the decay display, the start/stop in the program or in
// quarvelintd64), the menu items "Full waveform inversion " and "Digital filter", and the
// decay display's highlight on the window's data panes.

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
#include <memory>

#include "dataprep/ui/decay_form.h"
#include "engine/res_forward_invers.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/main_form_hosts.h"
#include "mainwindow/ui/td_engine_run.h"
#include "mainwindow/ui/td_form_link.h"
#include "mainwindow/ui/window_registry.h"
#include "platform/messages.h"
#include "presentation/cutting_polygon.h"
#include "sections/ui/model_section.h"
#include "tdip/td_handover.h"
#include "tdip/ui/td_form.h"

namespace qv {

namespace {

TTDform* TDWindow() {
  return qobject_cast<TTDform*>(ProgramWindow("TTDform"));
}

bool WholeModelRun(const TMainForm& form) {
  const std::int32_t style = form.inversion.InversionStyle;
  return form.inversionMenus.Wholemodelinv1 && (style == 0 || style == 1 || style == 4);
}

class MainFormTDHost : public TDFormHost {
 public:
  explicit MainFormTDHost(TMainForm& form) : form_(form) {}
  TMainForm& Form() const { return form_; }

  MainState& State() override { return form_; }
  TTModelSection2d& ModelSection() override { return *form_.TModelSection2d1; }

  // The window's model section: its values, and its other grid, by the parameter shown.
  TDStartModelSource StartModelSource(bool modeling, double chargeScale) override {
    return SectionStartModel(form_, *form_.TModelSection2d1, modeling, chargeScale);
  }

  bool PrepareTD(bool full, ResForwardInversTD& td, TDModelGrids& grids) override {
    if (!form_.ForwardInvers) return false;
    if (full) {
      // The resistivity engine lays mesh, wavenumbers and cell map without an iteration.
      form_.PrepareOnly = form_.QuietRun = true;
      form_.ForwardInvers->taskPrepared = false;
      form_.RunInversion(true);
      form_.PrepareOnly = form_.QuietRun = false;
      // A refused preparation has said why.
      if (!form_.ForwardInvers->taskPrepared) return false;
    }
    TDPreparationInput input;
    const arofchannelM& channels = form_.raw.ChannelList;
    input.FrequencyDomain = !channels.IsEmpty() && channels[0].Kind > 3;
    for (const timelapsrec& c : channels) input.ChannelTimes.Append(c.Time);
    input.MainSources = &form_.data.Sources;
    if (TTDform* window = TDWindow())
      input.StartModel = StartModelSource(window->CheckBox4->isChecked(), window->ChargeScale);
    input.ShowsPolarizability = form_.view.ParamMode == 1;
    input.MainBackground = form_.TModelSection2d1->HalfspaceValue;
    input.WholeModel = WholeModelRun(form_);
    input.InversionStyle = form_.inversion.InversionStyle;
    input.InvertWater = form_.water.InvertWater;
    std::string message;
    if (!PrepareTDCalculation(full, *form_.ForwardInvers, td, grids, input, &message)) {
      if (!message.empty()) platform::ShowMessage(message);
      return false;
    }
    // The smoothing schedule of the inversion menus, for the run in the program as for
    // the engine's task: searched ("Line search") or falling by "Factor".
    TDEngineSettings engine = td.EngineSettings();
    engine.OptimiseSmoothing = form_.inversionMenus.optimdf;
    engine.facdec = form_.inversionMenus.facdec;
    td.ApplyEngineSettings(engine);
    return td.BuildTDTimeFilter();
  }

  arofcomplexM CuttingPolygon() override {
    return GetCuttingPolygonTD(form_, *form_.TModelSection2d1, form_.Hosts());
  }

  CuttingHost* Cutting() override { return &form_.Hosts(); }

  void ShowDecay(int record, int receiver) override {
    form_.Drawdecay(record, receiver, true, true);
    if (QWidget* decay = ProgramWindow("Tdecfrm")) decay->show();
  }
  void HideDecayWindow() override {
    if (QWidget* decay = ProgramWindow("Tdecfrm")) decay->hide();
  }
  void RefreshModelView() override { form_.RefreshModelView(); }

  void StartStop(ResForwardInversTD& td, TDModelGrids& grids,
                 const TDStartStopCalls& calls) override {
    TDEngineRun::Button b;
    b.InversionStyle = &form_.inversion.InversionStyle;
    b.PolygonChartVisible = form_.PolygonChartVisible;
    b.Use64Bit = form_.N64bitversion1 && form_.N64bitversion1->isChecked();
    b.readGrid = calls.readGrid;
    b.prepare = calls.prepare;
    b.invertInProcess = calls.invertInProcess;
    b.message = calls.message;
    b.stopImage = calls.stopImage;
    b.run64 = [&]() {
      TDEngineRun::Hooks hooks;
      hooks.gauge = calls.gauge;
      hooks.status = calls.status;
      hooks.modelUpdated = calls.modelUpdated;
      return run_.Run(td, TaskSettings(td), form_.data.Sources, grids, EnginePath(), hooks);
    };
    TDEngineRun::Press(td, b);
  }

 private:
  // quarvelintd64 beside the resistivity engine (or the program).
  std::string EnginePath() const {
    const QString folder = form_.EnginePath.empty()
                               ? QCoreApplication::applicationDirPath()
                               : QFileInfo(QString::fromStdString(form_.EnginePath)).absolutePath();
    return (folder + "/" + kTDEngineName).toStdString();
  }

  TDTaskSettings TaskSettings(const ResForwardInversTD& td) const {
    TDTaskSettings s;
    s.LimitBasedInversion = form_.inversionMenus.Limbasedinv1;
    s.WholeModel = WholeModelRun(form_);
    s.PushingFactor = td.EngineSettings().PushingFactor;
    s.CrossGradientIP = td.EngineSettings().CrossGradientIP;
    s.HasYCoordinates = form_.raw.HasYCoordinates;
    s.InvertAmplitudes = td.WindowSettings().InvertAmplitudes;
    s.DPParameterMode = td.WindowSettings().DPParameterMode;
    for (const timelapsrec& c : form_.raw.ChannelList)
      s.Channels.Append(TDTaskSettings::Channel{c.Kind, c.Aux1, c.Aux2, c.Time});
    s.InvertWater = form_.water.InvertWater;
    s.DampingLineSearch = form_.inversionMenus.optimdf;
    s.FullOptimization = form_.inversionMenus.Fulloptimization1;
    s.facdec = form_.inversionMenus.facdec;
    s.es = form_.inversion.es;
    s.WavenumberCount = td.WavenumberCount;
    s.DampingFac = form_.inversion.DampingFac;
    // The padding of the mesh the window laid (the resistivity engine's): the engine maps
    // its mesh columns to the model's columns by it, and crops a whole model by both.
    s.SidePadding = form_.ForwardInvers ? form_.ForwardInvers->padColumns : 0;
    s.BottomPadding = form_.ForwardInvers ? form_.ForwardInvers->padRows : 0;
    return s;
  }

  TMainForm& form_;
  TDEngineRun run_;
};

// The host of the one main window the program has (tests make several in turn).
MainFormTDHost& HostFor(TMainForm& form) {
  static std::unique_ptr<MainFormTDHost> host;
  if (!host || &host->Form() != &form) host = std::make_unique<MainFormTDHost>(form);
  return *host;
}

}  // namespace

void RegisterTDWindows() {
  RegisterWindowFactory("TTDform", [] { return new TTDform; });
}

namespace {

// The window with its host, its modal windows shown the main window's way; nullptr
// (and a placeholder shown in its place) when the program runs without it.
TTDform* BoundWindow(TMainForm& form) {
  TTDform* window = TDWindow();
  if (!window) {
    if (QWidget* placeholder = ProgramWindow("TTDform"); placeholder && TMainForm::ShowModalWindow)
      TMainForm::ShowModalWindow(*placeholder);
    return nullptr;
  }
  window->SetHost(&HostFor(form));
  window->ShowModal = [](QDialog& dialog) {
    if (!TMainForm::ShowModalWindow) return dialog.exec();
    TMainForm::ShowModalWindow(dialog);
    return dialog.result();
  };
  return window;
}

}  // namespace

void OpenTDWindow(TMainForm& form) {
  if (TTDform* window = BoundWindow(form)) window->Open();
}

void ShowTDTimeFilter(TMainForm& form) {
  TTDform* window = BoundWindow(form);
  if (!window) return;
  window->TimeFilterTimes = arofdoubleM();
  for (const timelapsrec& c : form.raw.ChannelList) window->TimeFilterTimes.Append(c.Time);
  window->ShowTimeFilterSettings();
}

void DrawTDPointOnWindow(int record, int receiver) {
  if (TTDform* window = TDWindow()) window->DrawTDPoint(record, receiver);
}

bool TDWindowShown() {
  const TTDform* window = TDWindow();
  return window && window->isVisible();
}

void SetTDPulseTime(double seconds) {
  if (TTDform* window = TDWindow(); window && window->TDInvers)
    window->TDInvers->PulseTime = seconds;
}

}  // namespace qv
