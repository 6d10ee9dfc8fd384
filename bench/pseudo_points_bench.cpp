// The points of a data pseudosection from a large survey (DrawData runs this on every
// redraw, also at every step of an inversion): records on distinct positions, so that
// the search for a coincident point looks at every earlier point.
#include <benchmark/benchmark.h>

#include "presentation/pseudo_points.h"
#include "state/main_state.h"

namespace {

qv::MainState LargeSurvey(int sources, int receivers) {
  qv::MainState st;
  st.flags.HasData = true;
  st.display.PsZAxis = 0;
  qv::Asource data;
  for (int s = 0; s < sources; ++s) {
    qv::source rec;
    rec.resObs = qv::arofdoubleM(receivers, 1.0);
    rec.appObs = qv::arofdoubleM(receivers, 100.0);
    rec.mIndex = qv::arofintM(receivers, 0);
    rec.receivers.SetLength(receivers);
    for (int r = 0; r < receivers; ++r) {
      qv::grpar& g = rec.receivers[r];
      g.pseudoX = 0.5 * s + 0.25 * r;
      g.pseudoDepth = 1.0 + r;
      g.activeRes = true;
    }
    data.Append(rec);
  }
  st.data.Sources = data;
  return st;
}

void BM_CollectPseudoSectionPoints(benchmark::State& state) {
  const qv::MainState st = LargeSurvey(static_cast<int>(state.range(0)) / 20, 20);
  const qv::DataViewOptions options = qv::DataViewOptionsOf(st);
  const qv::arofdoubleM x{0.0, 10000.0}, surface{0.0, 0.0};
  for (auto _ : state)
    benchmark::DoNotOptimize(qv::CollectPseudoSectionPoints(st, true, options, x, surface));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CollectPseudoSectionPoints)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
