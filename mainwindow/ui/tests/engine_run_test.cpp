#include "platform/tests/test_paths.h"
#include "mainwindow/ui/engine_run.h"

#include <QByteArray>
#include <string>
#include <vector>

#include "engine/stop_rules.h"
#include "platform/private_folder.h"
#include "platform/ui/child_process.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// The runner against the fake engine: its lines arrive in 3-byte pieces through a real
// pipe, and the hooks see every event once, in order.
class EngineRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(platform::PrivateFolder().empty());
    ASSERT_TRUE(platform::WritePrivateFile("calc64.bin", "0123456789"));
  }
  void TearDown() override { qunsetenv("QV_FAKE_ENGINE_MODE"); }

  EngineRunOutcome Run(const std::string& program, int stepCount) {
    EngineRunHooks hooks;
    hooks.gauge = [this](int p) { gauge.push_back(p); };
    hooks.status = [this](std::string_view s) { status.emplace_back(s); };
    hooks.update = [this](bool withData) {
      updates.push_back(withData);
      const bool taken = takes.empty() || takes.front();
      if (!takes.empty()) takes.erase(takes.begin());
      return taken;
    };
    return RunEngineProcess(process, program, platform::PrivateFolder(), stepCount, hooks);
  }

  platform::ChildProcess process;
  std::vector<int> gauge;
  std::vector<std::string> status;
  std::vector<bool> updates;
  std::vector<bool> takes;  // whether each result is taken; empty: every one
};

TEST_F(EngineRun, EveryLineOfTheEngineBecomesItsEvent) {
  qputenv("QV_FAKE_ENGINE_MODE", "ok");
  const EngineRunOutcome outcome = Run(QV_FAKE_ENGINE, 12);
  EXPECT_TRUE(outcome.Succeeded());
  EXPECT_EQ(outcome.updates, 4);
  // Three intermediate models, then the final model with its data.
  EXPECT_EQ(updates, (std::vector<bool>{false, false, false, true}));
  // 12 steps of 100 / 12 percent, between the zeros of the start and the end.
  EXPECT_EQ(gauge, (std::vector<int>{0, 8, 17, 25, 33, 42, 50, 58, 67, 75, 83, 92, 100, 0}));
  ASSERT_GE(status.size(), 3u);
  EXPECT_EQ(status[0], "Task of 10 bytes");
  EXPECT_EQ(status[1], "Iteration 1");
  EXPECT_EQ(status[2], "Done... Iter 1 misfit 3.5 %");
  EXPECT_EQ(status.back(), "");  // panel 7 cleared at the end
}

TEST_F(EngineRun, TheEnginesNoteOfReadingsLeftOutStaysAfterTheRun) {
  qputenv("QV_FAKE_ENGINE_MODE", "leftout");
  const EngineRunOutcome outcome = Run(QV_FAKE_ENGINE, 12);
  EXPECT_TRUE(outcome.Succeeded());
  // Later phases replace it while the engine runs; the cleared panel shows it again.
  ASSERT_GE(status.size(), 3u);
  EXPECT_EQ(status[1], "1 reading that is not a finite number is left out");
  EXPECT_EQ(status[status.size() - 2], "");
  EXPECT_EQ(status.back(), "1 reading that is not a finite number is left out");
}

// A run that ended because its misfit no longer fell says so after the panel was cleared.
TEST_F(EngineRun, WhyARunWithoutAnIterationLimitEndedStaysInThePanel) {
  qputenv("QV_FAKE_ENGINE_MODE", "stalled");
  const EngineRunOutcome outcome = Run(QV_FAKE_ENGINE, 12);
  EXPECT_TRUE(outcome.Succeeded());
  ASSERT_FALSE(status.empty());
  EXPECT_EQ(status.back(), StalledNote(3));
  EXPECT_EQ(outcome.stopNote, StalledNote(3));
}

TEST_F(EngineRun, AFailedEngineIsNoSuccess) {
  qputenv("QV_FAKE_ENGINE_MODE", "fail");
  EngineRunOutcome outcome = Run(QV_FAKE_ENGINE, 12);
  EXPECT_TRUE(outcome.process.started);
  EXPECT_EQ(outcome.process.exitCode, 3);
  EXPECT_FALSE(outcome.Succeeded());
  EXPECT_EQ(EngineFailureMessage("quarvelin64", outcome),
            "quarvelin64 ended with exit code 3. The inversion did not finish. The model is "
            "unchanged.\nError: the task cannot be read");
  EXPECT_EQ(gauge.back(), 0);

  // The engine's reason for refusing the task comes with the failure; its blank lines
  // and progress lines do not.
  qputenv("QV_FAKE_ENGINE_MODE", "refuse");
  outcome = Run(QV_FAKE_ENGINE, 12);
  EXPECT_EQ(outcome.process.exitCode, 1);
  EXPECT_EQ(EngineFailureMessage("quarvelin64", outcome),
            "quarvelin64 ended with exit code 1. The inversion did not finish. The model is "
            "unchanged.\nquarvelin64: The task is not consistent: the ratio of the flatness "
            "filter is inf.");

  // A program that is not there, and a path that is not absolute, are not started.
  for (const std::string& program :
       {std::string(QV_BINARY_DIR) + "/no-such-engine", std::string("quarvelin64")}) {
    outcome = Run(program, 12);
    EXPECT_FALSE(outcome.process.started) << program;
    EXPECT_EQ(
        EngineFailureMessage("quarvelin64", outcome).rfind("quarvelin64 could not be started", 0),
        0u);
  }
}

// An engine that ends without its final result: the message says what the model shows,
// which depends on the results the window could take, not on the updates announced.
TEST_F(EngineRun, AnUnfinishedRunSaysWhatTheModelShows) {
  qputenv("QV_FAKE_ENGINE_MODE", "nofinal");
  const std::string why =
      "quarvelin64 ended without its final result. The inversion did not finish.";
  struct Case {
    std::vector<bool> takes;
    const char* model;
  };
  const Case cases[] = {
      {{}, " The model shows the last result it sent."},
      {{false, false, false}, " None of its results could be read: the model is unchanged."},
      {{true, true, false},
       " Its last result could not be read: the model shows the last one that could."},
  };
  for (const Case& c : cases) {
    takes = c.takes;
    const EngineRunOutcome outcome = Run(QV_FAKE_ENGINE, 12);
    ASSERT_EQ(outcome.updates, 3);
    EXPECT_EQ(EngineFailureMessage("quarvelin64", outcome), why + c.model);
  }
}

}  // namespace
}  // namespace qv
