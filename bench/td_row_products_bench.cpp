// The time-domain pool's row products (J x and J^T y of the inversion's solver) and the
// four-node complex kernels of the cell sensitivities.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "tdip/complex_kernels.h"
#include "tdip/res_forward_invers_td.h"

namespace {

using namespace qv;

// params rows of data values each, as an inversion of a long line holds them.
void LoadRows(ResForwardInversTD& td, int params, int data) {
  std::mt19937 random(3);
  std::uniform_real_distribution<float> value(-1.0f, 1.0f);
  td.TDRowVectors = arTSSEVector(params);
  for (int p = 0; p < params; ++p) {
    td.TDRowVectors[p] = std::make_shared<TSSEVector>(data);
    for (int i = 0; i < data; ++i) td.TDRowVectors[p]->SetValue(i, value(random));
  }
  td.TDProductVector = std::make_shared<TSSEVector>(params);
  for (int p = 0; p < params; ++p) td.TDProductVector->SetValue(p, value(random));
}

// Arguments: threads, parameters, data values.
void BM_RowProducts(benchmark::State& state) {
  ResForwardInversTD td(static_cast<int>(state.range(0)));
  const int params = static_cast<int>(state.range(1)), data = static_cast<int>(state.range(2));
  LoadRows(td, params, data);
  for (auto _ : state) {
    td.PreparePartialVectors(data);
    td.RunParallelTD(TDTaskRowAccumulate, params);
    td.SumPartialVectors();
    td.RunParallelTD(TDTaskRowDot, params);
    benchmark::DoNotOptimize(td.TDProductVector->Data());
  }
  state.SetItemsProcessed(state.iterations() * 2LL * params * data);
}
BENCHMARK(BM_RowProducts)
    ->Args({1, 2000, 5000})
    ->Args({WorkerPool::DefaultThreadCount(), 2000, 5000})
    ->Unit(benchmark::kMillisecond);

void BM_ComplexDotDiff4(benchmark::State& state) {
  std::vector<complex> a(4 * 1024), w(4 * 1024), b(4 * 1024);
  for (size_t i = 0; i < a.size(); ++i) {
    a[i] = complex{1.0 + i, 0.5};
    w[i] = complex{0.25, -1.0 * i};
    b[i] = complex{0.5, 2.0};
  }
  for (auto _ : state) {
    complex s{0.0, 0.0};
    for (size_t i = 0; i < a.size(); i += 4) {
      const complex d = CDotDiff4(&a[i], &w[i], &b[i]);
      s.re += d.re;
      s.im += d.im;
    }
    benchmark::DoNotOptimize(s);
  }
  state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_ComplexDotDiff4);

}  // namespace
