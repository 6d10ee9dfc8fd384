#include "platform/tests/test_paths.h"
#include <QAction>
#include <QElapsedTimer>
#include <QImage>
#include <QProgressBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include "dataio/data_table_reader.h"
#include "engine/pseudo_log_coefficient.h"
#include "engine/res_forward_invers.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "numeric/array_helpers.h"
#include "numeric/exchange_codec.h"
#include "numeric/number_text.h"
#include "platform/chart/chart_text.h"
#include "platform/private_folder.h"
#include "platform/ui/child_process.h"
#include "sections/ui/markup_text_drawer.h"
#include "sections/ui/model_section.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

std::string ExchangeFile(const char* name) {
  return platform::PrivateFolder() + name;
}

std::string FileText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool AnyMessageContains(const platform::ScriptedMessages& messages, const std::string& part) {
  for (const std::string& m : messages.Messages())
    if (m.find(part) != std::string::npos) return true;
  return false;
}

// The program's misfit of the resistivities: the mean relative difference of the observed
// and calculated apparent values, in percent.
double MeanRelativeMisfit(const Asource& data) {
  double sum = 0.0;
  int count = 0;
  for (const source& s : data)
    for (int j = 0; j < s.appObs.Length() && j < s.appCalc.Length(); ++j) {
      if (s.appObs[j] == NoValue || s.appCalc[j] == NoValue) continue;
      sum += std::abs(s.appObs[j] - s.appCalc[j]) /
             std::max(std::abs(s.appObs[j]), std::abs(s.appCalc[j]));
      ++count;
    }
  return count > 0 ? 100.0 * sum / count : NoValue;
}

// The main window on a bundled example, and the fakes of the engine's exchange files:
// the task written as a few bytes, "resp.bin" ("rho <value>") read as a uniform model.
class CalcControl : public testing::MainFormTest {
 protected:
  // The program's own exchange-file handlers come back after every test's fakes.
  void SetUp() override {
    writeTask_ = TMainForm::WriteEngineTask;
    readResult_ = TMainForm::ReadEngineResult;
    writeProfilerInput_ = TMainForm::WriteProfilerInput;
  }
  void TearDown() override {
    TMainForm::WriteEngineTask = writeTask_;
    TMainForm::ReadEngineResult = readResult_;
    TMainForm::WriteProfilerInput = writeProfilerInput_;
    qunsetenv("QV_FAKE_ENGINE_MODE");
    MainFormTest::TearDown();
  }

  void OpenExample(const std::string& name) {
    Create({}, {std::string(QV_SOURCE_DIR) + "/examples/" + name});
    form->resize(1100, 800);
    form->show();
    QSignalSpy opened(form.get(), &TMainForm::CommandLineOpenDone);
    ASSERT_TRUE(opened.wait(60000));
    ASSERT_EQ(opened.at(0).at(0).toInt(), readresult::Data);
    ASSERT_TRUE(messages.Messages().empty());
  }

  void UseFakeEngine(const char* mode) {
    qputenv("QV_FAKE_ENGINE_MODE", mode);
    form->EnginePath = QV_FAKE_ENGINE;
    form->N64bitversion1->trigger();
    ASSERT_TRUE(form->N64bitversion1->isChecked());
    TMainForm::WriteEngineTask = [](TMainForm&, const std::string& path) {
      std::ofstream(path, std::ios::trunc) << "task bytes";
      return true;
    };
    TMainForm::ReadEngineResult = [this](TMainForm& f, const std::string& path) {
      std::ifstream in(path);
      std::string word;
      double value = 0.0;
      if (!(in >> word >> value)) return false;
      ++resultReads;
      TTModelSection2d& s = *f.TModelSection2d1;
      for (int c = 0; c <= s.LastColumn; ++c)
        for (int r = 0; r <= s.LastRow; ++r) s.SetCellValue(c, r, value);
      return true;
    };
  }

  ararofdoubleM ModelGrid() const {
    return CopyDoubleMatrix(form->TModelSection2d1->ValueLayers[0]);
  }

  // The commands that must stay off while a calculation runs.
  bool CommandsEnabled() const {
    return form->Openfile1->isEnabled() && form->Forwardproblem1->isEnabled() &&
           form->Electrodeeditor1->isEnabled();
  }

  int resultReads = 0;

 private:
  TMainForm::ExchangeFileHandler writeTask_, readResult_, writeProfilerInput_;
};

TEST_F(CalcControl, OpeningASurveyLaysTheStartModelAndCalculatesItsResponse) {
  OpenExample("wenner_ip_flat.qvd");
  const TTModelSection2d& model = *form->TModelSection2d1;
  ASSERT_GE(model.LastColumn, 15);
  EXPECT_GE(model.LastRow + 1, 14);
  EXPECT_TRUE(form->flags.HasModel);
  // A uniform model on flat ground answers with its own resistivity (the half-space),
  // within 1 % in the secondary-potential scheme.
  form->inversion.SecondaryPotential = true;
  form->Forwardproblem1->trigger();
  const double start = form->startModel.StartResistivity;
  for (const source& s : form->data.Sources)
    for (int r = 0; r < ReceiverCount(s); ++r) EXPECT_NEAR(s.appCalc[r] / start, 1.0, 0.01);
  EXPECT_EQ(form->StatusText(6).left(7), "Misfit ");
  EXPECT_EQ(form->Gauge->value(), 100);  // the end of the calculation
  // The data carry IP: both parameter buttons show.
  EXPECT_TRUE(form->SpeedButton7->isVisible());
}

