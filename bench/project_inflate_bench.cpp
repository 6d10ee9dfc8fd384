// Opening compressed projects: how long a stream that inflates to 1 GiB of zeros takes to
// be refused, and how far the project of a real survey (2000 readings with its mesh and
// start model) compresses, which the refusal limit must stay well above.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "dataio/open_data.h"
#include "dataio/reader_table.h"
#include "dataprep/prepare_context.h"
#include "dataprep/prepare_host.h"
#include "mainwindow/project_blocks.h"
#include "mainwindow/project_file.h"
#include "platform/messages.h"
#include "state/main_state.h"

namespace {

namespace fs = std::filesystem;

void WriteBytes(const fs::path& path, const std::vector<unsigned char>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// A project header followed by zeros up to `size` bytes, deflated in slices.
std::vector<unsigned char> DeflatedBomb(std::size_t size) {
  z_stream z{};
  deflateInit(&z, Z_BEST_COMPRESSION);
  std::vector<unsigned char> slice(1 << 20, 0), out, chunk(1 << 16);
  const double version = qv::kProjectVersion;
  std::memcpy(slice.data(), &version, sizeof version);
  for (std::size_t done = 0; done < size;) {
    const std::size_t n = std::min(slice.size(), size - done);
    z.next_in = slice.data();
    z.avail_in = static_cast<unsigned int>(n);
    done += n;
    const int flush = done == size ? Z_FINISH : Z_NO_FLUSH;
    do {
      z.next_out = chunk.data();
      z.avail_out = static_cast<unsigned int>(chunk.size());
      deflate(&z, flush);
      out.insert(out.end(), chunk.data(), chunk.data() + (chunk.size() - z.avail_out));
    } while (z.avail_out == 0);
    std::fill(slice.begin(), slice.begin() + 8, 0);
  }
  deflateEnd(&z);
  return out;
}

long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void BM_RefuseProjectInflatingTo1GiB(benchmark::State& bench) {
  qv::platform::BatchMessages quiet;
  qv::platform::ScopedMessageHandler scope{quiet};
  const fs::path path = fs::temp_directory_path() / "qv_inflate_bench.qqvd";
  const std::vector<unsigned char> bomb = DeflatedBomb(std::size_t{1} << 30);
  WriteBytes(path, bomb);
  const long before = PeakKilobytes();
  int result = 0;
  for (auto _ : bench) {
    qv::MainState state;
    result = qv::OpenProjectB(state, path.string());
  }
  bench.counters["compressed_kB"] = static_cast<double>(bomb.size()) / 1000.0;
  bench.counters["refused"] = result == -1;
  bench.counters["peak_growth_MB"] = static_cast<double>(PeakKilobytes() - before) / 1000.0;
  fs::remove(path);
}
BENCHMARK(BM_RefuseProjectInflatingTo1GiB)->Unit(benchmark::kMillisecond)->Iterations(1);

// A dipole-dipole line of 81 electrodes 1 m apart, dipoles of 1 to 4 m, levels n = 1 to 8,
// over a 100 ohm m half-space with 2 % of scatter, as a field survey has.
std::string WriteSurvey() {
  const fs::path path = fs::temp_directory_path() / "qv_inflate_bench.qvd";
  std::ofstream out(path);
  out << "Bench:dipole-dipole\nC1 C2 P1 P2 ro_a res\n";
  int written = 0;
  for (int a = 1; a <= 4 && written < 2000; ++a)
    for (int n = 1; n <= 8 && written < 2000; ++n)
      for (int b = 0; b + (n + 2) * a <= 80 && written < 2000; ++b) {
        const double xb = b, xa = b + a, xm = xa + n * a, xn = xm + a;
        const double sum = 1 / (xm - xa) - 1 / (xn - xa) - 1 / (xm - xb) + 1 / (xn - xb);
        const double k = std::abs(2 * std::numbers::pi / sum);
        const double rho = 100.0 * (1.0 + 0.02 * std::sin(1.7 * written));
        out << xa << ' ' << xb << ' ' << xm << ' ' << xn << ' ' << rho << ' ' << rho / k << '\n';
        ++written;
      }
  return path.string();
}

void BM_CompressionOfASurveyProject(benchmark::State& bench) {
  qv::platform::BatchMessages quiet;
  qv::platform::ScopedMessageHandler scope{quiet};
  qv::MainState state;
  qv::HeadlessPrepareHost host;
  qv::HeadlessPrepareContext context{state, host};
  qv::OpenFileList dialog;
  const std::string path = WriteSurvey();
  dialog.files = {path};
  dialog.filterIndex = qv::openfilter::OwnData;
  qv::ImportSession session{state.raw, dialog, context};
  qv::OpenData(session, qv::StandardReaders(), path);
  const std::vector<unsigned char> plain = qv::WriteProject(state, {});
  std::vector<unsigned char> compressed;
  for (auto _ : bench) compressed = qv::DeflateBytes(plain);
  bench.counters["plain_kB"] = static_cast<double>(plain.size()) / 1000.0;
  bench.counters["ratio"] =
      static_cast<double>(plain.size()) / static_cast<double>(compressed.size());
  fs::remove(path);
}
BENCHMARK(BM_CompressionOfASurveyProject)->Unit(benchmark::kMillisecond);

}  // namespace
