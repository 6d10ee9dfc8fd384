// The sensitivity matrix of the first inversion iteration (unit-source fields of every
// electrode per wavenumber, the adjoint sums over every model cell, the chain rule) for
// dipole-dipole lines (n = 1 .. 6) of 48, 96 and 192 electrodes on a 100 ohm-m
// half-space, default model grid (two cells per electrode spacing, 20 layers from a
// quarter spacing growing by 1.1) with one parameter per cell, total scheme; on one
// thread (pool:0) and on the machine's worker pool (pool:1). Set-up (mesh, forward run)
// is outside the timing. "peak_MB" is the process's peak resident memory so far
// (getrusage); the line sizes run in ascending order, so at each size it is the peak of
// that size's runs. "jacobian_MB" is the single-precision matrix alone.

#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include "engine/testing/flat_line_survey.h"
#include "engine/testing/forward_setup.h"

namespace {

using namespace qv;

constexpr double kSpacing = 2.0;

double PeakResidentMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void BM_Jacobian(benchmark::State& state) {
  fixtures::FlatLineOptions options;
  options.electrodeCount = static_cast<int>(state.range(1));
  options.spacing = kSpacing;
  options.maxLevel = 6;
  options.arrays = {fixtures::ArrayType::DipoleDipole};
  const fixtures::FlatLineSurvey line = fixtures::BuildFlatLineSurvey(options);

  ResForwardInvers calc(state.range(0) != 0 ? WorkerPool::DefaultThreadCount() : 1);
  fixtures::LoadFlatLine(calc, line, kSpacing, 100.0);
  calc.busy = true;
  calc.groupsGiven = false;
  if (!calc.SetupWavenumbers(true) || !calc.BuildMesh() || !calc.AssignCellsFromPolygons() ||
      !calc.CalcForward(false)) {
    state.SkipWithError("set-up failed");
    return;
  }
  calc.IterationNumber = 1;
  calc.SetDataNormKinds();
  for (auto _ : state)
    if (!calc.CalcJacobian()) state.SkipWithError("sensitivities failed");

  state.counters["parameters"] = calc.parameterCount;
  state.counters["data"] = calc.dataRowCount;
  state.counters["nodes"] = calc.nodeCount;
  state.counters["wavenumbers"] = calc.waveCount;
  state.counters["threads"] = calc.ThreadCount();
  state.counters["jacobian_MB"] = 4.0 * calc.parameterCount * calc.dataRowCount / (1024.0 * 1024.0);
  state.counters["peak_MB"] = PeakResidentMegabytes();
}

BENCHMARK(BM_Jacobian)
    ->ArgNames({"pool", "electrodes"})
    ->ArgsProduct({{0, 1}, {48, 96, 192}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