TEST_F(CalcControl, PolarizabilityModeRunsTheIPForwardOfTheStartModel) {
  OpenExample("wenner_ip_flat.qvd");
  const double eta = form->startModel.StartChargeability;
  form->SpeedButton7->click();
  ASSERT_EQ(form->view.ParamMode, 1);
  EXPECT_FALSE(form->IPForwardPending);
  // A uniformly chargeable half-space shows its own chargeability.
  for (const source& s : form->data.Sources)
    for (int r = 0; r < ReceiverCount(s); ++r) EXPECT_NEAR(s.appCalc[r], eta, 0.02 * eta + 1e-6);
  form->SpeedButton3->click();
  EXPECT_EQ(form->view.ParamMode, 0);
}

TEST_F(CalcControl, TheEngineRunsOnTheTaskAndHandsBackItsModel) {
  OpenExample("wenner_ip_flat.qvd");
  UseFakeEngine("ok");
  form->abcToolbarButton1->click();
  EXPECT_TRUE(messages.Messages().empty());
  EXPECT_EQ(resultReads, 4);  // three intermediate models and the final one
  EXPECT_EQ(form->TModelSection2d1->CellValue(3, 2), 42.0);
  // The task stays until the next run; the result and the stop file are gone.
  EXPECT_EQ(FileText(ExchangeFile("calc64.bin")), "task bytes");
  EXPECT_FALSE(fs::exists(ExchangeFile("resp.bin")));
  EXPECT_FALSE(fs::exists(ExchangeFile("stop.tmp")));
  EXPECT_EQ(form->Gauge->value(), 100);
  EXPECT_EQ(form->StatusText(7), "");
  EXPECT_FALSE(form->CalcRunning);
  EXPECT_EQ(form->InversionImageIndex, 0);
  EXPECT_TRUE(CommandsEnabled());
}

TEST_F(CalcControl, ASecondPressStopsTheEngineAndAThirdOnlyRestoresTheButton) {
  OpenExample("wenner_ip_flat.qvd");
  UseFakeEngine("wait");
  bool enabledDuringRun = true, enabledAfterThird = true;
  int imageDuringRun = -1, imageAfterThird = -1;
  QTimer::singleShot(300, form.get(), [&] {
    enabledDuringRun = CommandsEnabled();
    imageDuringRun = form->InversionImageIndex;
    form->abcToolbarButton1->click();  // stop
    QTimer::singleShot(100, form.get(), [&] {
      form->abcToolbarButton1->click();  // while the engine is finishing
      enabledAfterThird = CommandsEnabled();
      imageAfterThird = form->InversionImageIndex;
    });
  });
  form->abcToolbarButton1->click();
  EXPECT_FALSE(enabledDuringRun);
  EXPECT_EQ(imageDuringRun, 1);
  EXPECT_FALSE(enabledAfterThird);
  EXPECT_EQ(imageAfterThird, 0);
  // The engine saw the stop file with its line, and deleted it at its end.
  EXPECT_EQ(FileText(ExchangeFile("stop_seen.txt")), "stop\n");
  EXPECT_FALSE(fs::exists(ExchangeFile("stop.tmp")));
  EXPECT_FALSE(fs::exists(ExchangeFile("resp.bin")));
  EXPECT_TRUE(messages.Messages().empty());
  EXPECT_TRUE(CommandsEnabled());
  EXPECT_FALSE(form->CalcRunning);
}

// The window is not closed under a running engine (nothing is asked, the engine runs
// on); once the run has ended, it is.
TEST_F(CalcControl, TheWindowStaysOpenWhileTheEngineRuns) {
  OpenExample("wenner_ip_flat.qvd");
  UseFakeEngine("wait");
  bool closed = true, visible = false, engineRunning = false;
  int asked = -1;
  QTimer::singleShot(300, form.get(), [&] {
    closed = form->close();
    asked = messages.Count("Save changes to project?");
    visible = form->isVisible();
    engineRunning = form->EngineProcess->Running();
    form->abcToolbarButton1->click();  // stop
  });
  form->abcToolbarButton1->click();
  EXPECT_FALSE(closed);
  EXPECT_EQ(asked, 0);  // refused at once: nothing asked
  EXPECT_TRUE(visible);
  EXPECT_TRUE(engineRunning);
  EXPECT_EQ(FileText(ExchangeFile("stop_seen.txt")), "stop\n");  // it ended by the stop
  EXPECT_TRUE(messages.Log().empty());
  messages.AnswerNext(platform::Answer::No);
  EXPECT_TRUE(form->close());
  EXPECT_EQ(messages.Count("Save changes to project?"), 1);
}

