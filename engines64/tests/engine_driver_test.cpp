#include "engines64/engine_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "engines64/engine_field_system.h"
#include "engines64/engine_host.h"
#include "engines64/engine_mesh.h"
#include "engines64/forward64.h"
#include "engines64/model_update.h"
#include "engines64/sensitivity64.h"
#include "engines64/tests/block_task.h"
#include "engines64/tests/engine_process.h"
#include "engines64/tests/forward_fixture.h"

namespace qv::engine64 {
namespace {

namespace fs = std::filesystem;

using testing::BlockTask;
using testing::DataRMS;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

TEST(EngineDriver, TheConductiveBlockIsFoundWithTheProgressOfEveryPass) {
  BlockTask task;
  testing::TempFolder folder;
  EngineState st = task.t.EngineTask(1);
  st.EngineFolder = folder.Path();
  std::ostringstream out;
  EXPECT_EQ(RunEngineInversion(st, out), ExitDone);

  EXPECT_LT(DataRMS(st), 2.0);

  const std::vector<std::string> lines = Lines(out.str());
  // The driver's two "[[step]" of every pass lie between its "Done 100%" and "Done..."
  // lines (the sensitivities add one per wavenumber before them).
  int updates = 0, passes = 0, steps = -1;
  for (const std::string& l : lines) {
    updates += l == "[[mdupdate]";
    if (l.rfind("[[status]Done 100%Iter ", 0) == 0) steps = 0;
    if (l == "[[step]" && steps >= 0) ++steps;
    if (l.rfind("[[status]Done... Iter ", 0) == 0) {
      ++passes;
      EXPECT_EQ(steps, 2) << l;
      steps = -1;
    }
  }
  EXPECT_EQ(passes, 5);
  EXPECT_EQ(updates, 5 + 1);  // after every pass and at the end
  // The first pass's texts carry the start model's data misfit (in percent: the figure
  // of the data the window shows, not the objective).
  for (const char* text : {"[[status]Sensitivity matrix calculation Iter 1 misfit ",
                           "[[status]Length-step calculation Iter 1 misfit "}) {
    const auto line = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.rfind(text, 0) == 0 && l.size() > 2 && l.substr(l.size() - 2) == " %";
    });
    EXPECT_NE(line, lines.end()) << text;
  }
  EXPECT_TRUE(fs::exists(folder.Path() + kResultFileName));
  std::printf("conductive block: data RMS after 5 passes %.2f %%\n", DataRMS(st));
}

// Runs the block task's inversion with the given workers; returns the progress lines.
std::vector<std::string> RunBlock(EngineState& st, const testing::TempFolder& folder,
                                  bool stopFirst = false) {
  st.EngineFolder = folder.Path();
  if (stopFirst) std::ofstream(folder.Path() + kStopFileName) << "stop\r\n";
  std::ostringstream out;
  EXPECT_EQ(RunEngineInversion(st, out), ExitDone);
  return Lines(out.str());
}

