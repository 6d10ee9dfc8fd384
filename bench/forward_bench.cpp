// One full forward run (grid, wavenumbers, mesh, the band system of every wavenumber
// and the solution for every current electrode) of dipole-dipole lines of 24 to 192
// electrodes on a 100 ohm-m half-space, with the default mesh: two cells per electrode
// spacing, 20 layers from a quarter spacing growing by 1.1. Total (secondary:0) and
// secondary scheme, on one thread (pool:0) and on the machine's worker pool (pool:1).
// "peak_MB" is the process's peak resident memory so far (getrusage); the line sizes
// run in ascending order, so at each size it is the peak of that size's runs.

#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include "dataprep/distance_tables.h"
#include "engine/res_forward_invers.h"

namespace {

using namespace qv;

constexpr double kSpacing = 2.0;
constexpr int kLevels = 6;

struct Line {
  elecarray electrodes;
  Asource data;
  arofintM sourceElectrodes;
  DistanceTables tables;
  arofdoubleM gridX, gridDepth, gridTopo;

  explicit Line(int count) {
    electrodes.SetLength(count);
    for (int i = 0; i < count; ++i) {
      elecrec& e = electrodes[i];
      e.x = e.xRead = e.x0 = kSpacing * i;
      e.onSurface = e.onSurfaceEngine = true;
    }
    for (int a = 0; a + 3 < count; ++a) {
      source s;
      s.aIndex = a;
      s.bIndex = a + 1;
      for (int n = 1; n <= kLevels && a + n + 2 < count; ++n) {
        s.mIndex.Append(a + n + 1);
        s.nIndex.Append(a + n + 2);
        s.mY.Append(0.0);
        s.nY.Append(0.0);
        grpar g;
        g.geomFactor = kSpacing * 3.14159265358979 * n * (n + 1) * (n + 2);
        g.activeRes = true;
        s.receivers.Append(g);
        s.resObs.Append(100.0 / g.geomFactor);
        s.appObs.Append(100.0);
        s.weight.Append(1.0);
      }
      for (arofdoubleM* v : {&s.dvCalc, &s.appCalc}) v->SetLength(s.mIndex.Length());
      data.Append(s);
    }
    for (int e = 0; e + 1 < count; ++e) sourceElectrodes.Append(e);
    tables = BuildDistanceTables(data, electrodes, 0.0);

    const int columns = 2 * (count - 1);
    gridX.SetLength(columns + 1);
    gridTopo.SetLength(columns + 1);
    for (int i = 0; i <= columns; ++i) gridX[i] = 0.5 * kSpacing * i;
    double depth = 0.0, step = kSpacing / 4.0;
    gridDepth.Append(0.0);
    for (int j = 0; j < 20; ++j, step *= 1.1) gridDepth.Append(depth += step);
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
    calc.sourceElectrodes = sourceElectrodes;
    calc.gridX = gridX;
    calc.gridDepth = gridDepth;
    calc.gridTopo = gridTopo;
    calc.model = MakeMatrix<arofdoubleM>(gridX.Length() - 1, gridDepth.Length() - 1);
    for (arofdoubleM& column : calc.model)
      for (double& v : column) v = 100.0;
  }
};

double PeakResidentMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void BM_ForwardRun(benchmark::State& state) {
  const Line line(static_cast<int>(state.range(2)));
  ResForwardInvers calc(state.range(1) != 0 ? WorkerPool::DefaultThreadCount() : 1);
  calc.secondaryScheme = state.range(0) != 0;
  line.Load(calc);
  for (auto _ : state) {
    calc.geometryChanged = true;  // the wavenumbers are fitted again, as after loading
    if (!calc.CalcForward(true)) state.SkipWithError("forward run failed");
  }
  state.counters["nodes"] = calc.nodeCount;
  state.counters["wavenumbers"] = calc.waveCount;
  state.counters["sources"] = calc.sourceElectrodes.Length();
  state.counters["data"] = calc.receiverTotal;
  state.counters["threads"] = calc.ThreadCount();
  state.counters["peak_MB"] = PeakResidentMegabytes();
}

BENCHMARK(BM_ForwardRun)
    ->ArgNames({"secondary", "pool", "electrodes"})
    ->ArgsProduct({{0, 1}, {0, 1}, {24, 48, 96, 192}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