// An engine that refuses its task says why, and the window shows it.
TEST_F(CalcControl, TheEnginesReasonForRefusingIsShown) {
  OpenExample("wenner_ip_flat.qvd");
  UseFakeEngine("refuse");
  form->abcToolbarButton1->click();
  EXPECT_TRUE(AnyMessageContains(messages, "quarvelin64 ended with exit code 1"));
  EXPECT_TRUE(AnyMessageContains(
      messages,
      "quarvelin64: The task is not consistent: the ratio of the flatness filter is inf."));
  EXPECT_EQ(resultReads, 0);
  EXPECT_TRUE(CommandsEnabled());
}

TEST_F(CalcControl, ASecondPressStopsAnInversionInProcess) {
  OpenExample("wenner_ip_flat.qvd");
  form->inversion.IterNumb = 10;
  bool pressed = false, stopAsked = false, enabledAfterStop = true, closedDuringRun = true;
  int pressesWhileStarting = 0;
  // A press that comes while the first one is still starting its run is no second run.
  QTimer::singleShot(0, form.get(), [&] {
    pressesWhileStarting += form->CalcRunning ? 0 : 1;
    form->abcToolbarButton1->click();
  });
  // The second press, once the run has moved the gauge.
  QTimer watch;
  watch.setInterval(0);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (pressed || !form->CalcRunning || form->Gauge->value() == 0) return;
    pressed = true;
    closedDuringRun = form->close();  // refused while the run goes on
    form->abcToolbarButton1->click();
    stopAsked = form->ForwardInvers->stopRequest;
    enabledAfterStop = CommandsEnabled();
  });
  watch.start();
  form->abcToolbarButton1->click();
  watch.stop();
  EXPECT_EQ(pressesWhileStarting, 1);
  ASSERT_TRUE(pressed);
  EXPECT_FALSE(closedDuringRun);
  EXPECT_TRUE(stopAsked);
  EXPECT_FALSE(enabledAfterStop);  // the run was still finishing
  EXPECT_LT(form->ForwardInvers->IterHistory.lists[0].Length(), 10);
  EXPECT_TRUE(form->flags.ResistivityChanged);
  EXPECT_TRUE(messages.Messages().empty());
  EXPECT_FALSE(form->CalcRunning);
  EXPECT_EQ(form->InversionImageIndex, 0);
  EXPECT_TRUE(CommandsEnabled());
  EXPECT_FALSE(fs::exists(ExchangeFile("stop.tmp")));  // only the engine's runs use it
}

// The topography example with its automatic start of the smoothing factor, the second
// press clicked with the mouse in each phase of a run that lets the window work (with and
// without "Line search"): no iteration after the one of the press is completed, and the
// model and calculated data the run leaves belong together.
TEST_F(CalcControl, ASecondPressStopsTheRunWithinItsIterationAndLeavesMatchingData) {
  struct Case {
    const char* phase;  // the status text at which the second press comes
    bool lineSearch;
  };
  for (const Case& c :
       {Case{"Sensitivity matrix calculation Iter 2", false}, Case{"System solution Iter 2", false},
        Case{"Done... Iter 2", false}, Case{"Smoothing factor optimization 20%  Iter 1", true},
        Case{"Smoothing factor optimization 33.3%  Iter 2", true}}) {
    SCOPED_TRACE(c.phase);
    OpenExample("dipole_dipole_topography.qvd");
    ASSERT_TRUE(form->setup.CheckBox4);
    form->inversion.IterNumb = 10;
    form->inversionMenus.optimdf = c.lineSearch;
    int pressedIn = 0;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (pressedIn > 0 || !form->CalcRunning) return;
      if (!form->StatusText(7).startsWith(QString::fromUtf8(c.phase))) return;
      pressedIn = form->ForwardInvers->IterationNumber;
      QTest::mouseClick(form->abcToolbarButton1, Qt::LeftButton);
    });
    watch.start();
    form->abcToolbarButton1->click();
    watch.stop();
    ASSERT_GT(pressedIn, 0);
    // No iteration after the one pressed in is completed.
    EXPECT_LE(form->ForwardInvers->IterHistory.lists[0].Length(), pressedIn);
    EXPECT_LE(form->ForwardInvers->IterationNumber, pressedIn + 1);
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_FALSE(form->CalcRunning);
    EXPECT_EQ(form->InversionImageIndex, 0);
    EXPECT_TRUE(CommandsEnabled());

    // The calculated data shown are the response of the model shown.
    std::vector<double> shown;
    for (const source& s : form->data.Sources)
      for (int j = 0; j < ReceiverCount(s); ++j) shown.push_back(s.appCalc[j]);
    const double shownRMS = form->ForwardInvers->lastRMS;
    form->Forwardproblem1->trigger();
    std::size_t k = 0;
    double worst = 0.0;
    for (const source& s : form->data.Sources)
      for (int j = 0; j < ReceiverCount(s); ++j, ++k)
        worst = std::max(worst, std::abs(shown[k] / s.appCalc[j] - 1.0));
    EXPECT_LT(worst, 1e-9);
    EXPECT_NEAR(form->ForwardInvers->lastRMS, shownRMS, 1e-9 * shownRMS);
  }
}