// One worker and three give the same forward, the same sensitivities and, two passes
// on, the same model, to the bit.
TEST(EngineDriver, WorkerCountsAgree) {
  BlockTask task;
  {
    testing::TempFolder folder;
    std::ostringstream out;
    EngineState s[2] = {task.t.EngineTask(1), task.t.EngineTask(3)};
    EngineFieldSystem f0(s[0]), f1(s[1]);
    SolveState ss[2];
    ss[0].Fields = &f0;
    ss[1].Fields = &f1;
    for (int i = 0; i < 2; ++i) {
      s[i].EngineFolder = folder.Path();
      SetUpEngineInversion(s[i], ss[i], out);
      s[i].IterationNumber = 1;
      PrepareDataScales(s[i]);
      s[i].DataWeights = arofdoubleM(s[i].DataCount);
      std::fill(s[i].DataWeights.begin(), s[i].DataWeights.end(), 1.0);
      CalcSensitivities(s[i], *ss[i].Fields, out);
    }
    for (int i = 0; i < s[0].SourceList.Length(); ++i)
      for (int k = 0; k < ReceiverCount(s[0].SourceList[i]); ++k)
        EXPECT_EQ(s[0].SourceList[i].CalcApparent[k], s[1].SourceList[i].CalcApparent[k]);
    double worst = 0.0, largest = 0.0;
    for (int p = 0; p < s[0].ParamCount; ++p)
      for (int d = 0; d < s[0].DataCount; ++d) {
        worst = std::max(
            worst, double(std::abs(s[0].SensitivityMatrix[p][d] - s[1].SensitivityMatrix[p][d])));
        largest = std::max(largest, double(std::abs(s[0].SensitivityMatrix[p][d])));
      }
    EXPECT_EQ(worst, 0.0);
    EXPECT_GT(largest, 0.0);
  }
  testing::TempFolder a, b;
  task.t.state.inversion.IterNumb = 2;
  EngineState one = task.t.EngineTask(1), three = task.t.EngineTask(3);
  RunBlock(one, a);
  RunBlock(three, b);
  double worst = 0.0;
  for (int c = 0; c < one.ResultGrid.Length(); ++c)
    for (int r = 0; r < one.ResultGrid[c].Length(); ++r)
      worst = std::max(worst, std::abs(std::log(three.ResultGrid[c][r] / one.ResultGrid[c][r])));
  EXPECT_EQ(worst, 0.0);
}

// "Whole model inv": the padding cells are inverted too, each a parameter of its own, and
// every model cell stays over its own mesh cell, so the block is found where it is.
TEST(EngineDriver, AWholeModelRunInvertsEveryCellInItsOwnPlace) {
  BlockTask task;
  CalcSettings s = task.t.calc.Settings();
  s.Wholemodelinv1 = true;
  task.t.calc.ApplySettings(s);
  EngineState st = task.t.EngineTask(2);
  ASSERT_TRUE(st.PadParameters);
  const int columns = st.ParamGrid.Length(), rows = st.ParamGrid[0].Length();
  testing::TempFolder folder;
  RunBlock(st, folder);
  EXPECT_EQ(st.ParamCount, (columns + 2 * kMeshPadCells) * (rows + kMeshPadCells));
  EXPECT_LT(DataRMS(st), 1.0);
  ASSERT_EQ(st.ResultGrid.Length(), columns);
  // Geometric means in the block (10 ohm m) and in the ground beside it (100 ohm m).
  double block = 0.0, beside = 0.0;
  int inBlock = 0, besideIt = 0;
  for (int c = 0; c < columns; ++c)
    for (int r = 0; r < 6; ++r) {
      const double v = std::log(st.ResultGrid[c][r]);
      if (c >= 8 && c <= 13 && r >= 2) {
        block += v;
        ++inBlock;
      } else if (c < 4 || c > 17) {
        beside += v;
        ++besideIt;
      }
    }
  std::printf("whole model: data RMS %.2f %%, block %.1f ohm m, beside it %.1f ohm m\n",
              DataRMS(st), std::exp(block / inBlock), std::exp(beside / besideIt));
  EXPECT_LT(std::exp(block / inBlock), 30.0);
  EXPECT_NEAR(std::exp(beside / besideIt), 100.0, 20.0);
}

TEST(EngineDriver, AStopBeforeTheFirstPassLeavesTheStartModelAndOneLimitGivesTwoUpdates) {
  BlockTask task;
  {
    testing::TempFolder folder;
    EngineState st = task.t.EngineTask(1);
    const std::vector<std::string> lines = RunBlock(st, folder, true);
    const auto first = std::find(lines.begin(), lines.end(), "[[status]Iteration 1");
    ASSERT_NE(first, lines.end());
    EXPECT_EQ(std::vector<std::string>(first, lines.end()),
              (std::vector<std::string>{"[[status]Iteration 1", "[[mdupdate]"}));
    for (const arofdoubleM& column : st.ResultGrid)
      for (double v : column) EXPECT_DOUBLE_EQ(v, 100.0);
    EXPECT_TRUE(fs::exists(folder.Path() + kResultFileName));
  }
  {
    task.t.state.inversion.IterNumb = 1;
    testing::TempFolder folder;
    EngineState st = task.t.EngineTask(1);
    const std::vector<std::string> lines = RunBlock(st, folder);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "[[mdupdate]"), 2);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "[[status]Iteration 1"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "[[status]Iteration 2"), 0);
  }
}

