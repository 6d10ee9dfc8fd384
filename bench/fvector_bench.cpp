// The 4-lane kernels of the solvers' inner loops against plain loops over float
// arrays of the same length.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "numeric/fvector.h"

namespace {

using qv::TSSEVector;

// Gives the lane vectors and the plain arrays identical values, so that each pair of benchmarks
// works on the same numbers. The remainders keep x within 1.0 to 1.096 and y within 0.47 to 0.5,
// well away from zero and denormals.
void FillBoth(TSSEVector& x, TSSEVector& y, std::vector<float>& px, std::vector<float>& py,
              std::int32_t n) {
  x.SetSize(n);
  y.SetSize(n);
  px.resize(n);
  py.resize(n);
  for (std::int32_t i = 0; i < n; ++i) {
    const float a = 1.0f + static_cast<float>(i % 97) * 1e-3f;
    const float b = 0.5f - static_cast<float>(i % 31) * 1e-3f;
    x.SetValue(i, a);
    y.SetValue(i, b);
    px[i] = a;
    py[i] = b;
  }
}

void BM_DotLanes(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  TSSEVector x, y;
  std::vector<float> px, py;
  FillBoth(x, y, px, py, n);
  for (auto _ : state) benchmark::DoNotOptimize(x.Dot(y));
  // Two floats of 4 bytes are read per element: 800,000 bytes per iteration at n = 100,000.
  state.SetBytesProcessed(state.iterations() * 2 * int64_t{n} * 4);
}

void BM_DotPlainLoop(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  TSSEVector x, y;
  std::vector<float> px, py;
  FillBoth(x, y, px, py, n);
  for (auto _ : state) {
    float sum = 0.0f;
    for (std::int32_t i = 0; i < n; ++i) sum += px[i] * py[i];
    // The sum has no other use; without this the compiler could drop the whole loop.
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * 2 * int64_t{n} * 4);
}

void BM_AddScaledLanes(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  TSSEVector x, y;
  std::vector<float> px, py;
  FillBoth(x, y, px, py, n);
  for (auto _ : state) {
    // x is not reset, so it grows by at most 5e-7 per element and iteration and stays of ordinary
    // size over a long run.
    x.AddScaled(y, 1e-6f);
    benchmark::ClobberMemory();
  }
  // Three floats per element here: x and y are read and x is written back, 1.2 million bytes per
  // iteration at n = 100,000.
  state.SetBytesProcessed(state.iterations() * 3 * int64_t{n} * 4);
}

void BM_AddScaledPlainLoop(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  TSSEVector x, y;
  std::vector<float> px, py;
  FillBoth(x, y, px, py, n);
  for (auto _ : state) {
    float* dst = px.data();
    const float* src = py.data();
    for (std::int32_t i = 0; i < n; ++i) dst[i] += 1e-6f * src[i];
    // Makes the stores to px count as observable, so they must be carried out in each iteration.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 3 * int64_t{n} * 4);
}

// Both variants of a kernel run at the same two lengths, 0.4 MB and 4 MB per vector, so their
// rates compare directly.
BENCHMARK(BM_DotLanes)->Arg(100'000)->Arg(1'000'000);
BENCHMARK(BM_DotPlainLoop)->Arg(100'000)->Arg(1'000'000);
BENCHMARK(BM_AddScaledLanes)->Arg(100'000)->Arg(1'000'000);
BENCHMARK(BM_AddScaledPlainLoop)->Arg(100'000)->Arg(1'000'000);

}  // namespace