// A grid laid by hand with one column over the whole line: refused with its reason before
// an in-process run and before the engine's task is written.
TEST_F(CalcControl, AGridCoarserThanTheElectrodeSpacingIsRefusedBeforeEitherRun) {
  OpenExample("wenner_ip_flat.qvd");
  TTModelSection2d& section = *form->TModelSection2d1;
  const arofdoubleM coarse{section.XNodes[0], section.XNodes.back()};
  section.SetMesh(coarse, CopyDoubles(section.ZNodes), form->raw.TopoPoints,
                  section.HalfspaceValue);
  form->flags.ModelChanged = form->flags.GeometryChanged = true;
  for (const bool engine : {false, true}) {
    SCOPED_TRACE(engine ? "console engine" : "in process");
    messages.Reset();
    int tasksWritten = 0;
    if (engine) {
      UseFakeEngine("ok");
      TMainForm::WriteEngineTask = [&](TMainForm&, const std::string&) {
        ++tasksWritten;
        return true;
      };
    }
    form->abcToolbarButton1->click();
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_TRUE(
        AnyMessageContains(messages, "The model grid is coarser than the electrode spacing"));
    EXPECT_EQ(form->ForwardInvers->IterationNumber, 0);
    EXPECT_EQ(tasksWritten, 0);
    EXPECT_EQ(resultReads, 0);
    EXPECT_FALSE(form->CalcRunning);
    EXPECT_TRUE(CommandsEnabled());
  }
}

TEST_F(CalcControl, AFailedEngineRunIsReportedAndTheModelStays) {
  OpenExample("wenner_ip_flat.qvd");
  const ararofdoubleM before = ModelGrid();
  UseFakeEngine("fail");
  form->abcToolbarButton1->click();
  EXPECT_TRUE(AnyMessageContains(messages, "quarvelin64 ended with exit code 3"));
  EXPECT_TRUE(AnyMessageContains(messages, "The model is unchanged"));
  EXPECT_EQ(resultReads, 0);
  const ararofdoubleM after = ModelGrid();
  for (int c = 0; c < before.Length(); ++c) EXPECT_EQ(after[c].ToVector(), before[c].ToVector());
  EXPECT_TRUE(CommandsEnabled());

  // An engine that ends "normally" without its final result failed as well.
  messages.Reset();
  qputenv("QV_FAKE_ENGINE_MODE", "nofinal");
  form->abcToolbarButton1->click();
  EXPECT_TRUE(AnyMessageContains(messages, "ended without its final result"));
}

