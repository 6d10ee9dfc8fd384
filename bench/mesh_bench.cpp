// Setting up the forward problem of a 96-electrode line: the extended grid with the
// wavenumber choice, and the finite-element mesh with the electrode mapping. Both run
// before every forward calculation with mesh set-up and should take well under a
// second together.

#include <benchmark/benchmark.h>

#include "engine/testing/flat_line_survey.h"
#include "engine/testing/forward_setup.h"

namespace {

using namespace qv;

constexpr double kSpacing = 2.0;

// A dipole-dipole line (a = 2 m, n = 1 .. 8) over the default model grid.
void LoadLine(ResForwardInvers& calc) {
  fixtures::FlatLineOptions options;
  options.electrodeCount = 96;
  options.spacing = kSpacing;
  options.maxLevel = 8;
  options.arrays = {fixtures::ArrayType::DipoleDipole};
  fixtures::LoadFlatLine(calc, fixtures::BuildFlatLineSurvey(options), kSpacing, 100.0);
}

void BM_GridAndWavenumbers(benchmark::State& state) {
  ResForwardInvers calc(1);
  LoadLine(calc);
  for (auto _ : state) benchmark::DoNotOptimize(calc.SetupWavenumbers(true));
  state.counters["distances"] = calc.Settings().DistanceTable.Length();
  state.counters["wavenumbers"] = calc.waveCount;
}

void BM_Mesh(benchmark::State& state) {
  ResForwardInvers calc(1);
  LoadLine(calc);
  calc.SetupWavenumbers(false);
  for (auto _ : state) benchmark::DoNotOptimize(calc.BuildMesh());
  state.counters["nodes"] = calc.nodeCount;
}

void BM_MeshSetUpOfAForwardRun(benchmark::State& state) {
  ResForwardInvers calc(1);
  LoadLine(calc);
  for (auto _ : state) {
    calc.SetupWavenumbers(true);
    benchmark::DoNotOptimize(calc.BuildMesh());
  }
}

BENCHMARK(BM_GridAndWavenumbers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mesh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshSetUpOfAForwardRun)->Unit(benchmark::kMillisecond);

}  // namespace
