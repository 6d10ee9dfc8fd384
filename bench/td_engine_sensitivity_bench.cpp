// The time-domain console engine's sensitivity matrix on a line of 32 electrodes: per
// frequency and wavenumber one factorisation, one solve per electrode and the per-cell
// adjoint products, sequential and on the pool.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/worker_pool.h"
#include "engines64/td_driver.h"
#include "engines64/td_sensitivity.h"
#include "engines64/td_state.h"

namespace {

using namespace qv;
using namespace qv::engine64::td;

// 32 electrodes 2 m apart, two mesh columns per spacing and 6 padding columns each side,
// a cell per element down to 20 rows, dipole-dipole readings up to n = 6, three
// frequencies, eight wavenumbers, time windows.
StateTD LineTask() {
  StateTD st;
  const int electrodes = 32, pad = 6, rows = 20;
  arofdoubleM xs;
  for (int i = pad; i > 0; --i) xs.Append(-std::pow(1.6, i));
  for (int i = 0; i <= 2 * (electrodes - 1); ++i) xs.Append(i * 1.0);
  for (int i = 1; i <= pad; ++i) xs.Append(2.0 * (electrodes - 1) + std::pow(1.6, i));
  arofdoubleM zs{0.0};
  double dz = 0.5;
  while (zs.Length() < rows + 6) {
    zs.Append(zs[zs.High()] + dz);
    dz *= 1.25;
  }
  st.MeshX = xs;
  st.MeshZ = zs;
  st.MeshTopo = arofdoubleM(xs.Length(), 0.0);
  st.TopoDamping = 1;
  const int cols = xs.Length() - 1;
  st.ModelX = xs;
  st.ModelZ = arofdoubleM{0.0, zs[rows]};
  auto grid = [&](double v) {
    ararofdoubleM g(cols);
    for (auto& c : g) c = arofdoubleM(rows, v);
    return g;
  };
  st.RhoGrid = grid(100);
  st.ChargeabilityGrid = grid(0.1);
  st.TauGrid = grid(0.5);
  st.ExponentGrid = grid(0.4);
  st.CellParam = ararofintM(rows);
  for (int r = 0; r < rows; ++r) {
    st.CellParam[r] = arofintM(cols);
    for (int c = 0; c < cols; ++c) st.CellParam[r][c] = r * cols + c;
  }
  st.SavedFilter = FilterRows(rows * cols);
  st.KindSmoothing = {1, 1, 1, 1};
  st.KindLimits = {{{1, 1e5}, {0, 90}, {1e-3, 100}, {0.05, 1}}};
  st.InvertKind = {true, true, true, true};
  const int nz = zs.Length();
  st.ElectrodeList = DynArray<Electrode>(electrodes);
  for (int e = 0; e < electrodes; ++e) {
    st.ElectrodeList[e].x = 2.0 * e;
    st.ElectrodeList[e].NodeWeights = DynArray<NodeWeight>{{(pad + 2 * e) * nz, 1.0}};
  }
  for (int a = 0; a + 3 < electrodes; ++a) {
    Source s;
    s.AElectrode = a;
    s.BElectrode = a + 1;
    for (int n = 1; n <= 6 && a + n + 2 < electrodes; ++n) {
      s.MElectrodes.Append(a + n + 1);
      s.NElectrodes.Append(a + n + 2);
    }
    const int m = s.MElectrodes.Length();
    s.ObsDC = arofdoubleM(m, 1.0);
    s.Weights = arofdoubleM(m, 1.0);
    s.Active = arofboolM(m, true);
    s.ObsWindows = ararofdoubleM(m);
    for (auto& w : s.ObsWindows) w = arofdoubleM(4, 0.05);
    s.RowAM = s.RowAN = s.RowBM = s.RowBN = arofintM(m, 0);
    st.SourceList.Append(s);
  }
  for (int e = 0; e + 1 < electrodes; ++e) st.CurrentElectrodes.Append(e);
  st.ChannelList = DynArray<Channel>(1);
  st.AngularFrequencies = arofdoubleM{0.5, 5.0, 50.0};
  st.WindowTimes = arofdoubleM{0.1, 0.2, 0.4, 0.8};
  st.WindowWeights = ararofdoubleM(4);
  for (auto& w : st.WindowWeights) w = arofdoubleM{0.3, 0.2, 0.1};
  st.Wavenumbers = arofdoubleM{0.005, 0.02, 0.05, 0.1, 0.2, 0.5, 1.0, 2.0};
  st.WavenumberWeights = ararofdoubleM{arofdoubleM(8, 0.2)};
  st.WavenumberCount = 8;
  st.UseDCData = st.UseIPData = true;
  st.IPDataOffset = 0.01;
  st.IRLSEpsilon = 0.01;
  st.BFactor = 1;
  st.EngineFolder = "/nonexistent-quarvelin-folder/";
  return st;
}

// Argument: threads.
void BM_EngineSensitivityTD(benchmark::State& state) {
  StateTD st = LineTask();
  WorkerPool pool(static_cast<int>(state.range(0)));
  st.Pool = &pool;
  PrepareRunTD(st);
  for (auto _ : state) benchmark::DoNotOptimize(CalcSensitivityTD(st));
  state.counters["unknowns"] = st.UnknownCount;
  state.counters["rows"] = st.DataRowCount;
  state.counters["nodes"] = st.NodeCount;
}
BENCHMARK(BM_EngineSensitivityTD)
    ->Arg(1)
    ->Arg(WorkerPool::DefaultThreadCount())
    ->Unit(benchmark::kMillisecond);

}  // namespace
