#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/pseudo_log_coefficient.h"
#include "engines64/engine_driver.h"
#include "engines64/engine_field_system.h"
#include "engines64/engine_host.h"
#include "engines64/engine_objective.h"
#include "engines64/tests/engine_process.h"
#include "engines64/tests/forward_fixture.h"
#include "numeric/number_text.h"
#include "numeric/relative_misfit.h"

// The IP inversion of the console engine against the in-process one on the task the
// window writes: a chargeable block (10 % in 1 %) that is also a conductive one (30 ohm m
// in 100 ohm m), under 24 electrodes 2 m apart, dipole-dipole n = 1 to 6. The observed
// apparent chargeabilities come from the in-process forward on a grid twice as fine.
namespace qv::engine64 {
namespace {

constexpr double kBackground = 1.0, kBlock = 10.0;  // chargeability, %
constexpr double kLowest = 0.0, kHighest = 20.0;    // the window's IP limits
constexpr double kNoise = 0.05;                     // relative, on the chargeabilities

bool InBlock(double x, double z) {
  return x > 18.0 && x < 28.0 && z > 1.0 && z < 4.0;
}

ararofdoubleM BlockGrid(const arofdoubleM& gx, const arofdoubleM& gz, double outside,
                        double inside) {
  ararofdoubleM g = fixtures::UniformModel(gx, gz, outside);
  for (int c = 0; c < g.Length(); ++c)
    for (int r = 0; r < g[c].Length(); ++r)
      if (InBlock(0.5 * (gx[c] + gx[c + 1]), 0.5 * (gz[r] + gz[r + 1]))) g[c][r] = inside;
  return g;
}

// As the window's host: the automatic coefficient of the IP scale from the data; the
// last status text is kept.
class AutomaticScaleHost : public HeadlessCalcHost {
 public:
  double PseudoLogCoefficient(const arofdoubleM& values) override {
    return ::qv::PseudoLogCoefficient(values);
  }
  void ShowStatus(std::string_view text) override { status = text; }
  std::string status;
};

fixtures::FlatLineOptions Line() {
  fixtures::FlatLineOptions o;
  o.electrodeCount = 24;
  o.spacing = 2.0;
  o.maxLevel = 6;
  o.arrays = {fixtures::ArrayType::DipoleDipole};
  o.withIP = true;
  o.chargeability = kBackground;
  return o;
}

// Apparent chargeabilities of the block, each times 1 + noise g (g standard normal).
std::vector<double> ObservedChargeabilities(double noise) {
  const fixtures::FlatLineSurvey line = fixtures::BuildFlatLineSurvey(Line());
  ResForwardInvers fine(1);
  const arofdoubleM gx = fixtures::ElectrodeGridX(line.electrodes, 4);
  const arofdoubleM gz = fixtures::LayerDepths(0.25, 1.08, 40);
  fixtures::LoadSurvey(fine, line.data, line.electrodes, line.sourceElectrodes, gx, gz);
  fine.model = BlockGrid(gx, gz, 100.0, 30.0);
  fine.modelRes = BlockGrid(gx, gz, kBackground, kBlock);
  EXPECT_TRUE(fine.CalcForward(true));
  fine.SwapParameterSets();
  fine.ipMode = 1;
  EXPECT_TRUE(fine.CalcForward(false));
  std::mt19937 rng(11);
  std::normal_distribution<double> g(0.0, 1.0);
  std::vector<double> eta;
  for (const source& s : fine.data)
    for (int j = 0; j < ReceiverCount(s); ++j) eta.push_back(s.appCalc[j] * (1.0 + noise * g(rng)));
  return eta;
}

// The window's state after a resistivity inversion and the switch to IP: the resistivity
// model (here the true one) with its response as the unpolarised base, the IP data
// active, the start chargeability 1 %, the window's default inversion settings. The task
// is written after the set-up in prepare-only mode, as "64 bit version" does it.
struct ChargeableBlock {
  testing::FlatLineTask t{Line()};
  AutomaticScaleHost host;
  std::vector<double> observed;

