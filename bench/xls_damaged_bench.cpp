// The damaged workbooks of the field against the ".xls" reader: each must be refused
// quickly and within a small memory bound (the targets: 2 s and 200 MB). The time is
// Google Benchmark's; the memory is the peak resident size of a child process that
// reads the file once (counter peak_rss_mb).

#include "platform/tests/test_paths.h"
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "dataio/readers/xls_sheet.h"

namespace {

const std::string kSheets = std::string(QV_SOURCE_DIR) + "/dataio/ui/tests/sheets/";

// The peak resident size (MB) of a child that reads the file; -1 when it failed to run
// or the reader accepted the file.
double ChildPeakMegabytes(const std::string& path) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    qv::ImportGrid rows;
    std::string error;
    ::_exit(qv::ReadXlsSheet(path, rows, error) ? 1 : 0);
  }
  int status = 0;
  struct rusage usage {};
  if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0)
    return -1.0;
  return usage.ru_maxrss / 1024.0;  // kilobytes on Linux
}

void RefuseDamagedWorkbook(benchmark::State& state, const char* name) {
  const std::string path = kSheets + name;
  for (auto _ : state) {
    qv::ImportGrid rows;
    std::string error;
    if (qv::ReadXlsSheet(path, rows, error)) state.SkipWithError("the damaged workbook was read");
    benchmark::DoNotOptimize(error);
  }
  state.counters["peak_rss_mb"] = ChildPeakMegabytes(path);
}

BENCHMARK_CAPTURE(RefuseDamagedWorkbook, rows134m, "rows134m.xls")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RefuseDamagedWorkbook, runaway, "runaway.xls")->Unit(benchmark::kMillisecond);

}  // namespace
