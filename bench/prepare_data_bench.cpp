// The data set construction of a survey of 2000 readings in the program's own text
// format: once from the table the reader delivered, once with the reading of the file.
// A user waits for it after every open, so it should stay well under a second.

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>

#include "dataio/open_data.h"
#include "dataio/raw_import.h"
#include "dataio/reader_table.h"
#include "dataprep/prepare_context.h"
#include "dataprep/prepare_data.h"
#include "dataprep/prepare_host.h"
#include "platform/messages.h"
#include "state/main_state.h"

namespace {

constexpr int kReadings = 2000;

// A dipole-dipole line of 81 electrodes 1 m apart, dipoles of 1 to 4 m, levels n = 1
// to 8, over a 100 ohm m half-space.
std::string WriteSurvey() {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / "qv_prepare_data_bench.qvd";
  std::ofstream out(path);
  out << "Bench:dipole-dipole\nC1 C2 P1 P2 ro_a res\n";
  int written = 0;
  for (int a = 1; a <= 4 && written < kReadings; ++a)
    for (int n = 1; n <= 8 && written < kReadings; ++n)
      for (int b = 0; b + (n + 2) * a <= 80 && written < kReadings; ++b) {
        const double xb = b, xa = b + a, xm = xa + n * a, xn = xm + a;
        const double sum = 1 / (xm - xa) - 1 / (xn - xa) - 1 / (xm - xb) + 1 / (xn - xb);
        const double k = std::abs(2 * std::numbers::pi / sum);
        out << xa << ' ' << xb << ' ' << xm << ' ' << xn << ' ' << 100 << ' ' << 100 / k << '\n';
        ++written;
      }
  return path.string();
}

struct Loaded {
  qv::platform::BatchMessages quiet;
  qv::platform::ScopedMessageHandler scope{quiet};
  qv::MainState state;
  qv::HeadlessPrepareHost host;
  qv::HeadlessPrepareContext context{state, host};
  qv::OpenFileList dialog;
  std::string path = WriteSurvey();

  int Open() {
    dialog.files = {path};
    dialog.filterIndex = qv::openfilter::OwnData;
    qv::ImportSession session{state.raw, dialog, context};
    return qv::OpenData(session, qv::StandardReaders(), path);
  }
};

void BM_PrepareData2000(benchmark::State& bench) {
  Loaded loaded;
  loaded.Open();
  const qv::RawImport asRead = qv::CloneRawImport(loaded.state.raw);
  for (auto _ : bench) {
    bench.PauseTiming();
    qv::MainState state;
    state.flags.HasData = true;
    state.raw = qv::CloneRawImport(asRead);
    bench.ResumeTiming();
    qv::PrepareData(state, loaded.host, true, true);
    benchmark::DoNotOptimize(state.data.Sources.Length());
  }
  bench.counters["records"] = qv::DatumCount(loaded.state.data.Sources);
}
BENCHMARK(BM_PrepareData2000)->Unit(benchmark::kMillisecond);

void BM_OpenAndPrepare2000(benchmark::State& bench) {
  Loaded loaded;
  for (auto _ : bench) benchmark::DoNotOptimize(loaded.Open());
  bench.counters["records"] = qv::DatumCount(loaded.state.data.Sources);
}
BENCHMARK(BM_OpenAndPrepare2000)->Unit(benchmark::kMillisecond);

}  // namespace
