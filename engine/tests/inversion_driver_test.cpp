#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/inversion_steps.h"
#include "engine/tests/inversion_run_support.h"
#include "numeric/relative_misfit.h"

// The course of an inversion run: its exits, the stop request, the preparation-only
// run, the status texts and events of an iteration, a rejected update and the report of
// values cut at their limits.
namespace qv {
namespace {

using inversion_run_testing::InversionRun;

// A short line whose data come from a block model; one parameter per cell.
struct SmallRun : InversionRun {
  explicit SmallRun(int electrodes = 12, int maxLevel = 6)
      : InversionRun(electrodes, false, maxLevel) {
    ararofdoubleM truth = Uniform(100.0);
    for (int c = 8; c <= 13 && c < truth.Length(); ++c)
      for (int r = 2; r <= 5; ++r) truth[c][r] = 20.0;
    ObserveResistivity(truth, Uniform(100.0));
    BindEvents();
  }
  int Iterations() const { return calc.IterationNumber; }
};

int IndexOf(const std::vector<std::string>& log, const std::string& entry, int from = 0) {
  const auto it = std::find(log.begin() + from, log.end(), entry);
  return it == log.end() ? -1 : static_cast<int>(it - log.begin());
}

// The first entry from `from` on that begins with prefix.
int IndexOfPrefix(const std::vector<std::string>& log, const std::string& prefix, int from = 0) {
  for (int i = from; i < static_cast<int>(log.size()); ++i)
    if (log[static_cast<std::size_t>(i)].rfind(prefix, 0) == 0) return i;
  return -1;
}

TEST(InversionDriver, ExitTests) {
  struct Case {
    const char* name;
    bool useIterCount;
    int iterCount;
    bool useTarget;
    double target;
    int iterations;
    bool window;  // OnRefreshModel bound
  };
  for (const Case& c : {Case{"iteration limit", true, 2, false, 0.0, 2, true},
                        Case{"RMS target reached at once", true, 12, true, 1000.0, 1, true},
                        Case{"RMS target without a window", true, 12, true, 1000.0, 1, false},
                        Case{"RMS target, limit first", true, 1, true, 1e-9, 1, true}}) {
    SCOPED_TRACE(c.name);
    SmallRun run;
    if (!c.window) run.calc.OnRefreshModel = nullptr;
    run.calc.useIterCount = c.useIterCount;
    run.calc.iterCount = c.iterCount;
    run.calc.useTargetRMS = c.useTarget;
    run.calc.targetRMS = c.target;
    run.calc.Invert();
    EXPECT_EQ(run.Iterations(), c.iterations);
    EXPECT_EQ(run.calc.IterHistory.lists[0].Length(), c.window ? c.iterations : 0);
  }
}

// Without an iteration limit and with an RMS target that cannot be reached (the data
// carry 2 % noise) the run ends when its RMS no longer falls, well before the hard cap,
// and says so.
TEST(InversionDriver, RunWithoutLimitEndsWhenTheRmsNoLongerFalls) {
  InversionRun run(6);
  run.OneParameter();
  run.ObserveResistivity(run.Uniform(100.0), run.Uniform(50.0), 0.02);
  ASSERT_TRUE(run.calc.CalcForward(false));
  std::vector<double> rms{run.calc.CalcRMS()};
  run.calc.OnRefreshModel = [&](ResForwardInvers& calc) { rms.push_back(calc.lastRMS); };
  run.calc.useIterCount = false;
  run.calc.useTargetRMS = true;
  run.calc.targetRMS = 0.0;
  run.calc.Invert();
  const int n = run.calc.IterationNumber;
  EXPECT_LT(n, kIterationCap);
  ASSERT_GE(n, kStallIterations);
  ASSERT_EQ(static_cast<int>(rms.size()), n + 2);  // the start, every iteration, the end
  for (int i = n - kStallIterations + 1; i <= n; ++i)
    EXPECT_LT((rms[i - 1] - rms[i]) / rms[i - 1] * 100.0, kStallFall) << "iteration " << i;
  EXPECT_EQ(run.host.Statuses().back(), StalledNote(n));
}

// "UseRMSred" 5 %: the run ends at the first iteration whose RMS, the one the window
// shows, falls by less than 5 %. With 3 % noise the RMS levels out (its falls: 74, 75,
// 11, 5.6, 4.0 % ...) while the objective still falls by 6 to 8 % an iteration.
TEST(InversionDriver, ReductionStop) {
  InversionRun run(12);
  ararofdoubleM truth = run.Uniform(100.0);
  for (int c = 8; c <= 13 && c < truth.Length(); ++c)
    for (int r = 2; r <= 5; ++r) truth[c][r] = 20.0;
  run.ObserveResistivity(truth, run.Uniform(100.0), 0.03);
  ASSERT_TRUE(run.calc.CalcForward(false));  // the start model's RMS
  std::vector<double> rms{run.calc.CalcRMS()};
  run.calc.OnRefreshModel = [&](ResForwardInvers& calc) { rms.push_back(calc.lastRMS); };
  run.calc.iterCount = 12;
  run.calc.useRmsReduction = true;
  run.calc.rmsReduction = 5.0;
  run.calc.Invert();
  const int n = run.calc.IterationNumber;
  ASSERT_EQ(static_cast<int>(rms.size()), n + 2);  // the start, every iteration, the end
  ASSERT_GE(n, 2);
  EXPECT_LT(n, 12);
  auto fall = [&](int i) { return (rms[i - 1] - rms[i]) / rms[i - 1] * 100.0; };
  EXPECT_LT(fall(n), 5.0);
  for (int i = 1; i < n; ++i) EXPECT_GE(fall(i), 5.0) << "iteration " << i;
}

TEST(InversionDriver, StopDuringTheFirstJacobian) {
  SmallRun run;
  const ararofdoubleM start = InversionRun::CopyOf(run.calc.model);
  run.calc.OnAfterCalcStep = [&](ResForwardInvers& calc) {
    if (calc.IterationNumber == 1) calc.stopRequest = true;
  };
  run.calc.Invert();
  const std::vector<std::string>& log = run.host.log;
  EXPECT_NE(IndexOf(log, "event:AfterCalc"), -1);
  EXPECT_TRUE(run.calc.IterHistory.lists[0].IsEmpty());
  EXPECT_TRUE(run.calc.IterHistory.lists[1].IsEmpty());
  ASSERT_EQ(run.calc.SectionGrid.Length(), start.Length());
  for (int c = 0; c < start.Length(); ++c)
    for (int r = 0; r < start[c].Length(); ++r)
      ASSERT_NEAR(run.calc.SectionGrid[c][r], start[c][r], 1e-12 * start[c][r]);
  EXPECT_FALSE(run.calc.busy);
  EXPECT_EQ(run.host.Statuses().back(), "");
}

// Asks for the stop inside the solve of the second smoothing trial, after the first
// trial's forward run: the solve then ends without a forward run of its own.
struct StopInSecondTrialSolve : inversion_run_testing::RunHost {
  void ProcessMessages() override {
    RunHost::ProcessMessages();
    if (calc && forwardRuns >= 2 && calc->appliedSmoothing != forwardSmoothing.back())
      calc->stopRequest = true;
  }
};

// The model the window is left with and the calculated data belong together: the data
// are the forward response of that model, not of the trial solved before the stop.
TEST(InversionDriver, AStopDuringTheSmoothingSearchLeavesTheModelWithItsOwnData) {
  SmallRun run;
  StopInSecondTrialSolve host;
  host.calc = &run.calc;
  run.calc.SetHost(&host);
  run.calc.lineSearch = true;
  run.calc.Invert();
  ASSERT_GE(host.forwardRuns, 2);
  EXPECT_TRUE(run.calc.IterHistory.lists[0].IsEmpty());
  std::vector<double> shown;
  for (const source& s : run.calc.data)
    for (int j = 0; j < ReceiverCount(s); ++j) shown.push_back(s.appCalc[j]);
  const double shownRMS = run.calc.lastRMS;

  run.calc.model = InversionRun::CopyOf(run.calc.SectionGrid);
  ASSERT_TRUE(run.calc.CalcForward(false));
  std::size_t k = 0;
  for (const source& s : run.calc.data)
    for (int j = 0; j < ReceiverCount(s); ++j, ++k)
      ASSERT_NEAR(shown[k], s.appCalc[j], 1e-9 * std::abs(s.appCalc[j])) << "datum " << k;
  EXPECT_DOUBLE_EQ(shownRMS, run.calc.CalcRMS());
}

TEST(InversionDriver, PrepareOnlyBuildsNoMeshAndFiresNoEvent) {
  InversionRun run(12);  // no forward run yet: no mesh
  run.BindEvents();
  run.Settings([](CalcSettings& s) { s.PrepareOnly = true; });
  run.calc.Invert();
  EXPECT_TRUE(run.calc.nodes.IsEmpty());
  for (const std::string& entry : run.host.log)
    EXPECT_EQ(entry.rfind("event:", 0), std::string::npos);
  EXPECT_FALSE(run.calc.busy);
  EXPECT_EQ(run.calc.progressSteps, run.calc.iterCount * (run.calc.waveCount + 2));
  EXPECT_EQ(run.calc.IterationNumber, 0);
}

TEST(InversionDriver, StatusTextsAndEventsInOrder) {
  SmallRun run;
  run.calc.iterCount = 2;
  run.calc.Invert();
  const std::vector<std::string>& log = run.host.log;
  // Every text of a pass carries the data misfit (in percent, as panel 6 shows it) of the
  // model the pass started from, the first one that of the start model.
  std::vector<std::string> withMisfit;
  for (const std::string& s : run.host.Statuses())
    if (s.find(" misfit ") != std::string::npos) withMisfit.push_back(s);
  ASSERT_FALSE(withMisfit.empty());
  const std::string first = "Sensitivity matrix calculation Iter 1";
  ASSERT_EQ(withMisfit.front().rfind(first + " misfit ", 0), 0u) << withMisfit.front();
  const std::string start = withMisfit.front().substr(first.size());
  EXPECT_NE(start, " misfit *");

  // Iteration 1: the texts in their order, "Done... Iter 1" straight before the refresh.
  const int iteration = IndexOf(log, "Iteration 1");
  const int sensitivity = IndexOf(log, "Sensitivity matrix calculation Iter 1" + start);
  const int solve = IndexOf(log, "System solution Iter 1" + start);
  const int done = IndexOf(log, "Done 100%Iter 1" + start);
  ASSERT_NE(iteration, -1);
  EXPECT_LT(iteration, sensitivity);
  EXPECT_LT(sensitivity, solve);
  EXPECT_LT(solve, done);
  int refresh = IndexOf(log, "event:RefreshModel", done);
  ASSERT_GT(refresh, done);
  const std::string& finished = log[refresh - 1];
  EXPECT_EQ(finished.rfind("Done... Iter 1 misfit ", 0), 0u) << finished;
  const std::string value = finished.substr(std::string("Done... Iter 1 misfit ").size());
  EXPECT_NE(value, "*");
  EXPECT_EQ(finished, "Done... Iter 1 " + MisfitFigure(run.calc.IterHistory.lists[0][0].rms));
  // The two OnAfterCalcStep of the iteration come between the solve and the refresh.
  EXPECT_GE(std::count(log.begin() + done, log.begin() + refresh, "event:AfterCalcStep"), 2);
  // The next iteration shows what this one reached.
  EXPECT_NE(IndexOf(log, "Sensitivity matrix calculation Iter 2 misfit " + value, refresh), -1);

  // The end: OnAfterCalc, one more refresh, the status emptied and, as the two
  // iterations left the misfit still falling, the note that the limit ended the run.
  const int afterCalc = IndexOf(log, "event:AfterCalc");
  ASSERT_NE(afterCalc, -1);
  EXPECT_EQ(log[afterCalc + 1], "event:RefreshModel");
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[log.size() - 2], "");
  EXPECT_EQ(
      log.back().rfind("Stopped at the iteration limit (2) while the misfit still falls (", 0), 0u)
      << log.back();
  EXPECT_EQ(run.host.historySaves, 2);
  EXPECT_EQ(run.calc.IterHistory.lists[0].Length(), 2);
}

TEST(InversionDriver, QuietRunFiresNoRefresh) {
  SmallRun run;
  run.calc.iterCount = 2;
  // A windowed run hands over its cell-parameter map.
  ASSERT_TRUE(run.calc.AssignCellsFromPolygons());
  run.Settings([](CalcSettings& s) { s.QuietInversion = true; });
  run.calc.Invert();
  EXPECT_EQ(IndexOf(run.host.log, "event:RefreshModel"), -1);
  EXPECT_NE(IndexOf(run.host.log, "event:AfterCalc"), -1);
  EXPECT_EQ(run.host.historySaves, 0);
  // The history still follows the run: the handler is bound.
  EXPECT_EQ(run.calc.IterHistory.lists[0].Length(), 2);
}

// An update far beyond any reasonable step (here forced by column scales of 1e-6 from
// the second iteration on) is not applied, nor searched along with "Length step": the
// model stays, the iteration is marked and the texts keep the last misfit reached.
TEST(InversionDriver, RejectedUpdateKeepsModelAndLastRms) {
  SmallRun run;
  run.calc.iterCount = 3;
  run.Settings([](CalcSettings& s) { s.Lengthstepoptimize1 = true; });
  run.calc.OnRefreshModel = [&](ResForwardInvers& calc) {
    run.host.log.emplace_back("event:RefreshModel");
    for (double& s : calc.ParamScale) s = 1e-6;
  };
  run.calc.Invert();
  const ariterrec& history = run.calc.IterHistory.lists[0];
  ASSERT_EQ(history.Length(), 3);
  EXPECT_FALSE(history[0].updateRejected);
  EXPECT_TRUE(history[1].updateRejected);
  EXPECT_TRUE(history[2].updateRejected);
  for (int c = 0; c < history[0].grid.Length(); ++c)
    for (int r = 0; r < history[0].grid[c].Length(); ++r)
      ASSERT_EQ(history[1].grid[c][r], history[0].grid[c][r]);
  EXPECT_DOUBLE_EQ(history[1].rms, history[0].rms);

  const std::vector<std::string> statuses = run.host.Statuses();
  auto valueOf = [&](const std::string& prefix) {
    for (const std::string& s : statuses)
      if (s.rfind(prefix, 0) == 0) return s.substr(prefix.size());
    return std::string("missing");
  };
  const std::string first = valueOf("Done... Iter 1 misfit ");
  EXPECT_NE(first, "missing");
  EXPECT_EQ(valueOf("Done... Iter 2 misfit "), first);
  EXPECT_EQ(valueOf("Sensitivity matrix calculation Iter 3 misfit "), first);
  EXPECT_EQ(valueOf("Done... Iter 3 misfit "), first);
}

// The starting smoothing factor: relative to the system's size (N data rows, P
// parameters) with line search off and without the automatic factor; "DampingFac" is
// then left at 1. The working factor falls by "facdec" after every iteration.
TEST(InversionDriver, StartingSmoothingFactor) {
  struct Case {
    bool lineSearch, automatic;
  };
  for (const Case& c : {Case{false, false}, Case{true, false}, Case{false, true}}) {
    SCOPED_TRACE(testing::Message()
                 << "line search " << c.lineSearch << " automatic " << c.automatic);
    SmallRun run;
    run.calc.lineSearch = c.lineSearch;
    run.Settings([&](CalcSettings& s) { s.CheckBox4 = c.automatic; });
    ASSERT_TRUE(run.calc.SetUpInversion());
    const double N = run.calc.dataRowCount, P = run.calc.parameterCount;
    const bool relative = !c.lineSearch && !c.automatic;
    EXPECT_DOUBLE_EQ(run.calc.workingSmoothing, relative ? 0.1 * N / P : 0.1);
    EXPECT_DOUBLE_EQ(run.calc.damping, c.lineSearch ? 0.1 : 1.0);
  }
  // N = 2P doubles 0.1 (40 data, 20 parameters: one per row band).
  SmallRun run(13, 5);
  run.calc.groupsGiven = true;
  const int rows = run.calc.model[0].Length(), data = DatumCount(run.calc.data);
  ASSERT_EQ(data % 2, 0);
  run.calc.cellGroups = Points(rows);
  // One group per row, and as many columns per group as make P = N / 2 on the top rows.
  for (int j = 0; j < rows; ++j) run.calc.cellGroups[j] = {run.calc.model.Length(), 0};
  const int P = data / 2;
  for (int j = 0; j < P - 1; ++j) run.calc.cellGroups[j] = {run.calc.model.Length(), j + 1};
  ASSERT_TRUE(run.calc.SetUpInversion());
  ASSERT_EQ(run.calc.parameterCount, P);
  EXPECT_DOUBLE_EQ(run.calc.workingSmoothing, 0.2);

  SmallRun halving;
  halving.calc.facdec = 2.0;
  halving.calc.iterCount = 3;
  std::vector<double> factors;
  halving.calc.OnRefreshModel = [&](ResForwardInvers& calc) {
    factors.push_back(calc.workingSmoothing);
  };
  halving.calc.Invert();
  ASSERT_GE(factors.size(), 3u);
  // Each refresh sees the factor of its iteration; the next is half of it.
  EXPECT_DOUBLE_EQ(factors[1], factors[0] / 2.0);
}

TEST(InversionDriver, ValuesCutAtTheirLimitsAreReportedAtTheEnd) {
  SmallRun run;
  run.calc.iterCount = 2;
  // Every cell's own limits (0, 50) inside the common (1, 10000): held in [1, 50].
  run.calc.cellBounds = ararofcomplexM(run.calc.model.Length());
  for (arofcomplexM& column : run.calc.cellBounds)
    column = arofcomplexM(run.calc.model[0].Length(), complex{0.0, 50.0});
  run.calc.Invert();
  EXPECT_EQ(run.host.Statuses().back().rfind(
                "During inversion, parameters went out of range. Change range for better RMS", 0),
            0u)
      << run.host.Statuses().back();
  EXPECT_FALSE(run.calc.ParametersClamped);
  for (const arofdoubleM& column : run.calc.SectionGrid)
    for (const double v : column) {
      EXPECT_LE(v, 50.0);
      EXPECT_GE(v, 1.0);
    }
}

// Line search: the first iteration scans 6 values of lambda over [I / 3, 3 I] (I the
// initial smoothing estimate), the next starts at 9 max(I / 100, 0.3 lambda), lambda the
// first iteration's choice. With "Display process" the progress plot follows.
TEST(InversionDriver, LineSearchIntervals) {
  SmallRun run;
  run.calc.lineSearch = true;
  run.calc.iterCount = 2;
  run.Settings([](CalcSettings& s) { s.Displayprocess1 = true; });
  run.calc.Invert();
  const std::vector<double>& f = run.host.forwardSmoothing;  // [0]: the set-up's run
  ASSERT_GE(f.size(), 9u);
  const double initial = run.calc.InitialSmoothing;
  EXPECT_NEAR(f[1], 3.0 * initial, 1e-12 * initial);
  EXPECT_NEAR(f[6], initial / 3.0, 1e-12 * initial);
  const double chosen = f[7];
  const double low = std::max(initial / 100.0, 0.3 * chosen);
  EXPECT_NEAR(f[8], 9.0 * low, 1e-9 * low);
  EXPECT_EQ(run.host.progressStarts, std::vector<int>{2});
  EXPECT_EQ(run.host.progressRefreshes, (std::vector<bool>{true, false}));
  EXPECT_NE(IndexOfPrefix(run.host.log, "Smoothing factor optimization 0% Iter 1 misfit "), -1);
}

TEST(InversionDriver, LengthStepSearchFollowsTheSolve) {
  SmallRun run;
  run.calc.iterCount = 1;
  run.Settings([](CalcSettings& s) { s.Lengthstepoptimize1 = true; });
  run.calc.Invert();
  const std::vector<std::string>& log = run.host.log;
  const int done = IndexOfPrefix(log, "Done 100%Iter 1 misfit ");
  const int search = IndexOfPrefix(log, "Length-step calculation Iter 1 misfit ");
  const int searched = IndexOfPrefix(log, "Length-step done Iter 1 misfit ");
  ASSERT_NE(done, -1);
  EXPECT_LT(done, search);
  EXPECT_LT(search, searched);
  // The set-up's forward run, the full step, then one to three of the search.
  EXPECT_GE(run.host.forwardRuns, 3);
  EXPECT_LE(run.host.forwardRuns, 5);
}

// "Statistic(betta)": a direction from the columns' correlation with the residual, four
// trial steps from 0.1 to 2 and the chosen one: five forward runs per iteration.
TEST(InversionDriver, StatisticalStyleLowersTheMisfit) {
  SmallRun run;
  run.calc.inversionStyle = StyleStatistic;
  run.calc.iterCount = 2;
  ASSERT_TRUE(run.calc.CalcForward(false));  // the start model's misfit
  const double start = run.calc.CalcRMS();
  run.host.forwardRuns = 0;
  run.calc.Invert();
  const ariterrec& history = run.calc.IterHistory.lists[0];
  ASSERT_EQ(history.Length(), 2);
  EXPECT_LT(history[0].rms, start);
  EXPECT_LE(history[1].rms, history[0].rms);
  EXPECT_EQ(run.host.forwardRuns, 1 + 2 * 5);
}

// Data that the start model fits bit for bit: the statistical direction has no residual
// to follow and leaves the model as it is (no 0 / 0).
TEST(InversionDriver, StatisticalStyleOnAnExactFitKeepsTheModel) {
  InversionRun run(12);
  run.calc.inversionStyle = StyleStatistic;
  run.calc.iterCount = 1;
  run.ObserveResistivity(run.Uniform(100.0), run.Uniform(100.0));
  run.BindEvents();
  // The grid of 100 ohm-m as the set-up leaves it, and its data as observed.
  ASSERT_TRUE(run.calc.SetUpInversion());
  for (source& s : run.calc.data)
    for (int j = 0; j < ReceiverCount(s); ++j) {
      s.resObs[j] = s.dvCalc[j];
      s.appObs[j] = s.appCalc[j];
    }
  const ararofdoubleM start = InversionRun::CopyOf(run.calc.model);
  while (run.calc.RunIteration()) {
  }
  run.calc.FinishInversion();
  for (int c = 0; c < start.Length(); ++c)
    for (int r = 0; r < start[c].Length(); ++r) ASSERT_EQ(run.calc.model[c][r], start[c][r]);
  EXPECT_EQ(run.calc.IterHistory.lists[0].back().rms, 0.0);
}

TEST(InversionDriver, WholeModelRunReturnsTheVisibleGrid) {
  SmallRun run;
  run.calc.iterCount = 1;
  const int columns = run.calc.model.Length(), rows = run.calc.model[0].Length();
  run.Settings([](CalcSettings& s) { s.Wholemodelinv1 = true; });
  run.calc.Invert();
  ASSERT_EQ(run.calc.IterHistory.lists[0].Length(), 1);
  ASSERT_EQ(run.calc.SectionGrid.Length(), columns);
  for (const arofdoubleM& column : run.calc.SectionGrid) EXPECT_EQ(column.Length(), rows);
  EXPECT_GT(run.calc.model.Length(), columns);  // the inverted grid took in the extension
  EXPECT_FALSE(run.calc.WholeModel);
  EXPECT_TRUE(run.host.modelChanged);
  EXPECT_EQ(run.calc.cellGroups.Length(), rows);
}

// A run that refuses to start says why and runs nothing; the iteration number and the
// RMS of the run before it do not stay to pass for its own, and the end event tells the
// window so. A data set whose indexes do not fit its electrode list is refused before
// anything else, unusable limits in the set-up.
TEST(InversionDriver, ARefusedRunLeavesNoIterationOrRmsOfAnEarlierOne) {
  struct Case {
    const char* name;
    void (*spoil)(InversionRun&);
    const char* says;
  };
  const Case cases[] = {
      {"a bad electrode index", [](InversionRun& r) { r.calc.data[0].mIndex[0] = 999; },
       "electrode index 999"},
      {"equal limits of the bounded inversion",
       [](InversionRun& r) {
         r.Settings([](CalcSettings& s) {
           s.Limbasedinv1 = true;
           s.minres0 = s.maxres0 = 100.0;
         });
       },
       "limits of the bounded inversion"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SmallRun run;
    run.calc.iterCount = 1;
    run.calc.Invert();
    ASSERT_EQ(run.calc.IterationNumber, 1);
    ASSERT_NE(run.calc.lastRMS, NoValue);
    ASSERT_TRUE(run.messages.Messages().empty());
    c.spoil(run);
    run.host.log.clear();
    run.calc.Invert();
    ASSERT_EQ(run.messages.Messages().size(), 1u);
    EXPECT_NE(run.messages.Messages()[0].find(c.says), std::string::npos);
    EXPECT_EQ(std::count(run.host.log.begin(), run.host.log.end(), "event:AfterCalc"), 1);
    EXPECT_EQ(std::count(run.host.log.begin(), run.host.log.end(), "event:RefreshModel"), 0);
    EXPECT_FALSE(run.calc.busy);
    EXPECT_EQ(run.calc.IterationNumber, 0);
    EXPECT_EQ(run.calc.lastRMS, NoValue);
  }
}

// Without a coefficient set (0, or -1 from "Automatic  IP  scale") the IP scale is 10 x
// the automatic coefficient of the data (the test host answers 1); a coefficient set
// stays, unless "Automatic  IP  scale" is checked, which makes it anew from every run's
// data; the no-value mark keeps the scale linear. In resistivity mode the focusing
// reference from the other parameter needs the scale as well.
TEST(InversionDriver, TheIPScaleIsTheAutomaticOneUntilACoefficientIsSet) {
  struct Case {
    const char* name;
    int mode;
    double coefficient;
    bool automaticItem;
    double expected;
  };
  const Case cases[] = {
      {"IP, none set", 1, 0.0, false, 10.0},
      {"IP, the automatic mark", 1, -1.0, false, 10.0},
      {"IP, one set", 1, 3.0, false, 3.0},
      {"IP, one set but the automatic item checked", 1, 3.0, true, 10.0},
      {"IP, linear", 1, NoValue, false, NoValue},
      {"resistivity focused on the chargeabilities", 0, 0.0, false, 10.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InversionRun run(12, true);
    if (c.mode == 1) {
      run.ObserveChargeability(run.Uniform(100.0), run.Uniform(2.0), run.Uniform(1.0));
    } else {
      run.ObserveResistivity(run.Uniform(100.0), run.Uniform(100.0));
      run.calc.modelRes = run.Uniform(2.0);
      run.calc.inversionStyle = StyleFocused;
      run.calc.setupChoice = 1;
    }
    run.calc.ipPseudoLogCoefficient = c.coefficient;
    run.Settings([&](CalcSettings& s) { s.Automaticethascale1 = c.automaticItem; });
    EXPECT_TRUE(run.calc.SetUpInversion());
    EXPECT_TRUE(run.messages.Messages().empty());
    EXPECT_EQ(run.calc.ipPseudoLogCoefficient, c.expected);
  }
}

// The focusing reference taken from the other parameter is that parameter's value in the
// group's own cell, also where the run widens the model grid: by the whole-model
// extension, or by water rows on top (water holds no chargeability).
TEST(InversionDriver, TheFocusingReferenceFromTheOtherParameterIsItsValueInTheSameCell) {
  for (const bool water : {false, true}) {
    SCOPED_TRACE(water ? "water rows" : "whole model");
    InversionRun run(12, true);
    run.ObserveResistivity(run.Uniform(100.0), run.Uniform(100.0));
    ararofdoubleM other = run.Uniform(0.0);
    for (int c = 0; c < other.Length(); ++c)
      for (int r = 0; r < other[c].Length(); ++r) other[c][r] = 1.0 + 0.25 * c + 0.01 * r;
    run.calc.modelRes = InversionRun::CopyOf(other);
    run.calc.inversionStyle = StyleFocused;
    run.calc.setupChoice = 1;
    run.calc.ipPseudoLogCoefficient = 2.0;
    int waterRows = 0;
    if (water) {
      waterRows = 2;
      run.calc.waterRows = waterRows;
      run.calc.waterRes = 0.5;
      run.calc.waterLevel = run.calc.waterSurface = -1.0;
      run.Settings([](CalcSettings& s) { s.WaterLevel = -1.0; });
      run.calc.SetupPaddedGrid(true, false);
    } else {
      run.Settings([](CalcSettings& s) { s.Wholemodelinv1 = true; });
    }
    ASSERT_TRUE(run.calc.SetUpInversion());
    ASSERT_TRUE(run.messages.Messages().empty());
    const int side = run.calc.AbsorbedSideColumns;
    if (!water) {
      EXPECT_GT(side, 0);
    }
    const arPoints& groups = run.calc.cellMap.parameterCells;
    ASSERT_EQ(run.calc.focusingReference.Length(), run.calc.parameterCount);
    for (int i = 0; i < groups.Length(); ++i) {
      const IntPoint cell = groups[i][0];
      const int column = std::clamp(cell.x - side, 0, other.High());
      const int row = cell.y - waterRows;
      const double value = row < 0 ? 0.0 : other[column][std::min(row, other[column].High())];
      EXPECT_DOUBLE_EQ(run.calc.focusingReference[i], run.calc.IPToModel(value))
          << "group " << i << " at " << cell.x << ", " << cell.y;
    }
  }
}

// "IP data" joins the IP data to a resistivity run as a cross-gradient partner: the run
// has the IP rows and parameters beside the main ones, and the partner's model goes to
// the section's polarizability grid and to the second history list.
TEST(InversionDriver, IPPartnerJoinsTheRun) {
  InversionRun run(12, true);
  ararofdoubleM truth = run.Uniform(100.0);
  inversion_run_testing::AddBlock(truth, 20.0);
  run.calc.modelRes = run.Uniform(2.0);  // the chargeabilities (%) beside the resistivity
  run.calc.ipPseudoLogCoefficient = 1.0;
  run.ObserveResistivity(truth, run.Uniform(100.0));
  run.BindEvents();
  run.Settings([](CalcSettings& s) { s.IPdata1 = true; });
  run.calc.iterCount = 2;
  run.calc.Invert();
  EXPECT_TRUE(run.messages.Messages().empty());
  const alliter& history = run.calc.IterHistory;
  ASSERT_EQ(history.lists[0].Length(), 2);
  const int receivers = DatumCount(run.calc.data);
  EXPECT_EQ(history.partner, 3);
  EXPECT_EQ(run.calc.dataRowCount, 2 * receivers);
  EXPECT_EQ(run.calc.parameterCount, 2 * run.calc.MainParameterCount);
  ASSERT_EQ(history.lists[1].Length(), 2);
  const ararofdoubleM& eta = run.calc.SectionPolarizabilityGrid;
  ASSERT_EQ(eta.Length(), run.calc.SectionGrid.Length());
  for (const arofdoubleM& column : eta)
    for (const double v : column) {
      EXPECT_GE(v, 0.0);
      EXPECT_LT(v, 20.0);
    }
}

}  // namespace
}  // namespace qv
