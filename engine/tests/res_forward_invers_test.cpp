#include "engine/res_forward_invers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace qv {
namespace {

// Exposes the event helpers that the calculation stages use.
class StagedCalc : public ResForwardInvers {
 public:
  using ResForwardInvers::FireAfterCalc;
  using ResForwardInvers::FireAfterCalcStep;
  using ResForwardInvers::FireRefreshModel;
  using ResForwardInvers::ResForwardInvers;
};

// Records what the calculation asks of the window; its message processing can press
// the stop button.
class FakeHost : public HeadlessCalcHost {
 public:
  std::vector<std::string> log;
  std::atomic<int> messagePasses{0};
  ResForwardInvers* stopAfterPasses = nullptr;
  int passesBeforeStop = 0;
  bool externalStop = false;

  void ShowStatus(std::string_view text) override { log.emplace_back(text); }
  void ProcessMessages() override {
    log.emplace_back("messages");
    if (stopAfterPasses && ++messagePasses >= passesBeforeStop) stopAfterPasses->stopRequest = true;
  }
  bool StopRequested() override { return externalStop; }
};

int ThreadsOfProcess() {
  int n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
    ++n;
  return n;
}

// A thread that was just joined can stay listed under /proc/self/task for a moment after
// join returns, so a count is read again until it settles on what the test expects
// (within two seconds). Without the expected count, it waits until two reads agree.
int ThreadsOfProcessOnceSettled(int expected = -1) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  int last = ThreadsOfProcess();
  while (std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const int now = ThreadsOfProcess();
    if (expected >= 0 ? now == expected : now == last) return now;
    last = now;
  }
  return last;
}

TEST(CalcObject, NewObjectHasTheDefaults) {
  ResForwardInvers calc(1);
  EXPECT_EQ(calc.waveCount, 12);
  EXPECT_EQ(calc.modelNorm, 2);
  EXPECT_EQ(calc.facdec, 1.1);
  EXPECT_EQ(calc.eps, 0.01);
  EXPECT_EQ(calc.staticShiftBound, 3.0);
  EXPECT_EQ(calc.sensCutPercent, 10.0);
  EXPECT_EQ(calc.strikeFactor, 1.0);
  EXPECT_EQ(calc.bCurrentFactor, 1);
  EXPECT_EQ(calc.partnerBottomVelocity, 2.0);
  EXPECT_EQ(calc.partnerTopVelocity, 0.2);
  EXPECT_TRUE(calc.geometryChanged);
  EXPECT_TRUE(calc.completeJacobian);
  EXPECT_TRUE(calc.groupsGiven);
  EXPECT_FALSE(calc.lineSearch);
  EXPECT_FALSE(calc.busy);
  EXPECT_FALSE(calc.stopRequest);
  EXPECT_FALSE(calc.secondaryScheme);
  EXPECT_FALSE(calc.fitResistance);
  EXPECT_EQ(calc.ipMode, 0);
  EXPECT_EQ(calc.staticShiftMode, 0);
  EXPECT_EQ(calc.waterLevel, NoValue);  // no water layer until the window sets one
  EXPECT_EQ(calc.PartnerRange.re, NoValue);
  EXPECT_EQ(calc.PartnerRange.im, NoValue);
  EXPECT_EQ(calc.spLaw, 0);
  EXPECT_EQ(calc.targetRMS, 0.0);
  EXPECT_EQ(calc.iterCount, 0);
  EXPECT_EQ(calc.damping, 0.0);
  EXPECT_TRUE(calc.data.IsEmpty());
  EXPECT_TRUE(calc.electrodes.IsEmpty());
  EXPECT_EQ(&calc.Host(), &NullCalcHost());
#if defined(__SSE__)
  EXPECT_NE(_mm_getcsr() & 0x8000, 0u) << "creating the object sets flush-to-zero";
#endif
}

TEST(CalcObject, EventsPassTheObjectAsSender) {
  StagedCalc calc(1);
  std::vector<const ResForwardInvers*> senders;
  auto record = [&](ResForwardInvers& sender) { senders.push_back(&sender); };
  calc.OnAfterCalcStep = record;
  calc.OnAfterCalc = record;
  calc.OnRefreshModel = record;
  calc.FireAfterCalcStep();
  calc.FireAfterCalc();
  calc.FireRefreshModel();
  ASSERT_EQ(senders.size(), 3u);
  for (const ResForwardInvers* s : senders) EXPECT_EQ(s, &calc);
}