// The program's own handlers: the task is the prepared calculation object's image; a
// result is taken into the model section and the data set only when it fits both.
TEST_F(CalcControl, TheTaskIsWrittenAndOnlyAFittingResultIsTaken) {
  OpenExample("wenner_ip_flat.qvd");
  const std::string task = ExchangeFile("calc64.bin");
  ASSERT_TRUE(form->Save64pr(task));
  {
    std::ifstream in(task, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(bytes.size() % 8, 0u);
    ExchangeReader r(bytes);
    const ararofdoubleM model = r.RealGrid();  // the task starts with the model grid
    EXPECT_EQ(model.Length(), form->ForwardInvers->model.Length());
    EXPECT_GT(r.ValuesLeft(), 100u);
  }

  TTModelSection2d& section = *form->TModelSection2d1;
  const Asource& data = form->data.Sources;
  // A model of the section's shape, and four arrays per record for `records` records.
  auto writeResult = [&](const std::string& path, int records, double value) {
    ExchangeWriter w;
    ararofdoubleM grid = MakeMatrix<arofdoubleM>(section.ValueLayers[0].Length(),
                                                 section.ValueLayers[0][0].Length());
    for (arofdoubleM& column : grid) std::fill(column.begin(), column.end(), value);
    w.RealGrid(grid);
    w.Int(records);
    for (int i = 0; i < records; ++i) {
      arofdoubleM calculated(ReceiverCount(data[i]));
      std::fill(calculated.begin(), calculated.end(), value / 100.0);
      for (int k = 0; k < 4; ++k) w.Reals(calculated);
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << w.Bytes();
  };
  const std::string result = ExchangeFile("resp.bin");
  writeResult(result, data.Length(), 150.0);
  ASSERT_TRUE(TMainForm::ReadEngineResult(*form, result));
  EXPECT_EQ(section.ValueLayers[0][0][0], 150.0);
  EXPECT_EQ(section.ValueLayers[0].back().back(), 150.0);
  EXPECT_EQ(data[0].appCalc[0], 1.5);
  EXPECT_EQ(data.back().dvCalc[0], 1.5);
  EXPECT_TRUE(messages.Messages().empty());

  // A record short: refused with its reason, nothing changed.
  writeResult(result, data.Length() - 1, 90.0);
  EXPECT_FALSE(TMainForm::ReadEngineResult(*form, result));
  EXPECT_TRUE(AnyMessageContains(messages, "The result of quarvelin64 was not taken"));
  EXPECT_EQ(section.ValueLayers[0][0][0], 150.0);
  EXPECT_EQ(data[0].appCalc[0], 1.5);
  fs::remove(task);
  fs::remove(result);
}

// One inversion of a bundled example from the window: its start model, the model it ends
// with, the program's misfit before and after, and how long it took.
struct WindowInversion {
  ararofdoubleM start, model;
  double startMisfit = 0.0, misfit = 0.0, seconds = 0.0;
};

// The root mean square over the cells of ln(a / b), over all rows or the rows above `rows`.
double LogRms(const ararofdoubleM& a, const ararofdoubleM& b, int rows = 1 << 30) {
  double sum = 0.0;
  int cells = 0;
  for (int c = 0; c < a.Length(); ++c)
    for (int r = 0; r < a[c].Length() && r < rows; ++r, ++cells)
      sum += std::pow(std::log(a[c][r] / b[c][r]), 2);
  return cells > 0 ? std::sqrt(sum / cells) : 0.0;
}

double WorstLog(const ararofdoubleM& a, const ararofdoubleM& b) {
  double worst = 0.0;
  for (int c = 0; c < a.Length(); ++c)
    for (int r = 0; r < a[c].Length(); ++r)
      worst = std::max(worst, std::abs(std::log(a[c][r] / b[c][r])));
  return worst;
}

// The console engine itself on the window's task: the whole inversion runs in the engine
// process and ends near the model the in-process inversion of the same example gives. The
// two calculations differ by design, and the cases bound what that leaves:
// - the engine's own mesh: its responses to the start model (100 ohm m) differ from the
//   in-process ones by 2 % rms, 3 % at most, on the flat line and by 3 % rms, 9 % at most,
//   over the hill;
// - its smoothing factor always starts at N x DampingFac / P (0.012 over the hill), while
//   the in-process inversion, with the setup window's automatic initial smoothing on as
//   data preparation leaves it, starts from its own estimate (0.075): the engine fits the
//   data closer (misfit 0.6 % against 1.4 %) and its model moves further;
// - its resolution scaling of the sensitivities and its product-form flatness filter: with
//   the same smoothing factor both fit the data well, and they still differ in the cells
//   the data hardly see, the deep ones under the hill most. The hill line's readings are
//   its model's exact response, so both fits end near the floor their meshes leave
//   (0.4 to 0.6 %), where the two misfits are not in a fixed ratio.
TEST_F(CalcControl, TheConsoleEngineTakesTheWindowsTask) {
  // Measured (moved = engine model from the start, apart = engine from in-process, both rms
  // of ln rho, the upper half of the rows in brackets; misfits in %, 32 and 19 at the
  // start): hill with the automatic start 0.42, 0.10 (0.10), misfits 0.62 and 1.43; hill
  // without it 0.42, 0.11 (0.13), misfits 0.62 and 0.38; flat line 0.61, 0.11 (0.11),
  // misfits 0.06 and 0.6.
  struct Case {
    const char* example;
    bool automaticSmoothing;
    double apartShare;   // apart < apartShare x moved
    double upperApart;   // rms of ln rho apart in the upper half of the rows
    double misfitRatio;  // the final misfits within this factor of each other; 0: unchecked
    double misfitShare;  // each final misfit below this share of the start misfit
  };
  const Case cases[] = {
      {"dipole_dipole_topography.qvd", true, 0.65, 0.3, 0.0, 0.15},
      {"dipole_dipole_topography.qvd", false, 0.6, 0.25, 2.0, 0.03},
      {"wenner_ip_flat.qvd", true, 0.25, 0.15, 0.0, 0.05},
  };
  auto invert = [&](const char* example, bool automaticSmoothing, bool inEngine) {
    WindowInversion run;
    OpenExample(example);
    EXPECT_TRUE(form->setup.CheckBox4);  // data preparation asks for the automatic start
    form->setup.CheckBox4 = automaticSmoothing;
    // The figures above were measured on the total scheme; both calculations give the
    // same responses in either scheme (the engine's forward tests), so the scheme stays
    // the one they were measured on.
    form->inversion.SecondaryPotential = false;
    run.start = ModelGrid();
    run.startMisfit = MeanRelativeMisfit(form->data.Sources);
    if (inEngine) {
      form->EnginePath = QV_ENGINE64;
      form->N64bitversion1->trigger();
      EXPECT_TRUE(form->N64bitversion1->isChecked());
    }
    QElapsedTimer clock;
    clock.start();
    form->abcToolbarButton1->click();
    run.seconds = clock.elapsed() / 1000.0;
    run.model = ModelGrid();
    run.misfit = MeanRelativeMisfit(form->data.Sources);
    if (inEngine) {
      EXPECT_FALSE(AnyMessageContains(messages, "quarvelin64 ended with exit code"));
      EXPECT_FALSE(fs::exists(ExchangeFile("resp.bin")));
      EXPECT_TRUE(CommandsEnabled());
      // The window's misfit is that of the engine's last calculated data.
      EXPECT_NEAR(form->ForwardInvers->lastRMS, run.misfit, 1e-9 * run.misfit);
    }
    return run;
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.example) + (c.automaticSmoothing ? ", automatic" : ", fixed") +
                 " start of the smoothing factor");
    const WindowInversion engine = invert(c.example, c.automaticSmoothing, true);
    const WindowInversion inProcess = invert(c.example, c.automaticSmoothing, false);
    ASSERT_EQ(engine.model.Length(), inProcess.model.Length());
    ASSERT_GT(engine.model.Length(), 0);
    for (int col = 0; col < engine.model.Length(); ++col)
      ASSERT_EQ(engine.model[col].Length(), inProcess.model[col].Length());

    const double moved = LogRms(engine.model, engine.start);
    const double apart = LogRms(engine.model, inProcess.model);
    const double upper = LogRms(engine.model, inProcess.model, engine.model[0].Length() / 2);
    std::printf(
        "%s, %s start: engine model moved %.3f in ln rho, in-process %.3f; apart rms "
        "%.3f (upper half %.3f), worst cell %.3f; misfit %.2f %% at the start, engine "
        "%.3f %% in %.1f s, in-process %.3f %% in %.1f s\n",
        c.example, c.automaticSmoothing ? "automatic" : "fixed", moved,
        LogRms(inProcess.model, inProcess.start), apart, upper,
        WorstLog(engine.model, inProcess.model), engine.startMisfit, engine.misfit, engine.seconds,
        inProcess.misfit, inProcess.seconds);
    EXPECT_GT(moved, 0.1);  // the engine inverted
    EXPECT_LT(apart, c.apartShare * moved);
    EXPECT_LT(upper, c.upperApart);
    EXPECT_LT(engine.misfit, c.misfitShare * engine.startMisfit);
    EXPECT_LT(inProcess.misfit, c.misfitShare * inProcess.startMisfit);
    if (c.misfitRatio > 0.0) {
      EXPECT_LT(std::abs(std::log(engine.misfit / inProcess.misfit)), std::log(c.misfitRatio));
    }
  }
}

