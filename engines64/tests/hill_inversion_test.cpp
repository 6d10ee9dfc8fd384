#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <vector>

#include "engines64/engine_driver.h"
#include "engines64/engine_host.h"
#include "engines64/tests/engine_process.h"
#include "engines64/tests/forward_fixture.h"

// The console engine's inversion over topography with the secondary scheme (the default):
// an 8 m hill under 32 electrodes 2 m apart (Wenner and dipole-dipole, n = 1 to 6), a
// 400 ohm m cover 3 m thick over 40 ohm m, and a 4 ohm m body 5 to 10 m down under the
// hill. The observed data are the program's own secondary-scheme responses on a grid
// twice as fine, with 3 % noise.
namespace qv::engine64 {
namespace {

constexpr double kNoise = 0.03;
constexpr double kLowest = 1.0, kHighest = 10000.0;

double HillTop(double x) {  // z of the surface, down positive: 8 m high at x = 31
  return 8.0 - 8.0 * std::exp(-std::pow((x - 31.0) / 10.0, 2));
}

double TrueResistivity(double x, double depth) {
  if (depth < 3.0) return 400.0;
  if (x > 26.0 && x < 36.0 && depth > 5.0 && depth < 10.0) return 4.0;
  return 40.0;
}

fixtures::FlatLineOptions Line() {
  fixtures::FlatLineOptions o;
  o.electrodeCount = 32;
  o.spacing = 2.0;
  o.maxLevel = 6;
  o.arrays = {fixtures::ArrayType::Wenner, fixtures::ArrayType::DipoleDipole};
  return o;
}

// The task's grid under the hill with the true model on it.
void Lay(testing::FlatLineTask& t) {
  ResForwardInvers& c = t.calc;
  for (int i = 0; i < c.gridX.Length(); ++i) c.gridTopo[i] = HillTop(c.gridX[i]);
  for (int col = 0; col < c.model.Length(); ++col)
    for (int r = 0; r < c.model[col].Length(); ++r)
      c.model[col][r] = TrueResistivity(0.5 * (c.gridX[col] + c.gridX[col + 1]),
                                        0.5 * (c.gridDepth[r] + c.gridDepth[r + 1]));
}

TEST(EngineHill, TheSecondarySchemeFitsTheHillToTheNoise) {
  // The observed data: a grid twice as fine, the noise drawn once.
  testing::FlatLineTask fine(Line(), 4, true);
  Lay(fine);
  fine.ForwardInProcess();
  std::mt19937 rng(5);
  std::normal_distribution<double> g(0.0, 1.0);
  std::vector<double> observed;
  for (const source& s : fine.calc.data)
    for (int j = 0; j < ReceiverCount(s); ++j)
      observed.push_back(s.appCalc[j] * (1.0 + kNoise * g(rng)));

  // The window's task: a uniform start at the data's median, its default settings.
  testing::FlatLineTask t(Line(), 2, true);
  Lay(t);
  std::vector<double> sorted = observed;
  std::sort(sorted.begin(), sorted.end());
  const double start = sorted[sorted.size() / 2];
  for (arofdoubleM& column : t.calc.model) std::fill(column.begin(), column.end(), start);
  t.calc.bgConductivity = 1.0 / start;
  t.ForwardInProcess();
  int d = 0;
  for (source& s : t.calc.data)
    for (int j = 0; j < ReceiverCount(s); ++j) {
      s.appObs[j] = observed[d++];
      s.resObs[j] = s.appObs[j] / s.receivers[j].geomFactor;
    }
  fixtures::WindowInversionDefaults(t.calc, 10);
  t.calc.minValue = kLowest;
  t.calc.maxValue = kHighest;
  CalcSettings settings = t.calc.Settings();
  settings.CheckBox4 = true;  // the automatic start of a fresh survey
  t.calc.ApplySettings(settings);
  InversionSettings& inv = t.state.inversion;
  inv.InversionStyle = t.calc.inversionStyle;
  inv.DampingFac = t.calc.damping;
  inv.robustweights = t.calc.robustWeights;
  inv.IterNumb = 10;
  inv.UseIterNumb = true;
  inv.useRms = false;
  t.state.startModel.minres0 = kLowest;
  t.state.startModel.maxres0 = kHighest;

  EngineState st = t.EngineTask(2);
  ASSERT_TRUE(st.SingularityRemoval);
  testing::TempFolder folder;
  st.EngineFolder = folder.Path();
  std::ostringstream out;
  ASSERT_EQ(RunEngineInversion(st, out), ExitDone);

  double chi2 = 0.0;
  int n = 0;
  for (const Source& s : st.SourceList)
    for (int j = 0; j < ReceiverCount(s); ++j, ++n)
      chi2 += std::pow((s.CalcApparent[j] - s.ObsApparent[j]) / (kNoise * s.ObsApparent[j]), 2);
  chi2 /= n;
  int atLimit = 0;
  for (const arofdoubleM& column : st.ResultGrid)
    for (const double v : column) atLimit += v <= kLowest * 1.0001 || v >= kHighest * 0.9999;
  std::printf("hill, secondary scheme: chi2/N %.2f over %d readings, %d cells at a limit\n", chi2,
              n, atLimit);
  EXPECT_LE(chi2, 1.5);
  EXPECT_EQ(atLimit, 0);
}

}  // namespace
}  // namespace qv::engine64
