// The smoothers of the quality-control module on a few thousand readings.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "dataprep/smoothing/data_smoothing.h"
#include "dataprep/smoothing/pseudosection_smoothing.h"

namespace qv {
namespace {

// A dipole-dipole line: `electrodes` at 5 m, n = 1 .. 8, rho_a about 100 with noise.
void Line(int electrodes, Asource& sources, elecarray& el) {
  for (int e = 0; e < electrodes; ++e) {
    elecrec r;
    r.xRead = r.x = 5.0 * e;
    r.onSurface = true;
    el.Append(r);
  }
  // k runs on across all sources, so the ripple added to the readings does not restart at each
  // dipole and is the same in every run.
  int k = 0;
  // The last a still leaves room for one reading: with n = 1 the potential pair is a + 2 and a +
  // 3, so no source is without receivers.
  for (int a = 0; a + 3 < electrodes; ++a) {
    source s;
    s.aIndex = a;
    s.bIndex = a + 1;
    for (int n = 1; n <= 8 && a + n + 2 < electrodes; ++n, ++k) {
      const int m = a + n + 1, nn = m + 1;
      auto inv = [&](int p, int q) { return 1.0 / std::abs(el[p].x - el[q].x); };
      // For the first reading the distances are 10, 15, 5 and 10 m, so g = 2 pi / (1/10 - 1/15 -
      // 1/5 + 1/10), about -94.2. The factor is negative in this electrode order, hence resObs is
      // negative while appObs stays between 95 and 105.
      const double g =
          2 * std::numbers::pi / (inv(a, m) - inv(a, nn) - inv(a + 1, m) + inv(a + 1, nn));
      const double rho = 100.0 * (1.0 + 0.05 * std::sin(1.7 * k));
      s.mIndex.Append(m);
      s.nIndex.Append(nn);
      s.resObs.Append(rho / g);
      s.appObs.Append(rho);
      grpar rec;
      rec.geomFactor = g;
      s.receivers.Append(rec);
    }
    sources.Append(s);
  }
}

void BM_TwoDimensionalSmoothing(benchmark::State& state) {
  Asource base;
  elecarray el;
  Line(static_cast<int>(state.range(0)), base, el);
  int readings = 0;
  for (int s = 0; s < base.Length(); ++s) readings += base[s].mIndex.Length();
  for (auto _ : state) {
    // Each pass starts again from the unsmoothed line; the copy is made inside the timed loop and
    // counts towards the result.
    Asource sources = base;
    testprocessing(sources, el, false, {}, 1.0);
    benchmark::DoNotOptimize(sources[0].appObs[0]);
  }
  state.counters["readings"] = readings;
}
BENCHMARK(BM_TwoDimensionalSmoothing)->Arg(120)->Arg(400)->Unit(benchmark::kMillisecond);

void BM_PseudosectionSmoothing(benchmark::State& state) {
  std::vector<SmoothingPoint> base;
  const int perLevel = static_cast<int>(state.range(0));
  for (int l = 0; l < 10; ++l)
    for (int i = 0; i < perLevel; ++i) {
      SmoothingPoint p;
      p.level = 1.0 / (l + 1);
      p.position = 2.0 * i;
      // The values are natural logarithms, about 4.605 plus or minus 0.05; adding l shifts the
      // wave from level to level. With 300 positions the ten levels give 3000 points.
      p.value = std::log(100.0) + 0.05 * std::sin(0.3 * i + l);
      base.push_back(p);
    }
  for (auto _ : state) {
    std::vector<SmoothingPoint> pts = base;
    SmoothPseudosection(pts);
    benchmark::DoNotOptimize(pts[0].fitted);
  }
  state.counters["points"] = static_cast<double>(base.size());
}
BENCHMARK(BM_PseudosectionSmoothing)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qv