// The bundled IP example in polarizability mode with the program's defaults: the IP
// scale is the automatic one of its apparent chargeabilities, and both the in-process
// inversion and the console engine find its two layers (5 over 20, mV/V, at 4 m).
TEST_F(CalcControl, TheIPExampleInvertsInPolarizabilityModeInProcessAndInTheEngine) {
  struct Run {
    ararofdoubleM start, model;
    double startMisfit = 0.0, misfit = 0.0;
  };
  auto invert = [&](bool inEngine) {
    Run run;
    OpenExample("wenner_ip_flat.qvd");
    form->SpeedButton7->click();
    EXPECT_EQ(form->view.ParamMode, 1);
    run.start = ModelGrid();
    run.startMisfit = form->ForwardInvers->CalcRMS();
    if (inEngine) {
      form->EnginePath = QV_ENGINE64;
      form->N64bitversion1->trigger();
    }
    form->abcToolbarButton1->click();
    // Inverted straight after the open, the IP model lies on the start resistivity: the
    // window says so, and nothing else.
    EXPECT_EQ(messages.Messages().size(), 1u);
    for (const std::string& m : messages.Messages())
      EXPECT_EQ(m.rfind("The IP inversion works on the resistivity model", 0), 0u) << m;
    messages.Reset();
    run.model = ModelGrid();
    run.misfit = form->ForwardInvers->CalcRMS();
    // The chargeabilities are shown in percent: the run fits their difference in percent,
    // and the panel shows the relative misfit (to compare with the noise) with it.
    EXPECT_EQ(form->StatusText(6).toStdString(),
              "Misfit " + FormatValue(form->ForwardInvers->RelativeRMS(), 1, true) + " % (" +
                  FormatValue(run.misfit, 2, true) + " % apart)");
    return run;
  };
  const Run inProcess = invert(false);
  arofdoubleM eta;
  for (const source& s : form->data.Sources)
    for (const double v : s.appObs)
      if (v != NoValue) eta.Append(std::abs(v));
  EXPECT_DOUBLE_EQ(form->ForwardInvers->ipPseudoLogCoefficient, 10.0 * PseudoLogCoefficient(eta));
  const Run engine = invert(true);

  const TTModelSection2d& section = *form->TModelSection2d1;
  const int middle = section.LastColumn / 2;
  for (const auto& [name, run] :
       {std::pair{"in process", inProcess}, std::pair{"engine", engine}}) {
    double shallow = 0.0, deep = 0.0;
    for (int r = 0; r <= section.LastRow; ++r) {
      const double z = 0.5 * (section.ZNodes[r] + section.ZNodes[r + 1]);
      if (z < 2.0) shallow = std::max(shallow, run.model[middle][r]);
      if (z > 8.0 && z < 12.0) deep = std::max(deep, run.model[middle][r]);
    }
    double lowest = 1e30, highest = -1e30;
    for (const arofdoubleM& column : run.model)
      for (const double v : column) {
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
      }
    std::printf(
        "%s: misfit %.3f (start %.3f), %.2f above 2 m, %.2f at 8 to 12 m, values %.2f to "
        "%.2f\n",
        name, run.misfit, run.startMisfit, shallow, deep, lowest, highest);
    EXPECT_LT(run.misfit, 0.2 * run.startMisfit) << name;
    EXPECT_LT(shallow, 8.0) << name;
    EXPECT_GT(deep, 14.0) << name;
    EXPECT_GT(lowest, form->startModel.minres1) << name;
    EXPECT_LT(highest, form->startModel.maxres1) << name;
  }
}

