#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <algorithm>
#include <string>

#include "numeric/array_helpers.h"
#include "numeric/relative_misfit.h"
#include "platform/messages.h"
#include "platform/system_sound.h"
#include "tdip/td_preparation.h"
#include "tdip/tests/td_inversion_fixture.h"

namespace qv {
namespace {

using tdtest::Quadrupole;

using tdtest::InversionRun;

TEST(TDInvert, ChargeableBlockIsFoundFromAHomogeneousStart) {
  InversionRun run;
  run.ObserveBlockAndRestart();
  ResForwardInversTD& td = run.td;
  // Per iteration: the data term at its start and after the accepted step (both at the
  // iteration's trend factor), and the block's chargeability.
  std::vector<double> start, accepted, block;
  td.OnRefreshModel = [&](ResForwardInversTD& t) {
    if (run.ends > 0) return;  // the refresh after the end
    start.push_back(t.StartObjective);
    accepted.push_back(t.DataMisfit);
    block.push_back(run.BlockChargeability());
  };
  td.Invert();
  ASSERT_EQ(accepted.size(), 3u);
  for (size_t i = 0; i < accepted.size(); ++i) EXPECT_LT(accepted[i], start[i]) << i;
  // Every iteration brings the block closer to its chargeability.
  double previous = 0.05;
  for (double m : block) {
    EXPECT_LT(std::fabs(m - 0.2), std::fabs(previous - 0.2));
    previous = m;
  }
  EXPECT_NEAR(block.back(), 0.2, 0.005);
  EXPECT_FALSE(td.Inverting);
  ASSERT_EQ(td.ResultGrids[KindChargeability].Length(), td.ChargeGrid.Length());
  const IntPoint c = td.ParamCells[0][0];
  EXPECT_DOUBLE_EQ(td.ResultGrids[KindChargeability][c.x][c.y], 100.0 * block.back());
  EXPECT_TRUE(td.ResultGrids[KindResistivity].IsEmpty());
}

// Data files often carry unsigned resistances, so the prepared decays are percent of |R|,
// while the potential of the dipole-dipoles on this line is negative.
TEST(TDInvert, UnsignedDipoleDipoleDataFindTheBlock) {
  InversionRun run;
  ResForwardInversTD& td = run.td;
  const double block[4] = {100.0, 0.2, 0.1, 0.5};
  tdtest::SetGroupValues(td, 0, block);
  ASSERT_TRUE(td.BuildTDTimeFilter());
  ASSERT_TRUE(td.CalcForward(true));
  // The data set as such a file gives it: |R| and apparent chargeabilities in percent.
  int negative = 0;
  for (int i = 0; i < td.Data.Length(); ++i) {
    td::source& r = td.Data[i];
    negative += r.DCSigned[0] < 0.0 ? 1 : 0;
    r.DCObs = arofdoubleM{std::fabs(r.DCSigned[0])};
    grpar& g = run.sources[i].receivers[0];
    g.channels = CopyDoubles(g.channelsCalc);
  }
  ASSERT_GE(negative, 4);
  CopyTDChannels(td, run.sources, 5, false);
  for (arofdoubleM& col : td.ChargeGrid)
    for (double& v : col) v = 0.05;
  // From m 0.05 the logarithmic scale of chargeability takes a few steps to the block's
  // 0.2 and towards the ground's 0 (its lower limit, which it only approaches).
  td.MaxIterations = 5;
  td.Invert();
  EXPECT_NEAR(run.BlockChargeability(), 0.2, 0.005);
  // The calculated decays have the sign of the observed ones at every receiver (unturned,
  // those of the negative potentials were of the other sign, and the run drove m to 0).
  for (const td::source& r : td.Data)
    for (int k = 0; k < r.ChannelObs[0].Length(); ++k)
      EXPECT_GT(r.ChannelCalc[0][k] * r.ChannelObs[0][k], 0.0);
}

TEST(TDInvert, LimitBasedRunKeepsEveryValueInsideItsBounds) {
  InversionRun run;
  run.ObserveBlockAndRestart();
  ResForwardInversTD& td = run.td;
  TDWindowSettings w = td.WindowSettings();
  w.LimitBasedInversion = true;
  td.ApplyWindowSettings(w);
  td.ParamLimits[KindChargeability] = td::boundpair{1.0, 12.0};  // percent: the block's 20 is out
  td.MaxIterations = 2;
  int iterations = 0;
  td.OnRefreshModel = [&](ResForwardInversTD& t) {
    if (run.ends > 0) return;  // the refresh after the end
    ++iterations;
    EXPECT_LE(t.LastSolveCount, 4);
    EXPECT_GE(t.LastSolveCount, 1);
    for (const Points& cells : t.ParamCells)
      for (const IntPoint c : cells) {
        EXPECT_GE(t.ChargeGrid[c.x][c.y], 0.01 - 1e-12);
        EXPECT_LE(t.ChargeGrid[c.x][c.y], 0.12 + 1e-12);
      }
  };
  td.Invert();
  EXPECT_EQ(iterations, 2);
  EXPECT_GT(run.BlockChargeability(), 0.06);
}

TEST(TDInvert, StopDuringTheFirstSensitivitiesStillEndsTheRun) {
  InversionRun run(false);
  run.ObserveBlockAndRestart();
  ResForwardInversTD& td = run.td;
  td.OnAfterCalcStep = [&](ResForwardInversTD& t) {
    if (t.Inverting) t.StopRequest = true;  // the first step of a run is a sensitivity one
  };
  td.Invert();
  EXPECT_EQ(td.TDIteration, 1);
  EXPECT_EQ(run.ends, 1);
  EXPECT_EQ(run.refreshes, 1);
  EXPECT_FALSE(td.Inverting);
}

TEST(TDInvert, TargetEndsAfterOneIterationAndTheFactorFallsToItsFloor) {
  {
    InversionRun run(false);
    run.ObserveBlockAndRestart();
    run.td.StopAtTarget = true;
    run.td.TargetRMS = 1e30;
    run.td.Invert();
    EXPECT_EQ(run.td.TDIteration, 1);
    EXPECT_EQ(run.refreshes, 2);  // the iteration and the end
  }
  InversionRun run(false);
  run.ObserveBlockAndRestart();
  TDEngineSettings e = run.td.EngineSettings();
  e.facdec = 2.0;
  run.td.ApplyEngineSettings(e);
  run.td.DampingFactor = 3e-7;
  std::vector<double> factors;
  run.td.OnRefreshModel = [&](ResForwardInversTD& t) {
    if (run.ends == 0) factors.push_back(t.DampingFactor);
  };
  run.td.Invert();
  // Read before each halving: 3e-7, 1.5e-7, then the floor.
  ASSERT_EQ(factors.size(), 3u);
  EXPECT_DOUBLE_EQ(factors[0], 3e-7);
  EXPECT_DOUBLE_EQ(factors[1], 1.5e-7);
  EXPECT_DOUBLE_EQ(factors[2], 1e-7);
  EXPECT_DOUBLE_EQ(run.td.DampingFactor, 1e-7);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

struct RecordingHost : HeadlessCalcHost {
  std::vector<std::string> statuses;
  std::vector<int> series;
  int plotStarts = 0, legends = 0, refreshes = 0;
  void ShowStatus(std::string_view text) override { statuses.emplace_back(text); }
  void AddProgressPoint(int s, double, double) override { series.push_back(s); }
  void StartProgressPlot(int iterations) override { plotStarts += iterations; }
  void RefreshProgressPlot(bool withLegend) override {
    ++refreshes;
    legends += withLegend ? 1 : 0;
  }
  bool Shown(const std::string& start) const {
    for (const std::string& s : statuses)
      if (s.rfind(start, 0) == 0) return true;
    return false;
  }
};

TEST(TDInvert, FactorSearchAndLengthStepReportThroughTheHost) {
  InversionRun run(false);
  // The resistivity of the block differs from the half-space's.
  const double block[4] = {30.0, 0.0, 0.1, 0.5};
  tdtest::SetGroupValues(run.td, 0, block);
  ASSERT_TRUE(run.td.BuildTDTimeFilter());
  ASSERT_TRUE(run.td.CalcForward(true));
  for (td::source& r : run.td.Data) r.DCObs = CopyDoubles(r.DCCalc);
  for (arofdoubleM& col : run.td.ResGrid)
    for (double& v : col) v = 100.0;
  run.ends = 0;
  ResForwardInversTD& td = run.td;
  RecordingHost host;
  td.SetHost(&host);
  TDEngineSettings e = td.EngineSettings();
  e.OptimiseSmoothing = true;
  e.DisplayProcess = true;
  td.ApplyEngineSettings(e);
  td.LengthStep = true;
  td.MaxIterations = 2;
  std::vector<std::string> sounds;
  const platform::SoundPlayer previous =
      platform::SetSoundPlayer([&](std::string_view alias) { sounds.emplace_back(alias); });
  std::vector<double> start, data;
  td.OnRefreshModel = [&](ResForwardInversTD& t) {
    if (run.ends > 0) return;
    start.push_back(t.StartObjective);
    data.push_back(t.DataMisfit);
  };
  td.Invert();
  platform::SetSoundPlayer(previous);
  td.SetHost(nullptr);
  ASSERT_EQ(data.size(), 2u);
  for (size_t i = 0; i < data.size(); ++i) EXPECT_LT(data[i], start[i]) << i;
  const IntPoint c = td.ParamCells[0][0];
  EXPECT_LT(std::fabs(std::log(td.ResGrid[c.x][c.y] / 30.0)), std::log(100.0 / 30.0) / 2.0);
  EXPECT_TRUE(host.Shown("Sensitivity matrix calculation Iter 1 misfit *"));
  EXPECT_TRUE(host.Shown("Smoothing factor optimize Iter 1"));
  EXPECT_TRUE(host.Shown("Smoothing factor optimize 7.7%, misfit *"));  // 1 of 12 (+1)
  EXPECT_TRUE(host.Shown("Length-step calculation Iter 2"));
  // The figure is the data misfit of the fitted values in percent, and the last
  // iteration's text stays at the end.
  const std::string done = "Done... Iter 2 " + MisfitFigure(td.FitMisfit());
  EXPECT_TRUE(host.Shown(done));
  EXPECT_EQ(host.statuses.back(), done);
  EXPECT_DOUBLE_EQ(td.RMS, td.FitMisfit());
  EXPECT_EQ(host.plotStarts, 2);  // once, with the axis 1 .. 2
  EXPECT_EQ(host.refreshes, 2);
  EXPECT_EQ(host.legends, 1);
  EXPECT_NE(std::find(host.series.begin(), host.series.end(), 0), host.series.end());
  EXPECT_NE(std::find(host.series.begin(), host.series.end(), 1), host.series.end());
  EXPECT_EQ(sounds, std::vector<std::string>{"SYSTEMSTART"});
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST(TDInvert, NothingToInvertIsRefusedWithAMessageAndTheRunStillEnds) {
  InversionRun run;
  run.ObserveBlockAndRestart();
  run.td.InvertParam = {false, false, false, false};
  platform::ScriptedMessages messages;
  {
    platform::ScopedMessageHandler scoped(messages);
    run.td.Invert();
  }
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_NE(messages.Messages()[0].find("no Cole-Cole parameter"), std::string::npos);
  EXPECT_EQ(run.td.TDIteration, 0);
  EXPECT_EQ(run.ends, 1);
  EXPECT_FALSE(run.td.Inverting);
  EXPECT_EQ(run.BlockChargeability(), 0.05);
}

}  // namespace
}  // namespace qv
