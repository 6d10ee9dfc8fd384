#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/inversion_steps.h"
#include "engine/tests/inversion_run_support.h"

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

TEST(InversionDriver, ExitTests) {
  struct Case {
    const char* name;
    bool useIterCount;
    int iterCount;
    bool useTarget;
    double target;
    int iterations;  // -1: fewer than the limit of 12
  };
  for (const Case& c : {Case{"iteration limit", true, 2, false, 0.0, 2},
                        Case{"RMS target reached at once", true, 12, true, 1000.0, 1},
                        Case{"RMS target, limit first", true, 1, true, 1e-9, 1}}) {
    SCOPED_TRACE(c.name);
    SmallRun run;
    run.calc.useIterCount = c.useIterCount;
    run.calc.iterCount = c.iterCount;
    run.calc.useTargetRMS = c.useTarget;
    run.calc.targetRMS = c.target;
    run.calc.Invert();
    EXPECT_EQ(run.Iterations(), c.iterations);
    EXPECT_EQ(run.calc.IterHistory.lists[0].Length(), c.iterations);
  }
}

// Without an iteration limit and with an RMS target that cannot be reached the run
// ends at the hard cap.
TEST(InversionDriver, RunWithoutLimitEndsAtTheCap) {
  InversionRun run(6);
  run.OneParameter();
  run.ObserveResistivity(run.Uniform(100.0), run.Uniform(50.0), 0.02);
  run.calc.useIterCount = false;
  run.calc.useTargetRMS = true;
  run.calc.targetRMS = 0.0;
  run.calc.Invert();
  EXPECT_EQ(run.calc.IterationNumber, kIterationCap);
}

// "UseRMSred": the run ends at the first iteration whose objective falls by less than
// "RMSred" percent (here 12 %; the fall of this run shrinks from about 90 % to 10 %).
TEST(InversionDriver, ReductionStop) {
  SmallRun run;
  std::vector<double> objectives;
  run.calc.OnRefreshModel = [&](ResForwardInvers& calc) {
    objectives.push_back(calc.rmsAfterStep);
  };
  run.calc.iterCount = 12;
  run.calc.useRmsReduction = true;
  run.calc.rmsReduction = 12.0;
  run.calc.Invert();
  const int n = static_cast<int>(objectives.size()) - 1;  // the last is the end's refresh
  ASSERT_GE(n, 2);
  EXPECT_LT(n, 12);
  auto fall = [&](int i) {
    return (objectives[i - 1] - objectives[i]) / objectives[i - 1] * 100.0;
  };
  EXPECT_LT(fall(n - 1), 12.0);
  for (int i = 1; i < n - 1; ++i) EXPECT_GE(fall(i), 12.0) << "iteration " << i + 1;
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
  std::vector<std::string> withRms;
  for (const std::string& s : run.host.Statuses())
    if (s.find(" RMS ") != std::string::npos) withRms.push_back(s);
  ASSERT_FALSE(withRms.empty());
  EXPECT_EQ(withRms.front(), "Sensitivity matrix calculation Iter 1 RMS *");

  // Iteration 1: the texts in their order, "Done... Iter 1" straight before the refresh.
  const int iteration = IndexOf(log, "Iteration 1");
  const int sensitivity = IndexOf(log, "Sensitivity matrix calculation Iter 1 RMS *");
  const int solve = IndexOf(log, "System solution Iter 1 RMS *");
  const int done = IndexOf(log, "Done 100%Iter 1 RMS *");
  ASSERT_NE(iteration, -1);
  EXPECT_LT(iteration, sensitivity);
  EXPECT_LT(sensitivity, solve);
  EXPECT_LT(solve, done);
  int refresh = IndexOf(log, "event:RefreshModel", done);
  ASSERT_GT(refresh, done);
  const std::string& finished = log[refresh - 1];
  EXPECT_EQ(finished.rfind("Done... Iter 1 RMS ", 0), 0u) << finished;
  const std::string value = finished.substr(std::string("Done... Iter 1 RMS ").size());
  EXPECT_NE(value, "*");
  // The two OnAfterCalcStep of the iteration come between the solve and the refresh.
  EXPECT_GE(std::count(log.begin() + done, log.begin() + refresh, "event:AfterCalcStep"), 2);
  // The next iteration shows what this one reached.
  EXPECT_NE(IndexOf(log, "Sensitivity matrix calculation Iter 2 RMS " + value, refresh), -1);

  // The end: OnAfterCalc, one more refresh, the status emptied.
  const int afterCalc = IndexOf(log, "event:AfterCalc");
  ASSERT_NE(afterCalc, -1);
  EXPECT_EQ(log[afterCalc + 1], "event:RefreshModel");
  EXPECT_EQ(log.back(), "");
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
// the second iteration on) is not applied: the model stays, the iteration is marked and
// the texts keep the last RMS reached.
TEST(InversionDriver, RejectedUpdateKeepsModelAndLastRms) {
  SmallRun run;
  run.calc.iterCount = 3;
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
  const std::string first = valueOf("Done... Iter 1 RMS ");
  EXPECT_NE(first, "missing");
  EXPECT_EQ(valueOf("Done... Iter 2 RMS "), first);
  EXPECT_EQ(valueOf("Sensitivity matrix calculation Iter 3 RMS "), first);
  EXPECT_EQ(valueOf("Done... Iter 3 RMS "), first);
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
  EXPECT_EQ(run.host.Statuses().back(),
            "During inversion, parameters went out of range. Change range for better RMS");
  EXPECT_FALSE(run.calc.ParametersClamped);
  for (const arofdoubleM& column : run.calc.SectionGrid)
    for (const double v : column) {
      EXPECT_LE(v, 50.0);
      EXPECT_GE(v, 1.0);
    }
}

}  // namespace
}  // namespace qv