TEST(CalcObject, EveryStepProcessesMessagesBoundOrNot) {
  StagedCalc calc(1);
  FakeHost host;
  calc.SetHost(&host);

  calc.FireAfterCalcStep();  // no handler bound
  EXPECT_EQ(host.log, std::vector<std::string>{"messages"});

  host.log.clear();
  calc.OnAfterCalcStep = [&](ResForwardInvers&) { host.log.push_back("step"); };
  calc.FireAfterCalcStep();
  EXPECT_EQ(host.log, (std::vector<std::string>{"step", "messages"}));

  // The other events are skipped when unbound and add no message pass.
  host.log.clear();
  calc.FireAfterCalc();
  calc.FireRefreshModel();
  EXPECT_TRUE(host.log.empty());

  calc.SetHost(nullptr);
  EXPECT_EQ(&calc.Host(), &NullCalcHost());
  calc.FireAfterCalcStep();
}

TEST(CalcObject, StopRequestedDuringARunIsSeen) {
  // A stage of three-step granularity: the window's stop button is pressed while the
  // third step processes messages; the stage sees it before the fourth step.
  StagedCalc calc(1);
  FakeHost host;
  host.stopAfterPasses = &calc;
  host.passesBeforeStop = 3;
  calc.SetHost(&host);
  int steps = 0;
  for (int step = 0; step < 10; ++step) {
    ++steps;
    calc.FireAfterCalcStep();
    if (calc.StopRequested()) break;
  }
  EXPECT_EQ(steps, 3);

  // A stop that only the host knows of (a console run's stop file) is seen and kept.
  StagedCalc other(1);
  FakeHost console;
  other.SetHost(&console);
  EXPECT_FALSE(other.StopRequested());
  console.externalStop = true;
  EXPECT_TRUE(other.StopRequested());
  console.externalStop = false;
  EXPECT_TRUE(other.StopRequested());
  EXPECT_TRUE(other.stopRequest);
}

TEST(CalcObjectPool, OneProcessorRunsItemsOnTheCallingThreadInOrder) {
  ResForwardInvers calc(1);
  EXPECT_FALSE(calc.HasWorkers());
  ASSERT_EQ(calc.workerSlots.size(), 1u);

  const auto caller = std::this_thread::get_id();
  std::vector<int> items;
  bool onCaller = true;
  calc.RunParallel(TaskSolveElectrodes, 7, [&](int first, int last, int worker) {
    EXPECT_EQ(first, last);
    EXPECT_EQ(worker, 0);
    onCaller = onCaller && std::this_thread::get_id() == caller;
    items.push_back(first);
  });
  EXPECT_EQ(items, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_TRUE(onCaller);

  std::vector<std::pair<int, int>> ranges;
  calc.RunParallel(TaskSensitivities, 7,
                   [&](int first, int last, int) { ranges.emplace_back(first, last); });
  EXPECT_EQ(ranges, (std::vector<std::pair<int, int>>{{0, 6}}));

  int calls = 0;
  calc.RunParallel(3, 7, [&](int, int, int) { ++calls; });  // a kind without work
  EXPECT_EQ(calls, 0);
}

TEST(CalcObjectPool, DestroyingAnIdleObjectJoinsEveryWorkerWithinASecond) {
  // A sanitizer runtime starts a helper thread with the first thread of the process.
  std::thread([] {}).join();
  const int before = ThreadsOfProcessOnceSettled();
  auto calc = std::make_unique<ResForwardInvers>(20);
  ASSERT_TRUE(calc->HasWorkers());
  EXPECT_EQ(calc->workerSlots.size(), 20u);
  std::atomic<int> ran{0};
  calc->RunParallel(TaskSolveElectrodes, 40, [&](int, int, int) { ran++; });
  EXPECT_EQ(ran.load(), 40);
  EXPECT_EQ(ThreadsOfProcessOnceSettled(before + 20), before + 20);

  const auto start = std::chrono::steady_clock::now();
  calc.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(ThreadsOfProcessOnceSettled(before), before);
}

TEST(CalcObjectPool, StopPressedWhileWorkersRunIsSeenByTheItems) {
  // The main thread processes the window's messages while it waits; the stop button
  // pressed there reaches items that are still running.
  ResForwardInvers calc(4);
  FakeHost host;
  host.stopAfterPasses = &calc;
  host.passesBeforeStop = 2;
  calc.SetHost(&host);
  std::atomic<int> sawStop{0};
  calc.RunParallel(TaskSolveElectrodes, 4, [&](int, int, int) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!calc.stopRequest && std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (calc.stopRequest) sawStop++;
  });
  EXPECT_GE(host.messagePasses.load(), 2);
  EXPECT_EQ(sawStop.load(), 4);
}

}  // namespace
}  // namespace qv
