// One full forward run (grid, wavenumbers, mesh, the band system of every wavenumber
// and the solution for every current electrode) of dipole-dipole lines of 24 to 192
// electrodes on a 100 ohm-m half-space, with the default mesh: two cells per electrode
// spacing, 20 layers from a quarter spacing growing by 1.1. Total (secondary:0) and
// secondary scheme, on one thread (pool:0) and on the machine's worker pool (pool:1).
// "peak_MB" is the process's peak resident memory so far (getrusage); the line sizes
// run in ascending order, so at each size it is the peak of that size's runs.
// "worst_err_pct" and "median_err_pct" are the apparent resistivities' departures from
// the half-space's 100 ohm-m, the scheme's accuracy on this mesh (the secondary scheme,
// the default, has the half-space as its primary field: its figures show the
// wavenumber fit alone).
//
// The kept-wavenumber runs are the forward runs of an inversion, in process and in the
// console engine (its ForwardSolveParallel on the task the main window writes): the cost
// of the secondary scheme, the default, against the total scheme, the default before it.

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/block_line.h"
#include "engine/testing/flat_line_survey.h"
#include "engine/testing/forward_setup.h"
#include "engines64/calc_file_reader.h"
#include "engines64/engine_state.h"
#include "engines64/forward64.h"
#include "mainwindow/engine_task.h"
#include "state/main_state.h"

namespace {

using namespace qv;

using bench::kSpacing;
constexpr double kResistivity = 100.0;

double PeakResidentMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void BM_ForwardRun(benchmark::State& state) {
  const fixtures::FlatLineSurvey line = bench::BlockLineSurvey(static_cast<int>(state.range(2)));
  ResForwardInvers calc(state.range(1) != 0 ? WorkerPool::DefaultThreadCount() : 1);
  calc.secondaryScheme = state.range(0) != 0;
  fixtures::LoadFlatLine(calc, line, kSpacing, kResistivity);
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
  std::vector<double> errors;
  for (const source& s : calc.data)
    for (int j = 0; j < ReceiverCount(s); ++j)
      errors.push_back(100.0 * std::abs(s.appCalc[j] / kResistivity - 1.0));
  if (!errors.empty()) {
    std::sort(errors.begin(), errors.end());
    state.counters["worst_err_pct"] = errors.back();
    state.counters["median_err_pct"] = errors[errors.size() / 2];
  }
}

BENCHMARK(BM_ForwardRun)
    ->ArgNames({"secondary", "pool", "electrodes"})
    ->ArgsProduct({{0, 1}, {0, 1}, {24, 48, 96, 192}})
    ->Unit(benchmark::kMillisecond);

// The same run with the wavenumbers kept, as in an inversion's forward runs, where the
// geometry does not change: mesh, band systems and solutions only.
void BM_ForwardRunKeptWavenumbers(benchmark::State& state) {
  const fixtures::FlatLineSurvey line = bench::BlockLineSurvey(static_cast<int>(state.range(2)));
  ResForwardInvers calc(state.range(1) != 0 ? WorkerPool::DefaultThreadCount() : 1);
  calc.secondaryScheme = state.range(0) != 0;
  fixtures::LoadFlatLine(calc, line, kSpacing, kResistivity);
  if (!calc.CalcForward(true)) state.SkipWithError("forward run failed");  // fits them once
  for (auto _ : state) {
    if (!calc.CalcForward(true)) state.SkipWithError("forward run failed");
  }
  state.counters["wavenumbers"] = calc.waveCount;
  state.counters["threads"] = calc.ThreadCount();
}

BENCHMARK(BM_ForwardRunKeptWavenumbers)
    ->ArgNames({"secondary", "pool", "electrodes"})
    ->ArgsProduct({{0, 1}, {0, 1}, {24, 48, 96, 192}})
    ->Unit(benchmark::kMillisecond);

// The console engine's forward solution of the same lines (its mesh built once, as in
// its inversion), from the task the main window writes.
void BM_EngineForward(benchmark::State& state) {
  const fixtures::FlatLineSurvey line = bench::BlockLineSurvey(static_cast<int>(state.range(2)));
  const bool secondary = state.range(0) != 0;
  ResForwardInvers calc(1);
  calc.secondaryScheme = secondary;
  fixtures::LoadFlatLine(calc, line, kSpacing, kResistivity);
  if (!calc.CalcForward(true)) state.SkipWithError("forward run failed");
  const int rows = calc.gridDepth.Length() - 1, columns = calc.gridX.Length() - 1;
  calc.cellMap.cellParameter = MakeMatrix<arofintM>(rows, columns);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) calc.cellMap.cellParameter[r][c] = r * columns + c;
  calc.cellFixed = MakeMatrix<arofboolM>(columns, rows);
  calc.cellBounds = MakeMatrix<arofcomplexM>(columns, rows);
  MainState window;
  window.inversion.SecondaryPotential = secondary;
  std::string error;
  const std::optional<std::string> task = EncodeEngineTask(window, calc, &error);
  if (!task) {
    state.SkipWithError(error.c_str());
    return;
  }
  engine64::EngineState st;
  engine64::SetEngineDefaults(st);
  engine64::ReadCalcTask(st, *task);
  st.ThreadCount = state.range(1) != 0 ? WorkerPool::DefaultThreadCount() : 1;
  engine64::ForwardSolveParallel(st, true);
  for (auto _ : state) engine64::ForwardSolveParallel(st, false);
  state.counters["nodes"] = st.Mesh.NodeCount;
  state.counters["threads"] = st.ThreadCount;
}

BENCHMARK(BM_EngineForward)
    ->ArgNames({"secondary", "pool", "electrodes"})
    ->ArgsProduct({{0, 1}, {0, 1}, {24, 48, 96, 192}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