  explicit ChargeableBlock(double noise) : observed(ObservedChargeabilities(noise)) {
    ResForwardInvers& calc = t.calc;
    calc.SetHost(&host);
    calc.model = BlockGrid(calc.gridX, calc.gridDepth, 100.0, 30.0);
    calc.modelRes = fixtures::UniformModel(calc.gridX, calc.gridDepth, kBackground);
    t.ForwardInProcess();
    calc.SwapParameterSets();
    calc.ipMode = 1;
    int d = 0;
    for (source& s : calc.data)
      for (int j = 0; j < ReceiverCount(s); ++j) s.appObs[j] = observed[d++];

    fixtures::WindowInversionDefaults(calc, 10);
    calc.inversionStyle = StyleOccam;
    calc.minValue = kLowest;
    calc.maxValue = kHighest;
    CalcSettings s = calc.Settings();
    s.ParamMode = 1;
    s.minres1 = kLowest;
    s.maxres1 = kHighest;
    s.ResolutionMode = 1;
    s.Automaticethascale1 = true;
    // A fresh survey's "Program setup": the smoothing factor starts automatically.
    s.CheckBox4 = true;
    calc.ApplySettings(s);
    EXPECT_TRUE(calc.CalcForward(false));

    InversionSettings& inv = t.state.inversion;
    inv.InversionStyle = StyleOccam;
    inv.DampingFac = calc.damping;
    inv.robustweights = calc.robustWeights;
    inv.IterNumb = calc.iterCount;
    inv.UseIterNumb = true;
    inv.useRms = false;
    t.state.view.ParamMode = 1;
    t.state.raw.HasIP = true;
    t.state.startModel.minres1 = kLowest;
    t.state.startModel.maxres1 = kHighest;
    SetPrepareOnly(true);
    calc.Invert();
    EXPECT_TRUE(calc.taskPrepared);
    SetPrepareOnly(false);
  }

