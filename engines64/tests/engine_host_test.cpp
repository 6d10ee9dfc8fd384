#include "platform/tests/test_paths.h"
#include "engines64/engine_host.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>

#include "engine/stop_rules.h"
#include "engines64/calc_file_reader.h"
#include "engines64/engine_driver.h"
#include "engines64/engine_field_system.h"
#include "engines64/engine_parameters.h"
#include "engines64/tests/engine_process.h"
#include "engines64/tests/task_fixture.h"
#include "engines64/tests/td_task_fixture.h"
#include "engines64/vector_kernels.h"

namespace qv::engine64 {
namespace {

namespace fs = std::filesystem;
using testing::RunProgram;
using testing::TempFolder;

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(EngineHost, WithoutATaskItEndsAtOnceWithoutOutputOrFiles) {
  TempFolder exchange;
  const testing::ProcessRun run = RunProgram(QV_ENGINE64, {exchange.Path()}, exchange.Path());
  EXPECT_EQ(run.status, ExitDone);
  EXPECT_EQ(run.output, "");
  EXPECT_TRUE(exchange.Entries().empty());
}

TEST(EngineHost, AnEmptyTaskIsRefusedWithAMessageAndNoResult) {
  TempFolder exchange;
  WriteFile(exchange.Path() + kTaskFileName, "");
  WriteFile(exchange.Path() + kStopFileName, "stop\r\n");
  const testing::ProcessRun run = RunProgram(QV_ENGINE64, {exchange.Path()}, exchange.Path());
  EXPECT_EQ(run.status, ExitTaskRejected);
  EXPECT_TRUE(run.Clean()) << run.output;
  EXPECT_TRUE(Contains(run.output, "quarvelin64: The task file cannot be read")) << run.output;
  EXPECT_FALSE(Contains(run.output, "[[")) << run.output;  // no progress line before it
  EXPECT_FALSE(fs::exists(exchange.Path() + kResultFileName));
  // The run never reached its driver: the stop request stays.
  EXPECT_TRUE(fs::exists(exchange.Path() + kStopFileName));
}

TEST(EngineHost, TheExchangeFolderArgumentWinsOverTheWorkingFolder) {
  TempFolder exchange, elsewhere;
  testing::TaskFixture f;
  WriteFile(exchange.Path() + kTaskFileName, f.Encode());
  // The working folder holds a task the engine must not read.
  WriteFile(elsewhere.Path() + kTaskFileName, "");
  const testing::ProcessRun run =
      RunProgram(QV_ENGINE64, {exchange.Path(), "ignored"}, elsewhere.Path());
  // The task was read and run there; the working folder is not touched.
  EXPECT_EQ(run.status, ExitDone) << run.output;
  EXPECT_TRUE(run.Clean()) << run.output;
  EXPECT_TRUE(Contains(run.output, "[[status]Iteration 1")) << run.output;
  EXPECT_TRUE(fs::exists(exchange.Path() + kResultFileName));
  EXPECT_EQ(elsewhere.Entries(), std::vector<std::string>{kTaskFileName});
}

// An IP data set inverted for its resistivities, focused on the other parameter's grid,
// with the padding cells inverted (whole model): the grid of the other parameter is read
// at the cells of the padded grid.
TEST(EngineHost, AResistivityRunFocusedOnTheOtherParameterRunsToItsEnd) {
  testing::TaskFixture f;
  f.state.view.ParamMode = 0;
  f.state.inversion.UseIterNumb = true;
  f.state.inversion.IterNumb = 2;
  const std::string task = f.Encode();

  TempFolder exchange;
  WriteFile(exchange.Path() + kTaskFileName, task);
  const testing::ProcessRun run = RunProgram(QV_ENGINE64, {exchange.Path()}, exchange.Path());
  EXPECT_EQ(run.status, ExitDone) << run.output;
  EXPECT_TRUE(run.Clean()) << run.output;
  EXPECT_TRUE(fs::exists(exchange.Path() + kResultFileName));

  // Each parameter's focusing reference is the other parameter's value in its own cell:
  // its representative cell of the padded grid, PadX columns in from the model's.
  EngineState st;
  SetEngineDefaults(st);
  ReadCalcTask(st, task);
  ASSERT_EQ(st.IPMode, 0);
  ASSERT_EQ(st.InversionStyle, 4);
  ASSERT_NE(st.IRLSUseModel, 0);
  ASSERT_TRUE(st.PadParameters);
  const ararofdoubleM other = CopyGrid(st.IPResistivity);
  double largest = 0.0;
  for (const arofdoubleM& column : other)
    for (const double v : column) largest = std::max(largest, std::abs(v));
  EngineFieldSystem fields(st);
  SolveState ss;
  ss.Fields = &fields;
  std::ostringstream out;
  SetUpEngineInversion(st, ss, out);
  ASSERT_EQ(st.IRLSModel.Length(), st.ParamCount);
  for (int k = 0; k < st.ParamCount; ++k) {
    const IntPoint& cell = st.ParamCells[st.FilterParam[k]][0];
    const int column = std::clamp(cell.x - st.ParamPadX, 0, other.High());
    const int row = std::min(cell.y, other[column].High());
    EXPECT_DOUBLE_EQ(st.IRLSModel[k], SignedLog(other[column][row], 0.05 * largest))
        << "parameter " << k;
  }
}

// Runs the engine program on `task` with a stop request written after `patience`
// seconds, should it run that long (the test then fails instead of hanging).
testing::ProcessRun RunWithPatience(const TempFolder& exchange, const std::string& task,
                                    int patience) {
  WriteFile(exchange.Path() + kTaskFileName, task);
  std::mutex m;
  std::condition_variable ended;
  bool done = false;
  std::thread watchdog([&] {
    std::unique_lock lock(m);
    if (!ended.wait_for(lock, std::chrono::seconds(patience), [&] { return done; }))
      WriteFile(exchange.Path() + kStopFileName, "stop\r\n");
  });
  testing::ProcessRun run = RunProgram(QV_ENGINE64, {exchange.Path()}, exchange.Path());
  {
    std::lock_guard lock(m);
    done = true;
  }
  ended.notify_one();
  watchdog.join();
  return run;
}

// The passes of a run and its last status text, from its progress lines.
struct RunEnd {
  int passes = 0;
  std::string lastStatus;
};
RunEnd EndOf(const std::string& output) {
  RunEnd end;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("[[status]Done... Iter ", 0) == 0) ++end.passes;
    if (line.rfind("[[status]", 0) == 0) end.lastStatus = line.substr(9);
  }
  return end;
}

