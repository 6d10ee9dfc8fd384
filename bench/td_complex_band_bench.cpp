// The complex band factorisation and solve of the time-domain forward: one factor per
// frequency and wavenumber, one solve per current electrode.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

#include "numeric/complex_band.h"

namespace {

using namespace qv;

// A diagonally dominant complex-symmetric band matrix of a mesh of `columns` node
// columns of `rows` nodes (half bandwidth rows + 1).
ararofcomplexM MeshBand(int columns, int rows) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  const int n = columns * rows, h = rows + 1;
  ararofcomplexM band;
  SetComplexMatrixSize(band, n, h + 1);
  for (int r = 0; r < n; ++r)
    for (int c = std::max(0, h - r); c <= h; ++c)
      band[r][c] = {value(random) + (c == h ? 4.0 * h : 0.0), value(random)};
  return band;
}

// Arguments: node columns, nodes per column.
void BM_FactorBandLDLT(benchmark::State& state) {
  const ararofcomplexM source =
      MeshBand(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  ararofcomplexM band;
  SetComplexMatrixSize(band, source.Length(), source[0].Length());
  for (auto _ : state) {
    state.PauseTiming();
    for (int r = 0; r < source.Length(); ++r)
      for (int c = 0; c < source[r].Length(); ++c) band[r][c] = source[r][c];
    state.ResumeTiming();
    benchmark::DoNotOptimize(FactorBandLDLT(band).Ok());
  }
}
BENCHMARK(BM_FactorBandLDLT)->Args({120, 30})->Args({250, 40})->Unit(benchmark::kMillisecond);

void BM_SolveBandLDLT(benchmark::State& state) {
  ararofcomplexM band =
      MeshBand(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  FactorBandLDLT(band);
  arofcomplexM x(band.Length());
  for (auto _ : state) {
    x[band.Length() / 2] = {1.0, 0.0};
    SolveBandLDLT(band, x, x);
    benchmark::DoNotOptimize(x.data());
  }
}
BENCHMARK(BM_SolveBandLDLT)->Args({120, 30})->Args({250, 40})->Unit(benchmark::kMicrosecond);

}  // namespace
