#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/joint/partner_choice.h"
#include "engine/res_forward_invers.h"
#include "engine/testing/flat_line_survey.h"
#include "engine/testing/forward_setup.h"
#include "platform/messages.h"

// A dipole-dipole line with data forwarded from a known model, loaded into a calculation
// object with the main window's default inversion settings, and a host that records
// what a run shows and does: the tests of the inversion driver and its searches.
namespace qv::inversion_run_testing {

// Status texts and events in the order they came ("event:..." for the events).
class RunHost : public HeadlessCalcHost {
 public:
  ResForwardInvers* calc = nullptr;
  std::vector<std::string> log;
  int forwardRuns = 0;                   // every completed forward run
  std::vector<double> forwardSmoothing;  // the lambda of the solve each forward run judged
  int historySaves = 0;
  int messagePasses = 0;                // ProcessMessages calls
  std::vector<int> progressStarts;      // StartProgressPlot's iteration counts
  std::vector<bool> progressRefreshes;  // RefreshProgressPlot's legend flags
  bool modelChanged = false;
  int partnerCount = 0;           // JointPartnerDatumCount of the gravity/magnetic rows
  std::vector<int> sectionKinds;  // Drawsect's kinds in order
  int gmDraws = 0;                // DrawGMData calls
  int srtDraws = 0;               // DrawSRTData calls
  void DrawSRTData() override { ++srtDraws; }
  int JointPartnerDatumCount(int) override { return partnerCount; }
  bool stop = false;  // StopRequested
  bool StopRequested() override { return stop; }
  void Drawsect(const ararofdoubleM&, int kind) override { sectionKinds.push_back(kind); }
  void DrawGMData() override { ++gmDraws; }
  void ProcessMessages() override { ++messagePasses; }
  void StartProgressPlot(int iterations) override { progressStarts.push_back(iterations); }
  void RefreshProgressPlot(bool withLegend) override { progressRefreshes.push_back(withLegend); }
  void SetModelChanged() override { modelChanged = true; }
  void ShowStatus(std::string_view text) override { log.emplace_back(text); }
  void ClearModelEditedSinceForward() override {
    ++forwardRuns;
    if (calc) forwardSmoothing.push_back(calc->appliedSmoothing);
  }
  void SaveHistoryState() override { ++historySaves; }

  // The statuses only, without the events.
  std::vector<std::string> Statuses() const {
    std::vector<std::string> out;
    for (const std::string& s : log)
      if (s.rfind("event:", 0) != 0) out.push_back(s);
    return out;
  }
};

// Electrode spacing of the line; the grid has two cells per spacing and 20 layers from a
// quarter spacing growing by 1.1 (about 14 spacings deep).
inline constexpr double kSpacing = 1.0;

// A block under the middle of a 24-electrode line: x 9 .. 14, depth 0.53 .. 2.37.
inline void AddBlock(ararofdoubleM& grid, double value) {
  for (int c = 18; c <= 27 && c < grid.Length(); ++c)
    for (int r = 2; r <= 6 && r < grid[c].Length(); ++r) grid[c][r] = value;
}

inline bool InBlock(int column, int row) {
  return column >= 18 && column <= 27 && row >= 2 && row <= 6;
}

struct InversionRun {
  platform::ScriptedMessages messages;
  platform::ScopedMessageHandler scope{messages};
  RunHost host;
  ResForwardInvers calc;
  fixtures::FlatLineSurvey line;
  int afterCalcSteps = 0;
  // The RMS (%) of the true model against the observed data: the realised noise level.
  double truthMisfit = 0.0;

  // A line of `electrodes` electrodes, dipole-dipole n = 1 .. maxLevel (IP twins with withIP),
  // and the main window's default inversion settings.
  explicit InversionRun(int electrodes = 24, bool withIP = false, int maxLevel = 6, int threads = 1)
      : calc(threads) {
    fixtures::FlatLineOptions o;
    o.electrodeCount = electrodes;
    o.spacing = kSpacing;
    o.maxLevel = maxLevel;
    o.arrays = {fixtures::ArrayType::DipoleDipole};
    o.withIP = withIP;
    line = fixtures::BuildFlatLineSurvey(o);
    CalcSettings s;
    s.minres0 = 1.0;
    s.maxres0 = 10000.0;
    s.minres1 = 0.0;
    s.maxres1 = 20.0;
    s.ResolutionMode = 1;
    fixtures::LoadFlatLine(calc, line, kSpacing, 100.0, s);
    calc.SetHost(&host);
    host.calc = &calc;
    fixtures::WindowInversionDefaults(calc, 8);
    calc.targetRMS = 0.1;
    calc.useTargetRMS = false;
  }