// The same task without an iteration limit and with an RMS target it cannot reach: its
// objective stalls after a few passes, and the run ends when it no longer falls, saying
// so, instead of running until stopped.
TEST(EngineHost, ARunWithoutAnIterationLimitEndsWhenItsRmsNoLongerFalls) {
  testing::TaskFixture f;
  f.state.view.ParamMode = 0;
  ASSERT_FALSE(f.state.inversion.UseIterNumb);
  TempFolder exchange;
  const testing::ProcessRun run = RunWithPatience(exchange, f.Encode(), 120);
  EXPECT_EQ(run.status, ExitDone) << run.output;
  EXPECT_FALSE(fs::exists(exchange.Path() + kStopFileName));
  const RunEnd end = EndOf(run.output);
  EXPECT_LT(end.passes, kIterationCap);
  EXPECT_EQ(end.lastStatus, StalledNote(end.passes)) << run.output;
  std::printf("the stalled task ends after %d passes\n", end.passes);

  // A smoothing factor so large that the objective is no finite number: the run ends
  // with a message instead of running on.
  f.state.inversion.DampingFac = 1e308;
  f.calc.lineSearch = false;
  TempFolder other;
  const testing::ProcessRun overflow = RunWithPatience(other, f.Encode(), 120);
  EXPECT_NE(overflow.status, ExitDone) << overflow.output;
  EXPECT_TRUE(Contains(overflow.output, "the RMS of iteration 1 is not a finite number"))
      << overflow.output;
}

TEST(EngineHost, AStopRequestBeforeTheFirstPassWritesTheStartModelAndDeletesItsFile) {
  TempFolder exchange;
  testing::TaskFixture f;
  WriteFile(exchange.Path() + kTaskFileName, f.Encode());
  WriteFile(exchange.Path() + kStopFileName, "stop\r\n");
  std::ostringstream out;
  EXPECT_EQ(RunEngine(exchange.Path(), out), ExitDone);
  // After the set-up's lines only the first pass's first line and the final update.
  const std::string text = out.str();
  const std::size_t first = text.find("[[status]Iteration 1\r\n");
  ASSERT_NE(first, std::string::npos) << text;
  EXPECT_EQ(text.substr(first), "[[status]Iteration 1\r\n[[mdupdate]\r\n");
  EXPECT_FALSE(fs::exists(exchange.Path() + kStopFileName));
  EXPECT_TRUE(fs::exists(exchange.Path() + kResultFileName));
}