// A progress stream that writes the stop file once a line holding `trigger` has gone out.
class StopOnLine : public std::stringbuf {
 public:
  StopOnLine(std::string stopFile, std::string trigger)
      : stopFile_(std::move(stopFile)), trigger_(std::move(trigger)) {}

 protected:
  int sync() override {
    if (!written_ && str().find(trigger_) != std::string::npos) {
      std::ofstream(stopFile_) << "stop\r\n";
      written_ = true;
    }
    return std::stringbuf::sync();
  }

 private:
  std::string stopFile_, trigger_;
  bool written_ = false;
};

// A stop that arrives while the second smoothing trial is solved (the first has run its
// forward): the result file's model and calculated data belong together.
TEST(EngineDriver, AStopDuringTheSmoothingSearchLeavesTheModelWithItsOwnData) {
  BlockTask task;
  testing::TempFolder folder;
  EngineState st = task.t.EngineTask(1);
  st.EngineFolder = folder.Path();
  st.OptimizeSmoothing = 1;
  StopOnLine buffer(folder.Path() + kStopFileName, "[[status]Smoothing factor optimization 9%");
  std::ostream out(&buffer);
  EXPECT_EQ(RunEngineInversion(st, out), ExitDone);
  ASSERT_NE(buffer.str().find("Smoothing factor optimization 9%"), std::string::npos);
  EXPECT_EQ(buffer.str().find("[[status]Done... Iter 1"), std::string::npos);

  std::vector<double> shown;
  for (const Source& s : st.SourceList)
    for (int j = 0; j < ReceiverCount(s); ++j) shown.push_back(s.CalcApparent[j]);
  ForwardSolveParallel(st, false);  // the response of the model left behind
  std::size_t k = 0;
  for (const Source& s : st.SourceList)
    for (int j = 0; j < ReceiverCount(s); ++j, ++k)
      ASSERT_NEAR(shown[k], s.CalcApparent[j], 1e-9 * std::abs(s.CalcApparent[j])) << "datum " << k;
}

// A reading or weight that is not a finite number is left out, counted and reported; the
// rest is fitted (the block is still found) and no status line shows NaN.
TEST(EngineDriver, ReadingsAndWeightsThatAreNotFiniteAreLeftOut) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  enum class Damage { Value, ValueAndResistance, Weight };
  struct Case {
    const char* what;
    Damage damage;
    double value;
  };
  for (const Case& c :
       {Case{"observed value NaN", Damage::Value, nan},
        Case{"observed value and resistance infinite", Damage::ValueAndResistance, inf},
        Case{"weight NaN", Damage::Weight, nan}}) {
    SCOPED_TRACE(c.what);
    BlockTask task;
    testing::TempFolder folder;
    EngineState st = task.t.EngineTask(1);
    Source& damaged = st.SourceList[3];
    if (c.damage == Damage::Weight) damaged.Weights[0] = c.value;
    if (c.damage != Damage::Weight) damaged.ObsApparent[0] = c.value;
    if (c.damage == Damage::ValueAndResistance) damaged.ObsPotential[0] = c.value;
    const std::vector<std::string> lines = RunBlock(st, folder);
    EXPECT_EQ(st.NonFiniteDataLeftOut, 1);
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "[[status]1 reading that is not a finite number is left out"),
              lines.end());
    for (const std::string& l : lines) EXPECT_EQ(l.find("NAN"), std::string::npos) << l;
    EXPECT_TRUE(std::isfinite(st.CurrentRMS));
    // The block: its cells well below the 100 ohm m of the start model.
    EXPECT_LT(st.ResultGrid[10][3], 50.0);
  }
}

}  // namespace
}  // namespace qv::engine64