// A preparation for the engine that refuses (its reason shown) writes no task and starts
// no engine; a refused run, in the engine or in process, shows no RMS of the run before.
TEST_F(CalcControl, ARefusedRunStartsNoEngineAndShowsNoEarlierRms) {
  OpenExample("wenner_ip_flat.qvd");
  UseFakeEngine("ok");
  std::error_code ec;
  fs::remove(ExchangeFile("starts.txt"), ec);
  auto starts = [] {
    std::ifstream in(ExchangeFile("starts.txt"));
    int lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    return lines;
  };
  auto refuse = [&](bool refused) {
    form->inversionMenus.Limbasedinv1 = refused;  // with equal limits
    form->startModel.minres0 = refused ? 100.0 : 1.0;
    form->startModel.maxres0 = refused ? 100.0 : 10000.0;
    messages.Reset();
    form->abcToolbarButton1->click();
    EXPECT_EQ(AnyMessageContains(messages, "limits of the bounded inversion"), refused);
    EXPECT_EQ(messages.Messages().size(), refused ? 1u : 0u);
  };
  refuse(false);
  EXPECT_EQ(starts(), 1);
  EXPECT_NE(form->StatusText(6).toStdString(), "Misfit *");
  fs::remove(ExchangeFile("calc64.bin"), ec);
  refuse(true);
  EXPECT_EQ(starts(), 1);
  EXPECT_FALSE(fs::exists(ExchangeFile("calc64.bin")));
  EXPECT_EQ(form->StatusText(6).toStdString(), "Misfit *");
  EXPECT_EQ(form->ForwardInvers->IterationNumber, 0);
  EXPECT_TRUE(CommandsEnabled());

  form->N64bitversion1->trigger();  // in process
  ASSERT_FALSE(form->N64bitversion1->isChecked());
  refuse(false);
  EXPECT_NE(form->StatusText(6).toStdString(), "Misfit *");
  refuse(true);
  EXPECT_EQ(form->StatusText(6).toStdString(), "Misfit *");
  EXPECT_EQ(starts(), 1);
  EXPECT_TRUE(CommandsEnabled());
}

TEST_F(CalcControl, TheEngineOptionNeedsTheEngineFile) {
  OpenExample("wenner_ip_flat.qvd");
  form->EnginePath = (fs::path(QV_BINARY_DIR) / "no-such-folder" / "quarvelin64").string();
  form->N64bitversion1->trigger();
  EXPECT_FALSE(form->N64bitversion1->isChecked());
  EXPECT_EQ(messages.Count("quarvelin64 is not found in software folder"), 1);
}

TEST_F(CalcControl, PolygonModellingInvertsWithStyle3AndRestoresTheStyleAfterAFailure) {
  OpenExample("wenner_ip_flat.qvd");
  UseFakeEngine("ok");
  form->PolygonChartVisible = true;
  form->inversion.InversionStyle = 1;
  int styleSeen = -1;
  TMainForm::WriteEngineTask = [&](TMainForm& f, const std::string&) -> bool {
    styleSeen = f.ForwardInvers->inversionStyle;
    throw std::runtime_error("task writer failed");
  };
  EXPECT_THROW(form->abcToolbarButton1Click(), std::runtime_error);
  EXPECT_EQ(styleSeen, 3);
  EXPECT_EQ(form->inversion.InversionStyle, 1);
  EXPECT_FALSE(form->CalcRunning);
  EXPECT_EQ(form->InversionImageIndex, 0);
  EXPECT_TRUE(CommandsEnabled());
  // Pressed on screen, the failure is told to the user.
  form->abcToolbarButton1->click();
  EXPECT_EQ(messages.Count("task writer failed"), 1);
  EXPECT_EQ(form->inversion.InversionStyle, 1);
}

TEST_F(CalcControl, TheProfilerResultIsReadIntoItsOwnMesh) {
  OpenExample("wenner_ip_flat.qvd");
  form->inversion.InversionStyle = 5;
  // Without a configured program the run says so and changes nothing.
  form->abcToolbarButton1->click();
  EXPECT_TRUE(AnyMessageContains(messages, "No profiling program is configured"));
  messages.Reset();

  form->services.ProfilerPath = QV_FAKE_ENGINE;
  qputenv("QV_FAKE_ENGINE_MODE", "profiler");
  TMainForm::WriteProfilerInput = [](TMainForm&, const std::string& path) {
    std::ofstream(path, std::ios::trunc) << "profiler input\n";
    return true;
  };
  const double deepest = form->TModelSection2d1->ZNodes.back();
  form->abcToolbarButton1->click();
  EXPECT_TRUE(messages.Messages().empty());
  const TTModelSection2d& model = *form->TModelSection2d1;
  ASSERT_EQ(model.XNodes.Length(), 2 * 16 - 1);  // 16 electrodes
  ASSERT_EQ(model.ZNodes.Length(), 17);
  EXPECT_NEAR(model.ZNodes.back(), deepest, 1e-9);
  EXPECT_EQ(model.CellValue(0, 0), 10.0);
  EXPECT_EQ(model.CellValue(0, 15), 25.0);
  EXPECT_EQ(model.CellValue(1, 0), 26.0);
  EXPECT_TRUE(form->flags.HasModel);  // the result's forward run followed
  EXPECT_FALSE(form->flags.ModelChanged);

  // A profiler that cannot be started ends the run before any model change.
  form->services.ProfilerPath = (fs::path(QV_BINARY_DIR) / "no-such-profiler").string();
  form->abcToolbarButton1->click();
  EXPECT_EQ(messages.Count("Could not execute command line!"), 1);
  EXPECT_EQ(model.CellValue(1, 0), 26.0);
  EXPECT_TRUE(CommandsEnabled());
}

