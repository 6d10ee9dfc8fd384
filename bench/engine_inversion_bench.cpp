// The 96-electrode block line of block_line.h inverted twice in one run, 8 iterations
// each: by the calculation object in process and by the console engine quarvelin64 from
// the task file the main window writes for it. Each runs in a child process of its own,
// so that its peak memory is its own: the in-process inversion in this program started
// again as a child (set-up, the block's forward, inversion), the engine as the program
// itself, started on a task folder with "calc64.bin" as the main window starts it. Both
// children are bound to the same `threads` processors; the engine takes its worker count
// from that binding, the calculation object gets the same count.
//
// Counters: "*_s" wall-clock of the inversion (in process: Invert alone; engine: the whole
// process, task reading and result writing included); "*_peak_MB" the child's peak
// resident memory (ru_maxrss of wait4), the in-process one including the block's forward
// run before the inversion. "*_iterations" are the iterations each did; "inprocess_rms"
// is the RMS (%) the calculation object reports for its last iteration,
// "engine_rms" the RMS the engine's last "Done... Iter n RMS r" line reports (its goal
// function: the mean squared weighted transformed residual plus the model term, another
// measure). "*_data_rms" is
// one measure for both, the RMS (%) of ln(calculated / observed) apparent resistivity of
// the final model, the engine's calculated data read from its "resp.bin";
// "model_max_ln_diff" the largest |ln(engine / in-process)| over the cells of the two
// final models.

#include "platform/tests/test_paths.h"
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bench/block_line.h"
#include "engine/res_forward_invers.h"
#include "engines64/engine_host.h"
#include "mainwindow/engine_result.h"
#include "mainwindow/engine_task.h"
#include "state/main_state.h"

extern char** environ;

namespace {

using namespace qv;

constexpr int kElectrodes = 96;

double Megabytes(long kilobytes) {
  return static_cast<double>(kilobytes) / 1024.0;
}

// The first `count` processors of this process's mask.
std::optional<cpu_set_t> FirstProcessors(int count) {
  cpu_set_t all, some;
  if (sched_getaffinity(0, sizeof all, &all) != 0) return std::nullopt;
  CPU_ZERO(&some);
  int taken = 0;
  for (int cpu = 0; cpu < CPU_SETSIZE && taken < count; ++cpu)
    if (CPU_ISSET(cpu, &all)) {
      CPU_SET(cpu, &some);
      ++taken;
    }
  if (taken < count) return std::nullopt;
  return some;
}

// The RMS (%) of ln(calculated / observed) apparent resistivity over every receiver with
// both values positive; the calculated values from `calculated` (one array per record)
// when given, else the records' own.
double DataRMS(const Asource& data, const std::vector<arofdoubleM>* calculated) {
  double sum = 0.0;
  int n = 0;
  for (int i = 0; i < data.Length(); ++i) {
    const source& s = data[i];
    const arofdoubleM& calc = calculated ? (*calculated)[static_cast<std::size_t>(i)] : s.appCalc;
    for (int j = 0; j < std::min(ReceiverCount(s), calc.Length()); ++j)
      if (calc[j] > 0.0 && s.appObs[j] > 0.0) {
        const double d = std::log(calc[j] / s.appObs[j]);
        sum += d * d;
        ++n;
      }
  }
  return n > 0 ? 100.0 * std::sqrt(sum / n) : 0.0;
}

bool ReadAll(int fd, void* target, std::size_t bytes) {
  char* at = static_cast<char*>(target);
  for (std::size_t done = 0; done < bytes;) {
    const ssize_t n = read(fd, at + done, bytes - done);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

struct InProcessResult {
  double seconds = 0.0, rms = 0.0, dataRms = -1.0;
  int iterations = 0, parameters = 0, data = 0;
  bool ok = false;
};

struct ChildRun {
  double seconds = 0.0, peakMB = 0.0;
  int status = -1;
};

// The in-process inversion as a child of its own: this program started again with
// "--inprocess-child <threads> <descriptor>"; its figures come back through a pipe.
int InProcessChild(int threads, int fd) {
  InProcessResult r;
  ResForwardInvers calc(threads);
  if (bench::PrepareBlockLine(calc, bench::BlockLineSurvey(kElectrodes))) {
    calc.OnRefreshModel = [&](ResForwardInvers& c) { r.rms = c.lastRMS; };
    const auto start = std::chrono::steady_clock::now();
    calc.Invert();
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.iterations = calc.IterationNumber;
    r.parameters = calc.parameterCount;
    r.data = calc.dataRowCount;
    if (!calc.IterHistory.lists[0].IsEmpty()) r.rms = calc.IterHistory.lists[0].back().rms;
    r.ok = true;
  }
  // Then the model grid, column by column, and the data RMS of the final model.
  std::vector<double> tail;
  tail.push_back(calc.model.Length());
  tail.push_back(calc.model.IsEmpty() ? 0 : calc.model[0].Length());
  for (const arofdoubleM& column : calc.model)
    tail.insert(tail.end(), column.begin(), column.end());
  tail.push_back(DataRMS(calc.data, nullptr));
  bool sent = write(fd, &r, sizeof r) == static_cast<ssize_t>(sizeof r);
  const std::size_t bytes = tail.size() * sizeof(double);
  const char* at = reinterpret_cast<const char*>(tail.data());
  for (std::size_t done = 0; sent && done < bytes;) {
    const ssize_t n = write(fd, at + done, bytes - done);
    sent = n > 0;
    if (sent) done += static_cast<std::size_t>(n);
  }
  close(fd);
  return sent ? 0 : 1;
}

// Starts `arguments` (the program first) bound to `cpus`, which it inherits.
pid_t Start(std::vector<std::string> arguments, const posix_spawn_file_actions_t* actions,
            const cpu_set_t& cpus) {
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  cpu_set_t own;
  sched_getaffinity(0, sizeof own, &own);
  sched_setaffinity(0, sizeof cpus, &cpus);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], actions, nullptr, argv.data(), environ) != 0) pid = -1;
  sched_setaffinity(0, sizeof own, &own);
  return pid;
}

