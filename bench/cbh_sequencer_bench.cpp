// Dipole-dipole on two boreholes of 256 electrodes each: the largest working list the
// sequencer offers. Every pair of electrode pairs is a candidate, so the length tests
// must cut the work before the geometric factor and the orientation tests run.
#include <benchmark/benchmark.h>

#include "survey/cbh_sequencer.h"

namespace {

qv::CbhDesign TwoBoreholes(int electrodes) {
  qv::CbhDesign d;
  for (double x : {0.0, 20.0}) {
    qv::cable c;
    c.electrodeCount = electrodes;
    c.spacing = 1.0;
    for (int i = 0; i < electrodes; ++i) {
      qv::cableelec e;
      e.x = x;
      e.z = i;
      e.index = i + 1;
      c.electrodes.push_back(e);
    }
    d.SeqCables.push_back(c);
  }
  d.ActiveCable = 0;
  d.SecondCable = 1;
  return d;
}

void BM_DipoleDipoleCandidates(benchmark::State& state) {
  const qv::CbhDesign d = TwoBoreholes(static_cast<int>(state.range(0)));
  qv::arelec work = d.SeqCables[0].electrodes;
  work.insert(work.end(), d.SeqCables[1].electrodes.begin(), d.SeqCables[1].electrodes.end());
  size_t records = 0;
  for (auto _ : state) {
    const qv::arofmeas out = qv::CandidateRecords(work, qv::kCbhDipoleDipole, 1, 0, 200, 1000);
    records = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(BM_DipoleDipoleCandidates)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);

void BM_GenerateDipoleDipole(benchmark::State& state) {
  size_t records = 0;
  for (auto _ : state) {
    state.PauseTiming();
    qv::CbhDesign d = TwoBoreholes(static_cast<int>(state.range(0)));
    qv::NoiseSource noise(1);
    qv::SequenceSettings settings;
    settings.geometry = 1;
    state.ResumeTiming();
    qv::GenerateSequence(d, qv::kCbhDipoleDipole, settings, noise);
    records = d.SeqCables[0].sequences.empty() ? 0 : d.SeqCables[0].sequences[0].records.size();
  }
  state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(BM_GenerateDipoleDipole)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);

}  // namespace
