#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "engines64/engine_host.h"
#include "engines64/tests/block_task.h"
#include "engines64/tests/engine_process.h"

// The matrix-free solver modes (incomplete Gauss-Newton by conjugate gradients and by
// BiCGStab, nonlinear conjugate gradients) run whole inversions of the conductive block.
namespace qv::engine64 {
namespace {

struct ModeRun {
  EngineState st;
  std::string lines;
};

// The block task inverted in `mode` on `threads` workers for `passes` iterations; with
// `stopFirst` the run ends before the first pass and leaves the start model's forward.
ModeRun Invert(qv::testing::BlockTask& task, int mode, int threads, int passes,
               bool stopFirst = false) {
  task.t.state.inversion.IterNumb = passes;
  ModeRun run{task.t.EngineTask(threads), {}};
  EngineState& st = run.st;
  st.SolverMode = mode;
  st.LimitsScaling = 0;  // as the reader leaves it for modes 1 to 3
  qv::testing::TempFolder folder;
  st.EngineFolder = folder.Path();
  if (stopFirst) std::ofstream(folder.Path() + kStopFileName) << "stop\r\n";
  std::ostringstream out;
  EXPECT_EQ(RunEngineInversion(st, out), ExitDone);
  run.lines = out.str();
  return run;
}

TEST(EngineModes, EveryMatrixFreeModeLowersTheMisfit) {
  qv::testing::BlockTask task;
  const double start = qv::testing::DataRMS(Invert(task, 0, 1, 1, true).st);
  struct Case {
    int mode;
    const char* line;  // the mode's status line of the first pass
  };
  for (const Case c : {Case{1, "[[status]Incomplete GN 0% Iter 1 misfit "},
                       Case{2, "[[status]Incomplete GN 0% Iter 1 misfit "},
                       Case{3, "[[status]NLPCG Iter 1 misfit "}}) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode);
    const ModeRun run = Invert(task, c.mode, 1, 3);
    const double rms = qv::testing::DataRMS(run.st);
    EXPECT_LT(rms, 0.5 * start);
    EXPECT_NE(run.lines.find(c.line), std::string::npos);
    std::printf("mode %d: data RMS %.2f %% after 3 passes, %.2f %% at the start\n", c.mode, rms,
                start);
  }
}

// The products of these modes sum in their own order: one worker and three end with the
// same model, to the bit.
TEST(EngineModes, OneWorkerAndThreeGiveTheSameModel) {
  qv::testing::BlockTask task;
  for (const int mode : {1, 3}) {
    SCOPED_TRACE(::testing::Message() << "mode " << mode);
    const ModeRun one = Invert(task, mode, 1, 3), three = Invert(task, mode, 3, 3);
    ASSERT_EQ(one.st.ParamGrid.Length(), three.st.ParamGrid.Length());
    for (int c = 0; c < one.st.ParamGrid.Length(); ++c)
      for (int r = 0; r < one.st.ParamGrid[c].Length(); ++r)
        ASSERT_EQ(one.st.ParamGrid[c][r], three.st.ParamGrid[c][r]) << c << " " << r;
    EXPECT_EQ(one.st.CurrentRMS, three.st.CurrentRMS);
  }
}

}  // namespace
}  // namespace qv::engine64