TEST(EngineHost, WithoutAnArgumentTheEngineWorksInItsOwnFolder) {
  // A copy of the program in a folder of its own, started from another folder.
  TempFolder programFolder, elsewhere;
  const std::string program = programFolder.Path() + kEngineName;
  fs::copy_file(QV_ENGINE64, program);
  WriteFile(programFolder.Path() + kTaskFileName, "short");
  const testing::ProcessRun run = RunProgram(program, {}, elsewhere.Path());
  EXPECT_EQ(run.status, ExitTaskRejected);
  EXPECT_TRUE(Contains(run.output, "is not a multiple of 8 bytes")) << run.output;
  EXPECT_TRUE(elsewhere.Entries().empty());
}

// A task file that is no task of bytes: each engine must refuse it at once, not wait
// on a FIFO for a writer or read a device or a hole of gigabytes without end.
TEST(EngineHost, EachEngineRefusesATaskFileThatIsNoRegularFileOrTooLarge) {
  struct Engine {
    const char* program;
    const char* name;
    std::string task;
  };
  testing::TaskFixture f;
  const std::vector<Engine> engines = {
      {QV_ENGINE64, "quarvelin64", f.Encode()},
      {QV_ENGINETD64, "quarvelintd64", testing::TaskTD().Encode()}};
  struct Shape {
    const char* name;
    std::function<void(const std::string& path, const std::string& task)> make;
    const char* says;
  };
  const std::vector<Shape> shapes = {
      {"a FIFO", [](const std::string& path, const std::string&) { ::mkfifo(path.c_str(), 0600); },
       "is a FIFO, not a regular file"},
      {"a link to /dev/zero",
       [](const std::string& path, const std::string&) { fs::create_symlink("/dev/zero", path); },
       "is a link, not a regular file"},
      {"a good task followed by a hole to 3 GB",
       [](const std::string& path, const std::string& task) {
         WriteFile(path, task);
         fs::resize_file(path, std::uintmax_t{3} << 30);
       },
       "bytes, more than any task needs"},
  };
  for (const Engine& e : engines)
    for (const Shape& shape : shapes) {
      TempFolder exchange;
      shape.make(exchange.Path() + kTaskFileName, e.task);
      const testing::ProcessRun run =
          RunProgram(e.program, {exchange.Path()}, exchange.Path(), /*watchdogSeconds=*/30);
      EXPECT_EQ(run.status, ExitTaskRejected) << e.name << ", " << shape.name;
      EXPECT_TRUE(Contains(run.output, std::string(e.name) + ": The task file ")) << run.output;
      EXPECT_TRUE(Contains(run.output, shape.says))
          << e.name << ", " << shape.name << ": " << run.output;
      EXPECT_FALSE(fs::exists(exchange.Path() + kResultFileName));
    }
}

TEST(EngineHost, AnExchangeFolderThatIsNoFolderIsRefused) {
  TempFolder elsewhere;
  const testing::ProcessRun run =
      RunProgram(QV_ENGINE64, {elsewhere.Path() + "missing"}, elsewhere.Path());
  EXPECT_EQ(run.status, ExitTaskRejected);
  EXPECT_TRUE(Contains(run.output, "does not exist")) << run.output;
}

TEST(EngineHost, ProgressLinesEndInCarriageReturnLineFeed) {
  std::ostringstream out;
  PrintStatus(out, "Iteration 1");
  PrintStep(out);
  PrintModelUpdate(out);
  PrintModelDataUpdate(out);
  EXPECT_EQ(out.str(), "[[status]Iteration 1\r\n[[step]\r\n[[mupdate]\r\n[[mdupdate]\r\n");
}

TEST(EngineHost, TheStopFileIsTestedInTheEngineFolder) {
  TempFolder exchange;
  EngineState st;
  st.EngineFolder = exchange.Path();
  EXPECT_FALSE(StopRequested(st));
  WriteFile(exchange.Path() + kStopFileName, "");  // its content does not matter
  EXPECT_TRUE(StopRequested(st));
}

}  // namespace
}  // namespace qv::engine64
