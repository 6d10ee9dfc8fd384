// A whole inversion run (set-up, 8 iterations, end) with the main window's default
// settings ("Occam", smoothing 0.1 decreasing by 1.1, robust data weights, L0 norm,
// resolution "x 2", limits 1 .. 10000 ohm-m, no line search) of dipole-dipole lines
// (n = 1 .. 6, spacing 2 m) of 48, 96 and 192 electrodes over a 10 ohm-m block in a
// 100 ohm-m half-space, from a homogeneous 100 ohm-m start; default model grid (two cells
// per spacing, 20 layers) with one parameter per cell. The observed data are forwarded
// outside the timing. Threads of the calculation's pool: 1, 2 or the machine's count (0).
// "s_per_iteration" and "total_s" are wall-clock; "peak_MB" is the process's peak
// resident memory so far (the line sizes run in ascending order, so at each size it is
// the peak of that size's runs);
// "jacobian_MB" is the single-precision matrix alone; "final_rms" the RMS (%) of the
// last iteration.

#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/res_forward_invers.h"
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

// The window's defaults for the inversion.
void DefaultSettings(ResForwardInvers& calc) {
  calc.groupsGiven = false;
  calc.inversionStyle = StyleOccam;
  calc.damping = 0.1;
  calc.eps = 0.01;
  calc.flatnessRatio = 0.5;
  calc.robustWeights = true;
  calc.minValue = 1.0;
  calc.maxValue = 10000.0;
  calc.facdec = 1.1;
  calc.lineSearch = false;
  calc.modelNorm = 2;
  calc.iterCount = 8;
  calc.useIterCount = true;
}

// A block under the middle of the line: a fifth of its length wide, from 0.5 to 2.5
// spacings deep.
ararofdoubleM BlockModel(const ResForwardInvers& calc) {
  ararofdoubleM m = fixtures::UniformModel(calc.gridX, calc.gridDepth, 100.0);
  const double x0 = calc.gridX[0], length = calc.gridX[calc.gridX.Length() - 1] - x0;
  for (int c = 0; c < m.Length(); ++c) {
    const double x = 0.5 * (calc.gridX[c] + calc.gridX[c + 1]) - x0;
    if (x < 0.4 * length || x > 0.6 * length) continue;
    for (int r = 0; r < m[c].Length(); ++r) {
      const double z = 0.5 * (calc.gridDepth[r] + calc.gridDepth[r + 1]);
      if (z > 0.5 * kSpacing && z < 2.5 * kSpacing) m[c][r] = 10.0;
    }
  }
  return m;
}

void BM_Inversion(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  fixtures::FlatLineOptions options;
  options.electrodeCount = static_cast<int>(state.range(1));
  options.spacing = kSpacing;
  options.maxLevel = 6;
  options.arrays = {fixtures::ArrayType::DipoleDipole};
  const fixtures::FlatLineSurvey line = fixtures::BuildFlatLineSurvey(options);

  double total = 0.0, finalRms = 0.0;
  int iterations = 0, parameters = 0, data = 0, nodes = 0, waves = 0, poolThreads = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ResForwardInvers calc(threads > 0 ? threads : WorkerPool::DefaultThreadCount());
    CalcSettings settings;
    settings.minres0 = 1.0;
    settings.maxres0 = 10000.0;
    fixtures::LoadFlatLine(calc, line, kSpacing, 100.0, settings);
    DefaultSettings(calc);
    calc.model = BlockModel(calc);
    if (!calc.CalcForward(true)) {
      state.SkipWithError("forward run of the block failed");
      return;
    }
    for (source& s : calc.data)
      for (int j = 0; j < ReceiverCount(s); ++j) {
        s.appObs[j] = s.appCalc[j];
        s.resObs[j] = s.appObs[j] / s.receivers[j].geomFactor;
      }
    calc.model = fixtures::UniformModel(calc.gridX, calc.gridDepth, 100.0);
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
