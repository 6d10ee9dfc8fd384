#include "engine/worker_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace qv {
namespace {

using Shape = WorkerPool::UnitShape;
using Range = std::pair<int, int>;

TEST(WorkerPool, PlanCutsTasksIntoItemsOrChunks) {
  struct Case {
    int count, threads, chunkSize, unitCount;
  };
  const Case cases[] = {
      {0, 20, 0, 0},    // no unit at all
      {1, 20, 0, 1},    //
      {40, 20, 0, 40},  // 2 x threads: still one item per unit
      {41, 20, 3, 20},  // 2 x threads + 1: threads chunks of ceil(count / threads)
      {8, 4, 0, 8},     //
      {9, 4, 3, 4},     //
      {2, 1, 0, 2},     // a single thread
      {100, 1, 100, 1},
  };
  for (const Case& c : cases) {
    const WorkerPool::Plan plan = WorkerPool::PlanFor(c.count, c.threads);
    EXPECT_EQ(plan.chunkSize, c.chunkSize) << c.count << " items, " << c.threads << " threads";
    EXPECT_EQ(plan.unitCount, c.unitCount) << c.count << " items, " << c.threads << " threads";
  }

  // 41 items on 20 threads: units 0 to 13 carry 3 items (the last one 2), 14 to 19 none.
  const WorkerPool::Plan plan = WorkerPool::PlanFor(41, 20);
  const auto u13 = WorkerPool::ItemsOfUnit(plan, 13, 41);
  EXPECT_EQ(u13.first, 39);
  EXPECT_EQ(u13.last, 40);
  for (int u = 14; u < 20; ++u) {
    const auto items = WorkerPool::ItemsOfUnit(plan, u, 41);
    EXPECT_GT(items.first, items.last) << "unit " << u;
  }
}

TEST(WorkerPool, TwentyWorkersAndFortyOneItemsRunInChunksOfThree) {
  WorkerPool pool(20);
  ASSERT_EQ(pool.WorkerCount(), 20);

  std::mutex mutex;
  std::vector<Range> ranges;
  pool.Run(Shape::Range, 41, [&](int first, int last, int) {
    std::lock_guard lock(mutex);
    ranges.emplace_back(first, last);
  });
  std::sort(ranges.begin(), ranges.end());
  std::vector<Range> expected;
  for (int first = 0; first < 41; first += 3) expected.emplace_back(first, std::min(first + 2, 40));
  EXPECT_EQ(ranges, expected);           // 14 ranges; the 6 empty units call nothing
  EXPECT_EQ(pool.CompletedUnits(), 20);  // ... and still count as done

  // Item by item, the same chunks hand out every item once.
  std::array<std::atomic<int>, 41> runs{};
  pool.Run(Shape::Items, 41, [&](int first, int last, int) {
    EXPECT_EQ(first, last);
    runs[first]++;
  });
  for (int i = 0; i < 41; ++i) EXPECT_EQ(runs[i].load(), 1) << "item " << i;
}

TEST(WorkerPool, NoItemsReturnsAtOnce) {
  WorkerPool pool(20);
  int bodyCalls = 0;
  int waits = 0;
  pool.Run(
      Shape::Items, 0, [&](int, int, int) { ++bodyCalls; }, [&] { ++waits; });
  EXPECT_EQ(bodyCalls, 0);
  EXPECT_EQ(waits, 0);
  EXPECT_EQ(pool.CompletedUnits(), 0);
}

TEST(WorkerPool, EveryItemOfThousandDispatchesRunsExactlyOnce) {
  // More workers than processors, so that workers are often late for a task: a late
  // worker must never run an item of the next task.
  WorkerPool pool(20);
  std::mt19937 random(20240611);
  std::array<std::atomic<int>, 100> runs;
  std::array<int, 100> stamp;  // plain: written by one item, read after the task
  std::atomic<bool> badWorker{false};
  for (int dispatch = 0; dispatch < 1000; ++dispatch) {
    const int count = 1 + static_cast<int>(random() % 100);
    const Shape shape = dispatch % 2 == 0 ? Shape::Items : Shape::Range;
    for (auto& r : runs) r.store(0);
    stamp.fill(-1);
    pool.Run(shape, count, [&](int first, int last, int worker) {
      if (worker < 0 || worker >= 20) badWorker = true;
      for (int i = first; i <= last; ++i) {
        runs[i].fetch_add(1);
        stamp[i] = dispatch;
      }
    });
    for (int i = 0; i < 100; ++i) {
      const int expected = i < count ? 1 : 0;
      ASSERT_EQ(runs[i].load(), expected) << "dispatch " << dispatch << ", item " << i;
      if (i < count) {
        ASSERT_EQ(stamp[i], dispatch) << "dispatch " << dispatch << ", item " << i;
      }
    }
  }
  EXPECT_FALSE(badWorker.load());
}

TEST(WorkerPool, EachWorkerOwnsItsAccumulator) {
  // The pattern of the products with the sensitivity matrix: every unit adds into the
  // accumulator of its worker without a lock; the caller sums the accumulators.
  WorkerPool pool(8);
  std::vector<double> accumulators(8, 0.0);
  constexpr int kItems = 1000;
  constexpr int kRounds = 50;
  for (int round = 0; round < kRounds; ++round) {
    pool.Run(Shape::Range, kItems, [&](int first, int last, int worker) {
      for (int i = first; i <= last; ++i) accumulators[worker] += i;
    });
  }
  double total = 0.0;
  for (double a : accumulators) total += a;
  EXPECT_EQ(total, kRounds * (kItems - 1) * kItems / 2.0);
}

TEST(WorkerPool, WaitingCallerProcessesMessages) {
  WorkerPool pool(4);
  const auto caller = std::this_thread::get_id();
  int waits = 0;
  bool onCaller = true;
  pool.Run(
      Shape::Items, 4,
      [](int, int, int) { std::this_thread::sleep_for(std::chrono::milliseconds(60)); },
      [&] {
        ++waits;
        onCaller = onCaller && std::this_thread::get_id() == caller;
      });
  EXPECT_GE(waits, 2);
  EXPECT_TRUE(onCaller);
}

TEST(WorkerPool, WorkersFlushDenormalsToZero) {
#if defined(__SSE__)
  WorkerPool pool(6);
  std::vector<char> flushes(6, 0);
  std::vector<char> seen(6, 0);
  pool.Run(Shape::Items, 12, [&](int, int, int worker) {
    flushes[worker] = (_mm_getcsr() & 0x8000) != 0;
    seen[worker] = 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  });
  for (int w = 0; w < 6; ++w) {
    if (seen[w]) {
      EXPECT_TRUE(flushes[w]) << "worker " << w;
    }
  }
#else
  GTEST_SKIP() << "no SIMD control register";
#endif
}

TEST(WorkerPool, BodyFailureReachesCallerAndPoolStaysUsable) {
  WorkerPool pool(4);
  std::atomic<int> ran{0};
  EXPECT_THROW(pool.Run(Shape::Items, 8,
                        [&](int item, int, int) {
                          ran++;
                          if (item == 5) throw std::runtime_error("item failed");
                        }),
               std::runtime_error);
  EXPECT_EQ(ran.load(), 8);  // the other items still ran

  std::atomic<int> second{0};
  pool.Run(Shape::Items, 8, [&](int, int, int) { second++; });
  EXPECT_EQ(second.load(), 8);
}

// The window's message processing runs inside the wait and may throw (the refusal of a
// nested Run below is one way). The units still running refer to the caller's stack, so
// the failure must wait for them: each unit writes into an array whose scope the
// exception leaves, which AddressSanitizer reports if a unit outlives it.
TEST(WorkerPool, FailuresReachTheCallerOnlyAfterEveryUnitHasFinished) {
  enum class Caught { Nothing, Callback, Body };
  struct Case {
    int threads;
    int items;           // up to 2 x threads one item per unit, else chunks
    bool callbackFails;  // the callback tries a nested Run, which is refused
    bool bodyFails;      // item 5 throws after it has written
    Caught caught;       // the first failure; with one thread nobody waits, so the
                         // callback is never called
  };
  const Case cases[] = {
      {8, 16, true, false, Caught::Callback},
      {8, 16, false, true, Caught::Body},
      {8, 16, true, true, Caught::Callback},  // called at once, before any item is through
      {8, 40, true, true, Caught::Callback},  // chunks of 5: item 5 opens the second
      {8, 20, false, true, Caught::Body},     // chunks of 3: item 5 ends the second
      {1, 16, true, false, Caught::Nothing},
      {1, 16, false, true, Caught::Body},  // one chunk: items 6 to 15 still run
  };
  constexpr int kMaxItems = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.threads << " threads, " << c.items << " items, callback fails "
                 << c.callbackFails << ", body fails " << c.bodyFails);
    WorkerPool pool(c.threads);
    std::atomic<int> finished{0};
    std::atomic<int> callbacks{0};
    Caught caught = Caught::Nothing;
    try {
      std::array<int, kMaxItems> written{};  // on the stack, left when the exception unwinds
      pool.Run(
          Shape::Items, c.items,
          [&](int item, int, int) {
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
            written[static_cast<std::size_t>(item)] = item + 1;
            finished++;
            if (c.bodyFails && item == 5) throw std::runtime_error("item failed");
          },
          [&] {
            callbacks++;
            if (c.callbackFails) pool.Run(Shape::Items, 1, [](int, int, int) {});
          });
      for (int i = 0; i < c.items; ++i) EXPECT_EQ(written[static_cast<std::size_t>(i)], i + 1);
    } catch (const std::logic_error&) {
      caught = Caught::Callback;
    } catch (const std::runtime_error&) {
      caught = Caught::Body;
    }
    EXPECT_EQ(caught, c.caught);
    EXPECT_EQ(finished.load(), c.items);  // all of them before the exception arrived
    if (c.threads == 1) {
      EXPECT_EQ(callbacks.load(), 0);
    } else if (c.callbackFails) {
      EXPECT_EQ(callbacks.load(), 1);  // not called again once it has thrown
    }