InProcessResult RunInProcess(const cpu_set_t& cpus, int threads, ChildRun& child,
                             ararofdoubleM& grid) {
  InProcessResult result;
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  const pid_t pid = Start(
      {"/proc/self/exe", "--inprocess-child", std::to_string(threads), std::to_string(pipeEnds[1])},
      &actions, cpus);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  if (pid < 0) {
    close(pipeEnds[0]);
    return result;
  }
  InProcessResult received;
  const bool got = ReadAll(pipeEnds[0], &received, sizeof received);
  double shape[2] = {0.0, 0.0};
  if (got && ReadAll(pipeEnds[0], shape, sizeof shape) && shape[0] > 0 && shape[1] > 0 &&
      shape[0] * shape[1] < 1e8) {
    const int columns = static_cast<int>(shape[0]), rows = static_cast<int>(shape[1]);
    grid = MakeMatrix<arofdoubleM>(columns, rows);
    bool complete = true;
    for (arofdoubleM& column : grid)
      complete = complete && ReadAll(pipeEnds[0], column.data(), sizeof(double) * rows);
    if (!complete || !ReadAll(pipeEnds[0], &received.dataRms, sizeof(double)))
      grid = ararofdoubleM();
  }
  close(pipeEnds[0]);
  rusage usage{};
  int status = 0;
  wait4(pid, &status, 0, &usage);
  child.status = status;
  child.peakMB = Megabytes(usage.ru_maxrss);
  child.seconds = received.seconds;
  return got ? received : result;
}

// The main window's inversion settings of block_line.h, for the task file.
void WindowSettings(MainState& state) {
  InversionSettings& inv = state.inversion;
  inv.InversionStyle = StyleOccam;
  inv.DampingFac = 0.1;
  inv.FlatnessRatio = 0.5;
  inv.robustweights = true;
  inv.IterNumb = bench::kIterations;
  inv.UseIterNumb = true;
  inv.useRms = false;
  state.startModel.minres0 = 1.0;
  state.startModel.maxres0 = 10000.0;
}

// The task file as the main window writes it: the calculation object prepared without an
// iteration, then the task from it and the window's state.
std::optional<std::string> EngineTask(const fixtures::FlatLineSurvey& line, Asource& data,
                                      ararofdoubleM& grid, std::string& error) {
  ResForwardInvers calc(1);
  if (!bench::PrepareBlockLine(calc, line)) {
    error = "forward run of the block failed";
    return std::nullopt;
  }
  CalcSettings s = calc.Settings();
  s.PrepareOnly = true;
  calc.ApplySettings(s);
  calc.Invert();
  s.PrepareOnly = false;
  calc.ApplySettings(s);
  MainState state;
  WindowSettings(state);
  data = calc.data;
  grid = calc.model;
  return EncodeEngineTask(state, calc, &error);
}

// Starts the engine on `folder` with its output to a file there; the figures of its run.
ChildRun RunEngine(const std::string& folder, const cpu_set_t& cpus) {
  ChildRun run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string output = folder + "output.txt";
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = Start({QV_ENGINE64, folder}, &actions, cpus);
  posix_spawn_file_actions_destroy(&actions);
  if (pid < 0) return run;
  rusage usage{};
  int status = 0;
  wait4(pid, &status, 0, &usage);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.status = status;
  run.peakMB = Megabytes(usage.ru_maxrss);
  return run;
}

