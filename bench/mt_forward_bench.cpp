#include <benchmark/benchmark.h>

#include <numbers>

#include "engine/mt_forward.h"

// The MT response and station sensitivities of a 60 x 30 cell model with 20 stations
// and 8 frequencies: one band factorisation per frequency serves the field and every
// station's adjoint solutions.
namespace {

using namespace qv;

void Prepare(MTForwardInvers2d& mt, int mode) {
  const int columns = 60, rows = 30;
  mt.modelX = arofdoubleM(columns + 1);
  for (int i = 0; i <= columns; ++i) mt.modelX[i] = 10.0 * i;
  mt.modelDepths = arofdoubleM(rows + 1);
  double step = 2.0;
  for (int k = 1; k <= rows; ++k, step *= 1.15) mt.modelDepths[k] = mt.modelDepths[k - 1] + step;
  mt.modelSurface = arofdoubleM(columns + 1, 0.0);
  mt.resistivity = ararofdoubleM(columns);
  mt.cellParameter = ararofintM(rows);
  for (int r = 0; r < rows; ++r) mt.cellParameter[r] = arofintM(columns);
  for (int c = 0; c < columns; ++c) {
    mt.resistivity[c] = arofdoubleM(rows, 100.0);
    for (int r = 0; r < rows; ++r) mt.cellParameter[r][c] = r * columns + c;
  }
  mt.parameterCount = rows * columns;
  mt.omegas = arofdoubleM(8);
  for (int f = 0; f < 8; ++f) mt.omegas[f] = 2.0 * std::numbers::pi * 1000.0 / (1 << f);
  mt.stations = tstations(20);
  for (int s = 0; s < 20; ++s) {
    tstation& st = mt.stations[s];
    st.x = 100.0 + 20.0 * s + 5.0;
    for (int m = 0; m < 2; ++m) {
      st.rhoIndex[m] = arofintM(8, -1);
      st.phaseIndex[m] = arofintM(8, -1);
    }
    st.rhoIndex[mode] = arofintM(8, 0);  // every station takes part
  }
  mt.mode = mode;
  mt.SetupStations();
  mt.BuildMesh();
}

void BM_MTForward(benchmark::State& state) {
  MTForwardInvers2d mt(nullptr);
  Prepare(mt, static_cast<int>(state.range(0)));
  for (auto _ : state) mt.CalcForward(false);
}
BENCHMARK(BM_MTForward)->Arg(kMTModeTM)->Arg(kMTModeTE)->Unit(benchmark::kMillisecond);

void BM_MTSensitivities(benchmark::State& state) {
  WorkerPool pool(static_cast<int>(state.range(1)));
  MTForwardInvers2d mt(&pool);
  Prepare(mt, static_cast<int>(state.range(0)));
  mt.PrepareSensitivities();
  for (auto _ : state) mt.CalcForward(true);
}
BENCHMARK(BM_MTSensitivities)
    ->Args({kMTModeTM, 1})
    ->Args({kMTModeTM, 4})
    ->Args({kMTModeTE, 1})
    ->Args({kMTModeTE, 4})
    ->Unit(benchmark::kMillisecond);

}  // namespace
