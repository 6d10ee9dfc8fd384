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

// A 100 ohm m half-space under 24 electrodes 2 m apart, Wenner and dipole-dipole, levels
// 1 to 4, forwarded in process and by the engine from the same task (the in-process
// wavenumbers, weights and electrode heights). The engine's mesh is its own: 9 padding
// cells instead of 8, the surface held flat beyond the line, triangle elements in every
// row and the boundary term at the sides' midpoints. Measured worst errors against the
// closed form: 4.4 % (engine) and 8.0 % (in process) with 2 cells per spacing, 1.8 %
// and 1.0 % with 4; the two differ by at most 4.0 % and 1.9 % datum by datum.
TEST(EngineForward, HalfSpaceAsAccurateAsInProcess) {
  struct Case {
    int cellsPerSpacing;
    double engineBound, inProcessBound, apartBound;
  };
  for (const Case& c : {Case{2, 0.05, 0.085, 0.045}, Case{4, 0.022, 0.015, 0.022}}) {
    SCOPED_TRACE(std::to_string(c.cellsPerSpacing) + " cells per spacing");
    FlatLineTask task(100.0, 24, c.cellsPerSpacing);
    task.ForwardInProcess();
    EngineState st = task.EngineTask();
    ForwardSolveParallel(st, true);

    const double engine = WorstRelativeError(st, 100.0);
    const double inProcess = WorstRelativeError(task.calc.data, 100.0);
    double apart = 0.0;
    for (int i = 0; i < st.SourceList.Length(); ++i)
      for (int k = 0; k < ReceiverCount(st.SourceList[i]); ++k)
        apart = std::max(apart, std::abs(st.SourceList[i].CalcApparent[k] /
                                             task.calc.data[i].appCalc[k] - 1.0));
    std::printf("half-space, %d cells/spacing: engine worst %.2f %%, in-process worst %.2f %%, "
                "apart at most %.2f %%\n",
                c.cellsPerSpacing, 100 * engine, 100 * inProcess, 100 * apart);
    EXPECT_LT(engine, c.engineBound);
    EXPECT_LT(inProcess, c.inProcessBound);
    EXPECT_LT(apart, c.apartBound);
    EXPECT_LT(engine, inProcess + 0.01);
  }
}

// A 6 m hill (a Gaussian 8 m wide) in the middle of the same line: no closed form, but
// both calculations, refined, converge to one response, so the gap between them on a
// coarse grid is the discretisation of each mesh and not a misplaced surface or electrode.
// Measured rms of ln(apparent) against the engine with 8 cells per spacing: engine 3.5 %
// (2 cells) and 0.7 % (4), in process 7.1 %, 2.2 % and 0.9 % (8).
TEST(EngineForward, OverAHillBothCalculationsConvergeToOneResponse) {
  struct Run {
    std::vector<double> engine, inProcess;
  };
  auto forward = [](int cellsPerSpacing) {
    FlatLineTask task(100.0, 24, cellsPerSpacing);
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
  const Run coarse = forward(2), middle = forward(4), fine = forward(8);
  ASSERT_EQ(coarse.engine.size(), fine.engine.size());
  const std::vector<double>& reference = fine.engine;
  EXPECT_LT(rms(coarse.engine, reference), 0.05);
  EXPECT_LT(rms(middle.engine, reference), 0.015);
  EXPECT_LT(rms(coarse.inProcess, reference), 0.09);
  EXPECT_LT(rms(middle.inProcess, reference), 0.03);
  EXPECT_LT(rms(fine.inProcess, reference), 0.015);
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
  for (const arofdoubleM& row : st.Assembly.SecondaryBand)
    for (double v : row) ASSERT_EQ(v, 0.0);
  for (double v : st.Assembly.RightSide) ASSERT_EQ(v, 0.0);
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
  EngineState sr = task.EngineTask();
  sr.SingularityRemoval = 1;
  sr.BackgroundConductivity = 0.0;
  EXPECT_THROW(ForwardSolveParallel(sr, true), ForwardError);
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