// Iterations and the last RMS from the engine's "[[status]Done... Iter n RMS x" lines.
void EngineFigures(const std::string& outputFile, int& iterations, double& rms) {
  std::ifstream in(outputFile);
  const std::string token = "[[status]Done... Iter ";
  iterations = 0;
  for (std::string line; std::getline(in, line);) {
    const std::size_t at = line.find(token);
    if (at == std::string::npos) continue;
    ++iterations;
    const std::size_t r = line.find(" RMS ", at);
    if (r == std::string::npos) continue;
    const std::string value = line.substr(r + 5);
    std::from_chars(value.data(), value.data() + value.size(), rms);
  }
}

// max |ln(a / b)| over the cells of two grids of one shape (-1 for other shapes).
double LargestLogDifference(const ararofdoubleM& a, const ararofdoubleM& b) {
  if (a.Length() != b.Length() || a.IsEmpty()) return -1.0;
  double largest = 0.0;
  for (int c = 0; c < a.Length(); ++c) {
    if (a[c].Length() != b[c].Length()) return -1.0;
    for (int r = 0; r < a[c].Length(); ++r)
      if (a[c][r] > 0.0 && b[c][r] > 0.0)
        largest = std::max(largest, std::abs(std::log(a[c][r] / b[c][r])));
  }
  return largest;
}

void BM_EngineAgainstInProcess(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  const std::optional<cpu_set_t> cpus = FirstProcessors(threads);
  if (!cpus) {
    state.SkipWithError("not enough processors");
    return;
  }
  const fixtures::FlatLineSurvey line = bench::BlockLineSurvey(kElectrodes);
  InProcessResult inProcess;
  ChildRun inChild, engine;
  int engineIterations = 0;
  double engineRms = 0.0, engineDataRms = -1.0, modelDifference = -1.0;
  ararofdoubleM inProcessGrid;
  for (auto _ : state) {
    inProcess = RunInProcess(*cpus, threads, inChild, inProcessGrid);
    if (!inProcess.ok || !WIFEXITED(inChild.status) || WEXITSTATUS(inChild.status) != 0) {
      state.SkipWithError("the in-process inversion failed");
      return;
    }
    std::string error;
    Asource data;
    ararofdoubleM startGrid;
    const std::optional<std::string> task = EngineTask(line, data, startGrid, error);
    if (!task) {
      state.SkipWithError(("the task file cannot be made: " + error).c_str());
      return;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "qv-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
      state.SkipWithError("no task folder");
      return;
    }
    const std::string folder = pattern + "/";
    std::ofstream(folder + engine64::kTaskFileName, std::ios::binary) << *task;
    engine = RunEngine(folder, *cpus);
    EngineFigures(folder + "output.txt", engineIterations, engineRms);
    {
      std::ifstream in(folder + engine64::kResultFileName, std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
      const std::optional<EngineResult> result = ParseEngineResult(bytes, data, startGrid, &error);
      if (result) {
        std::vector<arofdoubleM> calculated;
        for (const EngineResult::Record& r : result->records) calculated.push_back(r.appCalc);
        engineDataRms = DataRMS(data, &calculated);
        modelDifference = LargestLogDifference(result->grid, inProcessGrid);
      }
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    if (!WIFEXITED(engine.status) || WEXITSTATUS(engine.status) != 0) {
      state.SkipWithError("the engine failed");
      return;
    }
  }
  state.counters["threads"] = threads;
  state.counters["data"] = inProcess.data;
  state.counters["parameters"] = inProcess.parameters;
  state.counters["inprocess_s"] = inProcess.seconds;
  state.counters["inprocess_peak_MB"] = inChild.peakMB;
  state.counters["inprocess_iterations"] = inProcess.iterations;
  state.counters["inprocess_rms"] = inProcess.rms;
  state.counters["engine_s"] = engine.seconds;
  state.counters["engine_peak_MB"] = engine.peakMB;
  state.counters["engine_iterations"] = engineIterations;
  state.counters["engine_rms"] = engineRms;
  state.counters["inprocess_data_rms"] = inProcess.dataRms;
  state.counters["engine_data_rms"] = engineDataRms;
  state.counters["model_max_ln_diff"] = modelDifference;
}

BENCHMARK(BM_EngineAgainstInProcess)
    ->ArgNames({"threads"})
    ->Arg(1)
    ->Arg(3)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--inprocess-child")
    return InProcessChild(std::atoi(argv[2]), std::atoi(argv[3]));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
