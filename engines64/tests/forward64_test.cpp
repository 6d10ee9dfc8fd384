#include "engines64/forward64.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engines64/assembly64.h"
#include "engines64/engine_field_system.h"
#include "engines64/engine_mesh.h"
#include "engines64/tests/forward_fixture.h"
#include "engines64/vector_kernels.h"

namespace qv::engine64 {
namespace {

using testing::FlatLineTask;
using testing::WorstRelativeError;

// The largest |a / b - 1| over the receivers of the engine and the in-process data.
double Apart(const EngineState& st, const qv::Asource& data) {
  double apart = 0.0;
  for (int i = 0; i < st.SourceList.Length(); ++i)
    for (int k = 0; k < ReceiverCount(st.SourceList[i]); ++k)
      apart =
          std::max(apart, std::abs(st.SourceList[i].CalcApparent[k] / data[i].appCalc[k] - 1.0));
  return apart;
}

// A 100 ohm m half-space under 24 electrodes 2 m apart, Wenner and dipole-dipole, levels
// 1 to 4, forwarded in process and by the engine from the same task (the in-process
// wavenumbers, weights and electrode heights). The engine's mesh has 9 padding cells
// instead of 8 and holds the surface flat beyond the line, but its elements are the
// program's own, so both give the same responses: the total scheme's point source is
// 8 % off at the shortest spacing with 2 cells per spacing (1 % with 4) in both, the
// secondary scheme is the half-space itself. They differ by less than 0.1 % datum by datum.
TEST(EngineForward, HalfSpaceAsInProcess) {
  struct Case {
    bool secondary;
    int cellsPerSpacing;
    double bound;
  };
  for (const Case& c : {Case{false, 2, 0.085}, Case{false, 4, 0.015}, Case{true, 2, 1e-6}}) {
    SCOPED_TRACE(std::string(c.secondary ? "secondary" : "total") + ", " +
                 std::to_string(c.cellsPerSpacing) + " cells per spacing");
    FlatLineTask task(100.0, 24, c.cellsPerSpacing, c.secondary);
    task.ForwardInProcess();
    EngineState st = task.EngineTask();
    ForwardSolveParallel(st, true);
    EXPECT_LT(WorstRelativeError(st, 100.0), c.bound);
    EXPECT_LT(WorstRelativeError(task.calc.data, 100.0), c.bound);
    EXPECT_LT(Apart(st, task.calc.data), 1e-3);
  }
}

// A 6 m hill (a Gaussian 8 m wide) in the middle of the same line: no closed form, but
// the secondary scheme has no source error to refine away, so its response on the
// default grid is that of a grid four times finer, and both calculations give it: the
// engine's primary field and surface correction follow the ground as the program's do.
// The total scheme converges to it. Measured rms of ln(apparent) against the secondary
// scheme with 8 cells per spacing: secondary 0.01 % (2 cells), engine against in process
// 0.01 %; total 6.2 % (2 cells), 1.2 % (4), 0.8 % (8).
TEST(EngineForward, OverAHillBothCalculationsGiveTheSecondarySchemesResponse) {
  struct Run {
    std::vector<double> engine, inProcess;
  };
  auto forward = [](int cellsPerSpacing, bool secondary) {
    FlatLineTask task(100.0, 24, cellsPerSpacing, secondary);
    for (int i = 0; i < task.calc.gridX.Length(); ++i)  // z grows downward from the top
      task.calc.gridTopo[i] = 6.0 - 6.0 * std::exp(-std::pow((task.calc.gridX[i] - 23.0) / 8.0, 2));
    task.ForwardInProcess();
    EngineState st = task.EngineTask();
    ForwardSolveParallel(st, true);
    Run run;
    for (int i = 0; i < st.SourceList.Length(); ++i)
      for (int k = 0; k < ReceiverCount(st.SourceList[i]); ++k) {
        run.engine.push_back(st.SourceList[i].CalcApparent[k]);
        run.inProcess.push_back(task.calc.data[i].appCalc[k]);
      }
    return run;
  };
  auto rms = [](const std::vector<double>& a, const std::vector<double>& b) {
    double sum = 0.0;
    for (std::size_t d = 0; d < a.size(); ++d) sum += std::pow(std::log(a[d] / b[d]), 2);
    return std::sqrt(sum / static_cast<double>(a.size()));
  };
  const Run secondary = forward(2, true), fineSecondary = forward(8, true);
  const Run total = forward(2, false), fineTotal = forward(8, false);
  const std::vector<double>& reference = fineSecondary.engine;
  ASSERT_EQ(secondary.engine.size(), reference.size());
  EXPECT_LT(rms(secondary.engine, reference), 0.002);
  EXPECT_LT(rms(secondary.inProcess, secondary.engine), 0.002);
  EXPECT_LT(rms(total.engine, reference), 0.07);
  EXPECT_LT(rms(fineTotal.engine, reference), 0.012);
  EXPECT_LT(rms(fineTotal.inProcess, fineTotal.engine), 1e-3);
  // The hill shows: without it the line's responses would all be near 100 ohm m.
  const auto [low, high] = std::minmax_element(reference.begin(), reference.end());
  EXPECT_LT(*low, 70.0);
  EXPECT_GT(*high, 130.0);
}

// With singularity removal and sigma0 the half-space's own conductivity the secondary
// source is zero (no cell differs from sigma0), so the potentials are the analytic
// primary field and the apparent resistivity is 100 ohm m up to the wavenumber fit.
TEST(EngineForward, SingularityRemovalOnTheBackgroundGivesThePrimaryField) {
  FlatLineTask task(100.0, 16, 2, true);
  task.ForwardInProcess();
  EngineState st = task.EngineTask();
  ASSERT_TRUE(st.SingularityRemoval);
  st.BackgroundConductivity = 0.01;
  ForwardSolveParallel(st, true);
  for (double v : st.Assembly.RightSide) ASSERT_NEAR(v, 0.0, 1e-15);
  const double worst = WorstRelativeError(st, 100.0);
  std::printf("half-space with singularity removal: worst %.3f %%\n", 100 * worst);
  EXPECT_LT(worst, 0.01);
}

// One worker and four give the same potentials to the last bit: every sum is written by
// one item, in the same order.
TEST(EngineForward, FourWorkersGiveTheSequentialResult) {
  FlatLineTask task(100.0, 16, 2);
  task.ForwardInProcess();
  // A conductive block under the middle, so that the potentials are not symmetric.
  for (int c = 10; c < 16; ++c)
    for (int r = 2; r < 6; ++r) task.calc.model[c][r] = 10.0;
  EngineState one = task.EngineTask(1);
  EngineState four = task.EngineTask(4);
  ForwardSolveParallel(one, true);
  ForwardSolveParallel(four, true);
  ASSERT_TRUE(four.Forward.Pool);
  EXPECT_EQ(four.Forward.Pool->ThreadCount(), 4);
  for (int i = 0; i < one.SourceList.Length(); ++i)
    for (int k = 0; k < ReceiverCount(one.SourceList[i]); ++k) {
      EXPECT_EQ(one.SourceList[i].CalcPotential[k], four.SourceList[i].CalcPotential[k]);
      EXPECT_EQ(one.SourceList[i].CalcApparent[k], four.SourceList[i].CalcApparent[k]);
    }
}

// A pole-pole record (no B, no N) is 2/pi times the sum from A; with KeepSign off no
// potential difference is negative.
TEST(EngineForward, PolePoleAndSigns) {
  FlatLineTask task(50.0, 12, 2);
  task.ForwardInProcess();
  EngineState st = task.EngineTask();
  Source pole = st.SourceList[0];
  pole.BElectrode = -1;
  pole.NElectrodes = arofintM(ReceiverCount(pole), -1);
  pole.CalcPotential = arofdoubleM(ReceiverCount(pole));
  pole.CalcApparent = arofdoubleM(ReceiverCount(pole));
  st.SourceList.Append(pole);
  st.ActiveData = arofboolM(st.ActiveData.Length() + ReceiverCount(pole), true);
  ForwardSolveParallel(st, true);
  const Source& p = st.SourceList.back();
  for (int k = 0; k < ReceiverCount(p); ++k)
    EXPECT_DOUBLE_EQ(p.CalcPotential[k], std::abs(p.PotentialSum[k]) * kInverseTransform);
  for (const Source& s : st.SourceList)
    for (double u : s.CalcPotential) EXPECT_GE(u, 0.0);
}

// A cell of 100 % chargeability has no conductivity. Where such cells enclose a node the
// system is singular: the run stops with a message instead of storing a zero pivot. The
// start model's chargeability is held at 99 %, which keeps the system sound; equal
// potentials with and without IP give an apparent chargeability of 0, and a zero
// potential gives 0, not a division by it.
TEST(EngineForward, FullChargeabilityIsHeldAndASingularSystemStopsTheRun) {
  FlatLineTask task(100.0, 12, 2);
  task.ForwardInProcess();
  EngineState st = task.EngineTask();
  st.IPMode = 1;
  st.IPResistivity = CopyDoubleGrid(st.ParamGrid);
  for (arofdoubleM& column : st.ParamGrid)
    for (double& m : column) m = 0.0;
  for (int c = 5; c < 9; ++c)
    for (int r = 1; r < 4; ++r) st.ParamGrid[c][r] = 100.0;
  for (Source& s : st.SourceList) {
    s.CalcPotentialDC = arofdoubleM(ReceiverCount(s));
    s.UnpolarisedPotential = arofdoubleM(ReceiverCount(s));
    s.CalcApparentDC = arofdoubleM(ReceiverCount(s));
  }
  EngineState singular = task.EngineTask();
  singular.IPMode = 1;
  singular.IPResistivity = st.IPResistivity;
  singular.ParamGrid = CopyDoubleGrid(st.ParamGrid);
  singular.SourceList = st.SourceList;
  try {
    ForwardSolveParallel(singular, true);
    ADD_FAILURE() << "no error";
  } catch (const ForwardError& e) {
    EXPECT_NE(std::string(e.what()).find("is singular at x = "), std::string::npos) << e.what();
  }

  LimitStartChargeability(st);
  EXPECT_EQ(st.ParamGrid[5][1], 99.0);
  EXPECT_EQ(st.ParamGrid[0][0], 0.0);
  ForwardSolveParallel(st, true);

  // The IP-free potentials equal to the polarised ones: chargeability 0.
  for (Source& s : st.SourceList)
    for (int k = 0; k < ReceiverCount(s); ++k) {
      s.UnpolarisedPotential[k] = s.CalcPotential[k];
      ApparentValue(st, static_cast<int>(&s - st.SourceList.data()), k);
      EXPECT_EQ(s.CalcApparent[k], 0.0);
    }
  Source& s = st.SourceList[0];
  s.CalcPotential[0] = 0.0;
  s.UnpolarisedPotential[0] = 1.0;
  ApparentValue(st, 0, 0);
  EXPECT_EQ(s.CalcApparent[0], 0.0);
}

// A resistivity of 0 (infinite conductivity) gives no number: the run stops with a
// message naming the datum instead of writing it.
TEST(EngineForward, ValueThatIsNotANumberStopsTheRun) {
  FlatLineTask task(100.0, 12, 2);
  task.ForwardInProcess();
  EngineState st = task.EngineTask();
  st.ParamGrid[6][0] = 0.0;
  EXPECT_THROW(ForwardSolveParallel(st, true), ForwardError);
  // Singularity removal takes each source's conductivity from the cells around it: a
  // background of 0 leaves the half-space as it is.
  EngineState sr = task.EngineTask();
  sr.SingularityRemoval = 1;
  sr.BackgroundConductivity = 0.0;
  ForwardSolveParallel(sr, true);
  EXPECT_LT(WorstRelativeError(sr, 100.0), 1e-6);
}

// The field system the sensitivities run on solves the engine's own system: the solution
// of a point source satisfies the assembled band system.
TEST(EngineForward, FieldSystemSolvesTheAssembledSystem) {
  FlatLineTask task(100.0, 8, 2);
  task.ForwardInProcess();
  EngineState st = task.EngineTask();
  BuildPaddedGrid(st);
  BuildNodesAndElements(st);
  EngineFieldSystem fs(st);
  fs.SetWavenumber(1);
  fs.AssembleAndFactorize();
  const int n = fs.NodeCount();
  arofdoubleM rhs(n), v(n);
  for (const complex& w : st.ElectrodeList[2].NodeWeights) rhs[static_cast<int>(w.re)] = 0.5 * w.im;
  for (int i = 0; i < n; ++i) v[i] = rhs[i];
  fs.SolveInPlace(fs.FactorBand(), v.data());
  // The factor took the system's storage: assemble it again and multiply.
  ClearBands(st);
  for (int cell = 0; cell < fs.ElementCount(); ++cell) AssembleElement(st, cell, true);
  const ararofdoubleM& a = st.Assembly.SystemBand;
  const int w = st.Mesh.MeshNZ + 1;
  arofdoubleM av(n);
  for (int r = 0; r < n; ++r)
    for (int d = 0; d <= w && d <= r; ++d) {
      av[r] += a[r][w - d] * v[r - d];
      if (d > 0) av[r - d] += a[r][w - d] * v[r];
    }
  double worst = 0.0;
  for (int i = 0; i < n; ++i) worst = std::max(worst, std::abs(av[i] - rhs[i]));
  EXPECT_LT(worst, 1e-12);
  EXPECT_EQ(fs.ElementCell(0).x, 0);
}

}  // namespace
}  // namespace qv::engine64
