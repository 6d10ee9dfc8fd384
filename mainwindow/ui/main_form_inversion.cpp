// The "Inversion" button of the main window: a run in process, in the console engine or
// in the outside profiling program, and the stop request of a second press.

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QProgressBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "dataio/readers/profiler_file.h"
#include "engine/res_forward_invers.h"
#include "mainwindow/auto_mesh.h"
#include "mainwindow/engine_result.h"
#include "mainwindow/engine_task.h"
#include "mainwindow/profiler_files.h"
#include "mainwindow/ui/engine_run.h"
#include "mainwindow/ui/layered_menus.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/script_menus.h"
#include "numeric/number_text.h"
#include "platform/messages.h"
#include "platform/private_folder.h"
#include "platform/ui/child_process.h"
#include "sections/ui/model_section.h"

namespace qv {

// The task from the calculation object, prepared for the run.
TMainForm::ExchangeFileHandler TMainForm::WriteEngineTask = [](TMainForm& form,
                                                               const std::string& path) {
  return ::qv::WriteEngineTask(form, *form.ForwardInvers, path);
};
// The engine's model into the model section's grid, its calculated data into the data
// set. A file of another data set or model shape changes nothing and says why.
TMainForm::ExchangeFileHandler TMainForm::ReadEngineResult = [](TMainForm& form,
                                                                const std::string& path) {
  std::string error;
  switch (::qv::ReadEngineResult(path, form.data.Sources, form.TModelSection2d1->ValueLayers[0],
                                 &error)) {
    case EngineResultRead::Updated:
      if (form.PolygonChartVisible) form.ForwardInvers->Host().PolygonValuesFromMesh();
      return true;
    case EngineResultRead::NoModel:
      return false;
    case EngineResultRead::Refused:
      break;
  }
  platform::ShowMessage("The result of quarvelin64 was not taken: " + error,
                        platform::MessageKind::Error);
  return false;
};
// The profiler reads the observed data as a ProfileR file.
TMainForm::ExchangeFileHandler TMainForm::WriteProfilerInput = [](TMainForm& form,
                                                                  const std::string& path) {
  return WriteProfileRData(path, ProfileRContentOf(form, *form.TModelSection2d1));
};

namespace {

constexpr const char* kEngineName = "quarvelin64";
constexpr const char* kTaskFile = "calc64.bin";
constexpr const char* kResultFile = "resp.bin";
constexpr const char* kStopFile = "stop.tmp";
constexpr const char* kProfilerInput = "profiler.in";
constexpr const char* kProfilerResult = "profiler.dat";
constexpr int kPolygonStyle = 3;
constexpr int kProfilerStyle = 5;
constexpr int kStatusPanel = 7;
constexpr int kGaugeFull = 100;

// Runs its function when the scope ends, also by an exception.
template <class F>
struct ScopeExit {
  F f;
  ~ScopeExit() { f(); }
};
template <class F>
ScopeExit(F) -> ScopeExit<F>;

std::string ExchangePath(const char* name) {
  return platform::PrivateFolder() + name;
}

void RemoveExchangeFile(const char* name) {
  if (platform::PrivateFolder().empty()) return;
  std::error_code ec;
  std::filesystem::remove(ExchangePath(name), ec);
}

}  // namespace

void TMainForm::AddInversionButton(QToolBar* bar) {
  abcToolbarButton1 = new QToolButton;
  abcToolbarButton1->setObjectName("abcToolbarButton1");
  abcToolbarButton1->setText("Inversion");
  abcToolbarButton1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  bar->addWidget(abcToolbarButton1);
  SetInversionImage(0);
  connect(abcToolbarButton1, &QToolButton::clicked, this, [this] {
    // A failed run has restored the window; its reason is told here.
    try {
      abcToolbarButton1Click();
    } catch (const std::exception& e) {
      platform::ShowMessage(e.what(), platform::MessageKind::Error);
    }
  });
  if (EnginePath.empty())
    EnginePath = (QCoreApplication::applicationDirPath() + "/" + kEngineName).toStdString();
  EngineProcess = std::make_unique<platform::ChildProcess>();
}

void TMainForm::AddGauge() {
  Gauge = new QProgressBar;
  Gauge->setObjectName("Gauge");
  Gauge->setRange(0, 100);
  Gauge->setValue(0);
  Gauge->setMaximumWidth(120);
  statusBar()->insertWidget(6, Gauge);  // after panel 5
}

void TMainForm::SetInversionImage(int index) {
  InversionImageIndex = index;
  abcToolbarButton1->setIcon(
      style()->standardIcon(index == 1 ? QStyle::SP_MediaStop : QStyle::SP_MediaPlay));
  abcToolbarButton1MouseMove();
}

void TMainForm::abcToolbarButton1MouseMove() {
  abcToolbarButton1->setToolTip(
      QString::fromStdString(InversionImageIndex == 1 ? LocalText("IDS_483", "Stop inversion")
                                                      : LocalText("IDS_482", "Start inversion")));
}

void TMainForm::abcToolbarButton1Click() {
  // A press that arrives while another press is still starting its run (the window
  // handles its events before the run begins) would start a second run on the same
  // calculation object.
  if (ForwardRunning || InversionStarting) return;
  if (!flags.HasData) {
    platform::ShowMessage("The inversion needs observed data: open a data file first.");
    return;
  }
  if (TModelSection2d1->LayeredMode && !PolygonChartVisible) {
    TLayeredMenus::RunLayeredCalculation(*this, true);
    return;
  }
  ResForwardInvers& calc = *ForwardInvers;
  if (InversionImageIndex == 0 && !CalcRunning) calc.stopRequest = false;
  // Polygon modelling inverts the polygons' values, whatever the style chosen.
  const bool polygons = PolygonChartVisible;
  const int keptStyle = inversion.InversionStyle;
  if (polygons) inversion.InversionStyle = kPolygonStyle;
  // Every press ends here, also when its run raises. The commands come back only once
  // no calculation runs any more: a press that asked a run to stop returns while the
  // run is still finishing.
  ScopeExit restore{[this, polygons, keptStyle] {
    SetInversionImage(0);
    if (!CalcRunning) SetCalcCommandsEnabled(true);
    if (polygons) inversion.InversionStyle = keptStyle;
    QApplication::beep();
    UpdateStatusPanel(4);  // the edit mode shows again
  }};

  if (inversion.InversionStyle == kProfilerStyle) {
    if (CalcRunning) {
      // A second press ends the profiler this program started.
      if (EngineProcess->Terminate()) setEnabled(true);
      return;
    }
    display.ParameterType = 0;
    SetInversionImage(1);
    if (view.ParamMode == 1) SpeedButton3Click();
    SetCalcCommandsEnabled(false);
    CalcRunning = InversionRunning = true;
    ScopeExit running{[this] { CalcRunning = InversionRunning = false; }};
    RunProfiler();
    setEnabled(true);
    TModelSection2d1->SaveHistoryState();
    return;
  }

  display.ParameterType = 0;  // the model pane shows the model, not its quality
  SetInversionImage(1);
  UpdateStatusPanel(4);  // room for the progress texts
  {
    InversionStarting = !CalcRunning;
    ScopeExit started{[this] { InversionStarting = false; }};
    QCoreApplication::processEvents();
  }
  SetCalcCommandsEnabled(false);

  if (CalcRunning && calc.stopRequest) return;  // a third press: the button only
  if (CalcRunning) {
    calc.stopRequest = true;
    if (N64bitversion1->isChecked()) {
      std::string error;
      if (!platform::WritePrivateFile(kStopFile, "stop\n", &error))
        platform::ShowMessage("The stop request could not be written: " + error,
                              platform::MessageKind::Error);
    }
    flags.ResistivityChanged = true;
    SeriesStop = true;
    return;
  }

  ExplainStartResistivityOfIPInversion();
  ScriptMenus1->RecordInversionStep();
  Gauge->setValue(0);
  // Until the run has ended the window is not closed: its close query asks this.
  CalcRunning = InversionRunning = true;
  {
    ScopeExit running{[this] { CalcRunning = InversionRunning = false; }};
    if (N64bitversion1->isChecked())
      Run64BitInversion();
    else
      RunInversion(true);
  }
  MarkChargeabilityModelChanged();
  if (view.ParamMode == 0 && inversionMenus.Wholemodelinv1) flags.ResistivityChanged = true;
}

void TMainForm::Run64BitInversion() {
  ResForwardInvers& calc = *ForwardInvers;
  if (platform::PrivateFolder().empty()) {
    platform::ShowMessage("No private folder for the exchange files of " +
                              std::string(kEngineName) + " could be made.",
                          platform::MessageKind::Error);
    return;
  }
  calc.stopRequest = false;
  RemoveExchangeFile(kStopFile);
  // A run that did not end well is a failed run for those who pressed the button.
  if (!Save64pr(ExchangePath(kTaskFile))) {
    calc.inversionFailed = true;
    return;
  }
  calc.stopRequest = false;
  ScopeExit cleanUp{[&calc] {
    calc.stopRequest = false;
    RemoveExchangeFile(kResultFile);
  }};
  if (!RunEngineProcess()) calc.inversionFailed = true;
}

bool TMainForm::Save64pr(const std::string& fileName) {
  // The calculation object prepares mesh, wavenumbers and index maps and counts the
  // progress steps, without a single iteration and without redrawing.
  PrepareOnly = QuietRun = true;
  ForwardInvers->taskPrepared = false;
  {
    ScopeExit lower{[this] { PrepareOnly = QuietRun = false; }};
    RunInversion(true);
  }
  // A refused preparation has said why; the object still holds an earlier run's task.
  if (!ForwardInvers->taskPrepared) return false;
  ForwardInvers->ApplySettings(EngineSettings(*this, *TModelSection2d1, CalcOptions()));
  if (!WriteEngineTask) {
    platform::ShowMessage("The task file of " + std::string(kEngineName) +
                              " cannot be written by this version of the program.",
                          platform::MessageKind::Error);
    return false;
  }
  return WriteEngineTask(*this, fileName);
}

bool TMainForm::RunEngineProcess() {
  QCoreApplication::processEvents();
  Progress.Reset();
  EngineRunHooks hooks;
  hooks.gauge = [this](int position) { Gauge->setValue(position); };
  hooks.status = [this](std::string_view text) { ShowStatus(kStatusPanel, text); };
  hooks.update = [this](bool withData) {
    // A result that cannot be read leaves the model and the data as they were.
    if (!ReadEngineResult || !ReadEngineResult(*this, ExchangePath(kResultFile))) return false;
    RefreshModelView();
    if (!withData) return true;
    DrawData(false);
    ForwardInvers->lastRMS = ForwardInvers->CalcRMS();
    ShowRms(ForwardInvers->lastRMS, 0);
    return true;
  };
  const EngineRunOutcome outcome = qv::RunEngineProcess(
      *EngineProcess, EnginePath, platform::PrivateFolder(), ForwardInvers->progressSteps, hooks);
  Progress.Reset();
  if (outcome.Succeeded()) {
    // The gauge shows the end of the run.
    Gauge->setValue(kGaugeFull);
    return true;
  }
  platform::ShowMessage(EngineFailureMessage(kEngineName, outcome), platform::MessageKind::Error);
  return false;
}

void TMainForm::N64bitversion1Click() {
  const QFileInfo engine(QString::fromStdString(EnginePath));
  if (engine.isFile() && engine.isExecutable()) return;
  N64bitversion1->setChecked(false);
  platform::ShowMessage(std::string(kEngineName) + " is not found in software folder");
}

void TMainForm::RunProfiler() {
  if (inversion.InversionStyle != kProfilerStyle) return;
  if (services.ProfilerPath.empty()) {
    platform::ShowMessage(
        "No profiling program is configured: the \"ProfileR\" inversion style needs its path "
        "(key \"profilerpath\" of section \"common\" of the settings file).",
        platform::MessageKind::Error);
    return;
  }
  if (platform::PrivateFolder().empty() || !WriteProfilerInput ||
      !WriteProfilerInput(*this, ExchangePath(kProfilerInput))) {
    platform::ShowMessage("The input file of the profiling program could not be written.",
                          platform::MessageKind::Error);
    return;
  }
  RunProfilerProcess();

  // The result comes on a mesh of its own: the electrode positions with a node between
  // neighbours, 16 layers down to the depth of the current model.
  TTModelSection2d& section = *TModelSection2d1;
  const double deepest = section.ZNodes.IsEmpty() ? 0.0 : section.ZNodes.back();
  const ProfilerMesh mesh = BuildProfilerMesh(data.Electrodes, deepest);
  if (mesh.XNodes.Length() < 2 || !(deepest > 0.0)) return;
  section.TopoDecay = 0.0;
  section.XNodeFixed = ElectrodeNodeFlags(mesh.XNodes, lists.ElectrodeXPositions);
  section.SetMesh(mesh.XNodes, mesh.DepthNodes, raw.TopoPoints, section.HalfspaceValue);
  ararofdoubleM cells = MakeMatrix<arofdoubleM>(section.LastColumn + 1, section.LastRow + 1);
  for (int c = 0; c <= section.LastColumn; ++c)
    for (int r = 0; r <= section.LastRow; ++r) cells[c][r] = section.CellValue(c, r);
  std::ifstream result(ExchangePath(kProfilerResult));
  ReadProfilerResult(result, cells);
  for (int c = 0; c <= section.LastColumn; ++c)
    for (int r = 0; r <= section.LastRow; ++r) section.SetCellValue(c, r, cells[c][r]);
  flags.ModelChanged = true;
  RefreshModelView();
  SpeedButton6Click();
}

bool TMainForm::RunProfilerProcess() {
  QCoreApplication::processEvents();
  EngineOutputReader reader;
  auto onLine = [this](const EngineLine& line) {
    if (!ProfilerLineShown(line.text)) return;
    QCoreApplication::processEvents();
    ShowStatus(kStatusPanel, line.text);
    QCoreApplication::processEvents();
  };
  const platform::ChildProcessResult result =
      EngineProcess->Run(services.ProfilerPath, {}, platform::PrivateFolder(),
                         [&](std::string_view chunk) { reader.Feed(chunk, onLine); });
  reader.Finish(onLine);
  Gauge->setValue(0);
  if (!result.started) throw std::runtime_error("Could not execute command line!");
  return true;
}

}  // namespace qv
