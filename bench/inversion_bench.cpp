// A whole inversion run (set-up, 8 iterations, end) of the block lines of block_line.h
// with 48, 96 and 192 electrodes. The observed data are forwarded outside the timing.
// Threads of the calculation's pool: 1, 2 or the machine's count (0).
// "s_per_iteration" and "total_s" are wall-clock; "peak_MB" is the process's peak
// resident memory so far (the line sizes run in ascending order, so at each size it is
// the peak of that size's runs);
// "jacobian_MB" is the single-precision matrix alone; "final_rms" the RMS (%) of the
// last iteration.

#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/block_line.h"
#include "engine/res_forward_invers.h"

namespace {

using namespace qv;

double PeakResidentMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void BM_Inversion(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  const fixtures::FlatLineSurvey line = bench::BlockLineSurvey(static_cast<int>(state.range(1)));

  double total = 0.0, finalRms = 0.0;
  int iterations = 0, parameters = 0, data = 0, nodes = 0, waves = 0, poolThreads = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ResForwardInvers calc(threads > 0 ? threads : WorkerPool::DefaultThreadCount());
    if (!bench::PrepareBlockLine(calc, line)) {
      state.SkipWithError("forward run of the block failed");
      return;
    }
    calc.OnRefreshModel = [&](ResForwardInvers& c) { finalRms = c.lastRMS; };
    state.ResumeTiming();

    const auto start = std::chrono::steady_clock::now();
    calc.Invert();
    total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    state.PauseTiming();
    iterations = calc.IterationNumber;
    parameters = calc.parameterCount;
    data = calc.dataRowCount;
    nodes = calc.nodeCount;
    waves = calc.waveCount;
    poolThreads = calc.ThreadCount();
    if (!calc.IterHistory.lists[0].IsEmpty()) finalRms = calc.IterHistory.lists[0].back().rms;
    state.ResumeTiming();
  }
  state.counters["threads"] = poolThreads;
  state.counters["data"] = data;
  state.counters["parameters"] = parameters;
  state.counters["nodes"] = nodes;
  state.counters["wavenumbers"] = waves;
  state.counters["iterations"] = iterations;
  state.counters["total_s"] = total;
  state.counters["s_per_iteration"] = iterations > 0 ? total / iterations : 0.0;
  state.counters["final_rms"] = finalRms;
  state.counters["jacobian_MB"] = 4.0 * parameters * data / (1024.0 * 1024.0);
  state.counters["peak_MB"] = PeakResidentMegabytes();
}

BENCHMARK(BM_Inversion)
    ->ArgNames({"threads", "electrodes"})
    ->ArgsProduct({{1, 2, 0}, {48, 96, 192}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
