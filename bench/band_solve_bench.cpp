// The band solve alone, as the forward solution of a 192-electrode line runs it: a
// factor of 11571 rows with half-bandwidth 31 (the default mesh of that line), point
// sources at the top node of 190 columns, solved one, two or four per pass over the
// factor, on 1 thread or on the machine's worker pool. Every worker reads the one
// shared factor and writes its own vectors, so the speed-up on the pool shows how far
// the solves alone scale on this machine (memory traffic of the factor against
// arithmetic). "GB_per_s" is the factor traffic: two passes over it per group.

#include <algorithm>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/band_solver.h"
#include "engine/worker_pool.h"

namespace {

using namespace qv;

constexpr int kRows = 30, kColumns = 385, kSources = 190;

// A symmetric positive definite band matrix with the mesh's filled diagonals (node-index
// offsets 1, W - 2, W - 1 and W of a column-by-column numbering).
ararofdoubleM MeshLikeFactor() {
  const int n = kRows * kColumns, w = kRows + 1;
  ararofdoubleM band = MakeMatrix<arofdoubleM>(n, w + 1);
  for (int i = 0; i < n; ++i) {
    band[i][w] = 4.5;
    for (int d : {1, w - 2, w - 1, w})
      if (i - d >= 0) band[i][w - d] = -1.0 - 0.01 * (i % 7);
  }
  FactorBand(band, band);
  return band;
}

void BM_BandSolve(benchmark::State& state) {
  const int together = static_cast<int>(state.range(0));
  const int threads = state.range(1) != 0 ? WorkerPool::DefaultThreadCount() : 1;
  static const ararofdoubleM factor = MeshLikeFactor();
  const int n = factor.Length();
  WorkerPool pool(threads);
  std::vector<std::vector<double>> vectors(kSources, std::vector<double>(n));
  const int groups = (kSources + together - 1) / together;
  for (auto _ : state) {
    pool.Run(WorkerPool::UnitShape::Items, groups, [&](int group, int, int) {
      const int first = group * together, count = std::min(together, kSources - first);
      double* x[4];
      for (int k = 0; k < count; ++k) {
        std::vector<double>& v = vectors[static_cast<std::size_t>(first + k)];
        std::fill(v.begin(), v.end(), 0.0);
        v[static_cast<std::size_t>((first + k + 2) * kRows)] = 1.0;
        x[k] = v.data();
      }
      if (together == 1) {
        SolveBandInPlace(factor, x[0]);
      } else {
        SolveBandInPlace(factor, x, count);
      }
    });
  }
  state.counters["threads"] = threads;
  const double bytes = 2.0 * groups * n * (kRows + 2) * 8.0;
  state.counters["GB_per_s"] =
      benchmark::Counter(bytes * 1e-9, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_BandSolve)
    ->ArgNames({"together", "pool"})
    ->ArgsProduct({{1, 2, 4}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