  void SetPrepareOnly(bool on) {
    CalcSettings s = t.calc.Settings();
    s.PrepareOnly = s.QuietInversion = on;
    t.calc.ApplySettings(s);
  }
};

// What the report of a chargeability model holds.
struct ModelFigures {
  double maximum = 0.0;
  int column = 0, row = 0;  // of the maximum
  double background = 0.0;  // median outside the block, above 8 m
  int atLimit = 0;
  double misfit = 0.0;    // mean |observed - calculated| of the apparent chargeabilities
  double relative = 0.0;  // mean |observed - calculated| / observed
};

ModelFigures Figures(const ararofdoubleM& m, const arofdoubleM& gx, const arofdoubleM& gz,
                     const std::vector<double>& observed, const std::vector<double>& calculated) {
  ModelFigures f;
  std::vector<double> outside;
  for (int c = 0; c < m.Length(); ++c)
    for (int r = 0; r < m[c].Length(); ++r) {
      const double v = m[c][r], z = 0.5 * (gz[r] + gz[r + 1]);
      if (v > f.maximum) {
        f.maximum = v;
        f.column = c;
        f.row = r;
      }
      if (v <= kLowest || v >= kHighest) ++f.atLimit;
      if (!InBlock(0.5 * (gx[c] + gx[c + 1]), z) && z < 8.0) outside.push_back(v);
    }
  std::sort(outside.begin(), outside.end());
  f.background = outside[outside.size() / 2];
  for (std::size_t i = 0; i < observed.size(); ++i) {
    f.misfit += std::abs(observed[i] - calculated[i]);
    f.relative += std::abs(observed[i] - calculated[i]) / std::abs(observed[i]);
  }
  f.misfit /= static_cast<double>(observed.size());
  f.relative /= static_cast<double>(observed.size());
  return f;
}

// Cells between the cell and the block (0 inside it).
int CellsFromBlock(int column, int row, const arofdoubleM& gx, const arofdoubleM& gz) {
  int best = 1 << 30;
  for (int c = 0; c + 1 < gx.Length(); ++c)
    for (int r = 0; r + 1 < gz.Length(); ++r)
      if (InBlock(0.5 * (gx[c] + gx[c + 1]), 0.5 * (gz[r] + gz[r + 1])))
        best = std::min(best, std::max(std::abs(c - column), std::abs(r - row)));
  return best;
}

std::vector<double> CalculatedOf(const qv::Asource& data) {
  std::vector<double> v;
  for (const source& s : data)
    for (int j = 0; j < ReceiverCount(s); ++j) v.push_back(s.appCalc[j]);
  return v;
}

std::vector<double> CalculatedOf(const engine64::Asource& data) {
  std::vector<double> v;
  for (const Source& s : data)
    for (int j = 0; j < ReceiverCount(s); ++j) v.push_back(s.CalcApparent[j]);
  return v;
}

// A uniformly chargeable ground has that apparent chargeability whatever its resistivity:
// the conductivities are all scaled by 1 - m, so every potential by 1 / (1 - m). The
// engine compares its polarised potentials with unpolarised ones of its own mesh; those
// of the window's mesh, which the task carries, differ from them by up to 12 % here.
TEST(EngineIP, AUniformlyChargeableGroundHasThatApparentChargeability) {
  ChargeableBlock block(0.0);
  for (const source& s : block.t.calc.data)
    for (int j = 0; j < ReceiverCount(s); ++j) ASSERT_NEAR(s.appCalc[j], kBackground, 1e-9);
  EngineState st = block.t.EngineTask(2);
  EngineFieldSystem fields(st);
  SolveState ss;
  ss.Fields = &fields;
  std::ostringstream out;
  SetUpEngineInversion(st, ss, out);
  for (const Source& s : st.SourceList)
    for (int j = 0; j < ReceiverCount(s); ++j) EXPECT_NEAR(s.CalcApparent[j], kBackground, 1e-6);
}

// Both find the block where it is, over the right background, and the engine's status
// figure is the window's misfit of its calculated data. With the window's defaults for a
// fresh survey (the automatic start of the smoothing factor) both search the smoothing
// factor in the first iteration and go on from there; the program's run started from its
// estimate as it stood and ended its ten iterations at a relative misfit of 16 % (block
// maximum 9.5 %). The two still differ by design in the IP scale (the engine's 5 % of the
// largest datum, nearly logarithmic; the window's 10 x the automatic coefficient, about
// 7 %, nearly linear), the mesh and the regularisation. Measured with 5 % noise: in
// process maximum 12.3 %, relative misfit (the window's) 7.1 %; engine 13.5 %, 5.4 %.
TEST(EngineIP, AChargeableBlockIsFoundInProcessAndInTheEngine) {
  ChargeableBlock block(kNoise);
  ResForwardInvers& calc = block.t.calc;
  EngineState st = block.t.EngineTask(2);
  testing::TempFolder folder;
  st.EngineFolder = folder.Path();
  std::ostringstream out;
  ASSERT_EQ(RunEngineInversion(st, out), ExitDone);
  calc.Invert();

  const arofdoubleM& gx = calc.gridX;
  const arofdoubleM& gz = calc.gridDepth;
  const ModelFigures inProcess =
      Figures(calc.model, gx, gz, block.observed, CalculatedOf(calc.data));
  const ModelFigures engine =
      Figures(st.ResultGrid, gx, gz, block.observed, CalculatedOf(st.SourceList));
  for (const auto& [name, f] : {std::pair{"in process", inProcess}, std::pair{"engine", engine}}) {
    std::printf(
        "%s: maximum %.2f %% in column %d, row %d; background %.2f %%; %d cells at a "
        "limit; misfit %.3f, relative %.4f\n",
        name, f.maximum, f.column, f.row, f.background, f.atLimit, f.misfit, f.relative);
    EXPECT_LE(CellsFromBlock(f.column, f.row, gx, gz), 2) << name;
    EXPECT_NEAR(f.background, kBackground, 0.5) << name;
    EXPECT_EQ(f.atLimit, 0) << name;
  }
  EXPECT_LT(std::abs(std::log(engine.maximum / inProcess.maximum)), std::log(1.5));
  // The program's run fits to 1.5 x the noise within its ten iterations, with the block's
  // maximum within 30 % of its chargeability; the engine does not fit below the noise (a
  // fit to the noise leaves a mean relative misfit of 0.8 x its standard deviation).
  const double relative = calc.RelativeRMS();
  std::printf("in process: relative misfit %.2f %%\n", relative);
  EXPECT_LE(relative, 1.5 * 100.0 * kNoise);
  EXPECT_NEAR(inProcess.maximum, kBlock, 0.3 * kBlock);
  EXPECT_GE(engine.relative, 0.8 * kNoise);

  // The last pass's status line shows the window's misfit of the data the engine hands
  // back (its relative misfit, as panel 6 shows it), not the objective.
  // (The task keeps the window's records and receivers in their order.)
  for (int i = 0; i < st.SourceList.Length() && i < calc.data.Length(); ++i)
    for (int j = 0; j < ReceiverCount(st.SourceList[i]); ++j)
      calc.data[i].appCalc[j] = st.SourceList[i].CalcApparent[j];
  const std::string text = out.str();
  const std::size_t done = text.rfind("[[status]Done... Iter ");
  ASSERT_NE(done, std::string::npos);
  const std::size_t label = text.find(" misfit ", done);
  ASSERT_NE(label, std::string::npos);
  EXPECT_EQ(text.substr(label + 1, text.find('\r', label) - label - 1),
            MisfitFigure(calc.RelativeRMS()));
}

}  // namespace
}  // namespace qv::engine64
