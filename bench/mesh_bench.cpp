// Setting up the forward problem of a 96-electrode line: the extended grid with the
// wavenumber choice, and the finite-element mesh with the electrode mapping. Both run
// before every forward calculation with mesh set-up and should take well under a
// second together.

#include <benchmark/benchmark.h>

#include "dataprep/distance_tables.h"
#include "engine/res_forward_invers.h"

namespace {

using namespace qv;

constexpr int kElectrodes = 96;
constexpr double kSpacing = 2.0;

// A dipole-dipole line (a = 2 m, n = 1 .. 8) over a model with two cells per
// electrode spacing and 20 rows down to about a quarter of the line length.
struct Line {
  elecarray electrodes;
  Asource data;
  DistanceTables tables;
  arofdoubleM gridX, gridDepth, gridTopo;

  Line() {
    electrodes.SetLength(kElectrodes);
    for (int i = 0; i < kElectrodes; ++i) {
      elecrec& e = electrodes[i];
      e.x = e.xRead = e.x0 = kSpacing * i;
      e.onSurface = e.onSurfaceEngine = true;
    }
    for (int a = 0; a + 3 < kElectrodes; ++a) {
      source s;
      s.aIndex = a;
      s.bIndex = a + 1;
      for (int n = 1; n <= 8 && a + n + 2 < kElectrodes; ++n) {
        s.mIndex.Append(a + n + 1);
        s.nIndex.Append(a + n + 2);
        s.mY.Append(0.0);
        s.nY.Append(0.0);
      }
      s.receivers.SetLength(s.mIndex.Length());
      data.Append(s);
    }
    tables = BuildDistanceTables(data, electrodes, 0.0);

    const int columns = 2 * (kElectrodes - 1);
    gridX.SetLength(columns + 1);
    gridTopo.SetLength(columns + 1);
    for (int i = 0; i <= columns; ++i) gridX[i] = 0.5 * kSpacing * i;
    double depth = 0.0, step = 0.5;
    for (int j = 0; j <= 20; ++j, depth += step, step *= 1.15) gridDepth.Append(depth);
  }

  void Load(ResForwardInvers& calc) const {
    CalcSettings s;
    s.StrikeOffsets = tables.StrikeOffsets;
    s.DistanceTable = tables.DistanceTable;
    s.DistanceOffsets = tables.DistanceOffsets;
    s.OffLineElectrodes = tables.OffLineElectrodes;
    calc.ApplySettings(s);
    calc.data = data;
    calc.electrodes = electrodes;
    calc.gridX = gridX;
    calc.gridDepth = gridDepth;
    calc.gridTopo = gridTopo;
    calc.model = MakeMatrix<arofdoubleM>(gridX.Length() - 1, gridDepth.Length() - 1);
    for (arofdoubleM& column : calc.model)
      for (double& v : column) v = 100.0;
  }
};

void BM_GridAndWavenumbers(benchmark::State& state) {
  const Line line;
  ResForwardInvers calc(1);
  line.Load(calc);
  for (auto _ : state) benchmark::DoNotOptimize(calc.SetupWavenumbers(true));
  state.counters["distances"] = line.tables.DistanceTable.Length();
  state.counters["wavenumbers"] = calc.waveCount;
}

void BM_Mesh(benchmark::State& state) {
  const Line line;
  ResForwardInvers calc(1);
  line.Load(calc);
  calc.SetupWavenumbers(false);
  for (auto _ : state) benchmark::DoNotOptimize(calc.BuildMesh());
  state.counters["nodes"] = calc.nodeCount;
}

void BM_MeshSetUpOfAForwardRun(benchmark::State& state) {
  const Line line;
  ResForwardInvers calc(1);
  line.Load(calc);
  for (auto _ : state) {
    calc.SetupWavenumbers(true);
    benchmark::DoNotOptimize(calc.BuildMesh());
  }
}

BENCHMARK(BM_GridAndWavenumbers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mesh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshSetUpOfAForwardRun)->Unit(benchmark::kMillisecond);

}  // namespace