  // Changes the window's switches of the next run.
  template <class Change>
  void Settings(Change change) {
    CalcSettings s = calc.Settings();
    change(s);
    calc.ApplySettings(s);
    // The partner the window would choose from the switches.
    calc.jointTerms.ChoosePartner(ChosenPartner(s, calc.ipMode));
  }

  void BindEvents() {
    calc.OnAfterCalcStep = [this](ResForwardInvers&) {
      ++afterCalcSteps;
      host.log.emplace_back("event:AfterCalcStep");
    };
    calc.OnAfterCalc = [this](ResForwardInvers&) { host.log.emplace_back("event:AfterCalc"); };
    calc.OnRefreshModel = [this](ResForwardInvers&) {
      host.log.emplace_back("event:RefreshModel");
    };
  }

  ararofdoubleM Uniform(double value) const {
    return fixtures::UniformModel(calc.gridX, calc.gridDepth, value);
  }

  // The data of `truth` (resistivities) as observed values, each multiplied by
  // 1 + noise g with g standard normal (fixed seed); then the start model `start`.
  void ObserveResistivity(const ararofdoubleM& truth, const ararofdoubleM& start,
                          double noise = 0.0, unsigned seed = 7) {
    calc.model = CopyOf(truth);
    ASSERT_TRUE(calc.CalcForward(true));
    std::mt19937 rng(seed);
    std::normal_distribution<double> g(0.0, 1.0);
    double sum = 0.0;
    int count = 0;
    for (source& s : calc.data)
      for (int j = 0; j < ReceiverCount(s); ++j) {
        s.appObs[j] = s.appCalc[j] * (1.0 + noise * g(rng));
        s.resObs[j] = s.appObs[j] / s.receivers[j].geomFactor;
        sum += std::abs(s.appObs[j] - s.appCalc[j]) /
               std::max(std::abs(s.appObs[j]), std::abs(s.appCalc[j]));
        ++count;
      }
    truthMisfit = count > 0 ? 100.0 * sum / count : 0.0;
    calc.model = CopyOf(start);
    host.log.clear();
    host.forwardRuns = 0;
    host.forwardSmoothing.clear();
  }

  // IP: the resistivity grid `resistivity`, the chargeabilities (%) of `truth` as
  // observed apparent chargeabilities, then the IP working set active with `start`.
  void ObserveChargeability(const ararofdoubleM& resistivity, const ararofdoubleM& truth,
                            const ararofdoubleM& start) {
    calc.ipPseudoLogCoefficient = 1.0;
    calc.model = CopyOf(resistivity);
    calc.modelRes = CopyOf(truth);
    ASSERT_TRUE(calc.CalcForward(true));  // the unpolarised response
    calc.SwapParameterSets();
    calc.ipMode = 1;
    calc.minValue = 0.0;
    calc.maxValue = 20.0;
    Settings([](CalcSettings& s) { s.ParamMode = 1; });
    ASSERT_TRUE(calc.CalcForward(false));
    for (source& s : calc.data)
      for (int j = 0; j < ReceiverCount(s); ++j) s.appObs[j] = s.appCalc[j];
    calc.model = CopyOf(start);
    host.log.clear();
    host.forwardRuns = 0;
  }

  static ararofdoubleM CopyOf(const ararofdoubleM& grid) {
    ararofdoubleM out(grid.Length());
    for (int c = 0; c < grid.Length(); ++c) out[c] = grid[c].Clone();
    return out;
  }

  // One parameter for the whole grid (a single layer group as wide as the grid).
  void OneParameter() {
    const int rows = calc.model.IsEmpty() ? 0 : calc.model[0].Length();
    calc.groupsGiven = true;
    calc.cellGroups = Points(rows);
    for (int j = 0; j < rows; ++j) calc.cellGroups[j] = {calc.model.Length(), 0};
  }

  // Set-up and the first iteration up to its solve.
  void PrepareFirstSolve() {
    ASSERT_TRUE(calc.SetUpInversion());
    calc.IterationNumber = 1;
    ASSERT_TRUE(calc.PrepareIterationSystem());
    ASSERT_TRUE(calc.PrepareRegularisedSolve());
    host.forwardRuns = 0;
    host.forwardSmoothing.clear();
    host.log.clear();
  }
};

}  // namespace qv::inversion_run_testing