    // The pool is ready for the next task.
    std::atomic<int> next{0};
    pool.Run(Shape::Items, c.items, [&](int, int, int) { next++; });
    EXPECT_EQ(next.load(), c.items);
  }
}

TEST(WorkerPool, RunFromTheWaitCallbackIsRefused) {
  WorkerPool pool(2);
  bool refused = false;
  pool.Run(
      Shape::Items, 2,
      [](int, int, int) { std::this_thread::sleep_for(std::chrono::milliseconds(40)); },
      [&] {
        try {
          pool.Run(Shape::Items, 1, [](int, int, int) {});
        } catch (const std::logic_error&) {
          refused = true;
        }
      });
  EXPECT_TRUE(refused);
}

TEST(WorkerPool, ThreadCountIsClampedAndOneThreadHasNoWorkers) {
  EXPECT_EQ(WorkerPool(50).ThreadCount(), WorkerPool::MaxThreads);
  WorkerPool single(0);
  EXPECT_EQ(single.ThreadCount(), 1);
  EXPECT_EQ(single.WorkerCount(), 0);
  const int n = WorkerPool::DefaultThreadCount();
  EXPECT_GE(n, 1);
  EXPECT_LE(n, WorkerPool::MaxThreads);
}

}  // namespace
}  // namespace qv