TEST_F(CalcControl, ASecondPressEndsTheProfilerThisProgramStarted) {
  OpenExample("wenner_ip_flat.qvd");
  form->inversion.InversionStyle = 5;
  form->services.ProfilerPath = QV_FAKE_ENGINE;
  qputenv("QV_FAKE_ENGINE_MODE", "profilerwait");
  TMainForm::WriteProfilerInput = [](TMainForm&, const std::string& path) {
    std::ofstream(path, std::ios::trunc) << "profiler input\n";
    return true;
  };
  std::error_code ec;
  fs::remove(ExchangeFile("profiler.dat"), ec);
  bool wasRunning = false, enabledDuringRun = true;
  QString shown;
  QTimer::singleShot(300, form.get(), [&] {
    wasRunning = form->EngineProcess->Running();
    enabledDuringRun = CommandsEnabled();
    shown = form->StatusText(7);
    form->abcToolbarButton1->click();
  });
  QElapsedTimer clock;
  clock.start();
  form->abcToolbarButton1->click();
  EXPECT_LT(clock.elapsed(), 20000);  // the profiler did not run to its own end
  EXPECT_TRUE(wasRunning);
  EXPECT_FALSE(enabledDuringRun);
  EXPECT_TRUE(shown.startsWith("Iteration")) << shown.toStdString();
  EXPECT_FALSE(form->EngineProcess->Running());
  // The run goes on without a result: the start value in every cell, and its forward run.
  EXPECT_TRUE(messages.Messages().empty());
  const TTModelSection2d& model = *form->TModelSection2d1;
  ASSERT_EQ(model.ZNodes.Length(), 17);
  EXPECT_EQ(model.CellValue(0, 0), model.HalfspaceValue);
  EXPECT_TRUE(form->flags.HasModel);
  EXPECT_FALSE(form->CalcRunning);
  EXPECT_EQ(form->InversionImageIndex, 0);
  EXPECT_TRUE(CommandsEnabled());
}

// The whole path on screen: open, press "Inversion", wait. The window keeps handling
// its events, the RMS shown falls from iteration to iteration, and the model pane
// shows the inverted two-layer ground.
TEST_F(CalcControl, AnInversionInProcessUpdatesTheWindowAfterEveryIteration) {
  // The titles are mini-markup, drawn as the program draws them.
  MarkupTextDrawer markup;
  const platform::ChartTextDrawer* plain = platform::SetChartTextDrawer(&markup);
  struct Restore {
    const platform::ChartTextDrawer* drawer;
    ~Restore() { platform::SetChartTextDrawer(drawer); }
  } restore{plain};
  OpenExample("wenner_ip_flat.qvd");
  form->inversion.IterNumb = 4;
  std::vector<QString> rmsTexts;
  int timerShots = 0;
  QTimer watch;
  watch.setInterval(0);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    ++timerShots;
    if (form->CalcRunning && (rmsTexts.empty() || rmsTexts.back() != form->StatusText(6)))
      rmsTexts.push_back(form->StatusText(6));
  });
  watch.start();
  form->abcToolbarButton1->click();
  watch.stop();
  EXPECT_TRUE(messages.Messages().empty());
  EXPECT_GT(timerShots, 10);

  std::vector<double> rms;
  for (const QString& text : rmsTexts) {
    // "Misfit 12.3 %"
    const double value = StrToValue(text.section(' ', 1, 1).toStdString());
    if (value != NoValue) rms.push_back(value);
  }
  ASSERT_GE(rms.size(), 3u);
  EXPECT_LT(rms.back(), 0.5 * rms.front());

  // The ground of the example: 50 ohm m over 200 ohm m below 4 m.
  const TTModelSection2d& model = *form->TModelSection2d1;
  const int middle = model.LastColumn / 2;
  double shallow = 0.0, deep = 0.0;
  for (int r = 0; r <= model.LastRow; ++r) {
    const double z = 0.5 * (model.ZNodes[r] + model.ZNodes[r + 1]);
    if (z < 2.0) shallow = std::max(shallow, model.CellValue(middle, r));
    if (z > 8.0 && z < 12.0) deep = std::max(deep, model.CellValue(middle, r));
  }
  EXPECT_LT(shallow, 80.0);
  EXPECT_GT(deep, 120.0);

  QTest::qWait(50);
  const QImage picture = form->grab().toImage();
  EXPECT_TRUE(picture.save(QString(QV_BINARY_DIR) + "/mainwindow_inversion.png"));
  // The model pane is drawn in many colours, not in the one of a uniform model.
  const QRect area(form->ModelPane->mapTo(form.get(), QPoint(0, 0)), form->ModelPane->size());
  std::set<QRgb> colours;
  for (int y = area.top(); y < area.bottom(); y += 3)
    for (int x = area.left(); x < area.right(); x += 3) {
      const QColor c = picture.pixelColor(x, y);
      if (c.red() != c.green() || c.green() != c.blue()) colours.insert(c.rgb());
    }
  EXPECT_GT(colours.size(), 20u);
  EXPECT_TRUE(CommandsEnabled());
}

}  // namespace
}  // namespace qv
