#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A fixed pool of worker threads for the long loops of the calculation engine.
//
// The main thread hands out a task of `count` items and waits while the workers take
// units of it by atomic increment of a shared counter:
//  * up to 2 x threadCount items: one item per unit, so uneven items stay balanced;
//  * more items: threadCount units of ceil(count / threadCount) items, which cuts the
//    cost of the counter; the last units may be empty and still count as done.
// Items write only their own slots of shared arrays (or their worker's private
// accumulator, selected by the worker index), so no lock is taken around the work.
//
// Workers sleep on one wake-up condition between tasks. Each task has a generation
// number, and a new task is not set up before every worker has left the previous one,
// so a late worker can never take a unit of the next task with the parameters of the
// last: every item of every task runs exactly once.
//
// With a thread count of 1 there are no workers: tasks run on the calling thread, unit
// by unit in order, and the wait callback is not called (nobody waits). Threads run at
// normal priority without processor binding, each with flush-to-zero set
// (SetFlushToZero). The destructor stops, wakes and joins them.
namespace qv {

class WorkerPool {
 public:
  static constexpr int MaxThreads = 20;

  // How a unit reaches the task body.
  enum class UnitShape {
    Items,    // the body is called once per item of the unit: body(item, item, worker)
    Range,    // once per non-empty unit with its range: body(first, last, worker)
    Nothing,  // the body is not called; the units only count as done
  };

  // The work of one call: items first..last (inclusive), on the worker with the given
  // index (0 .. ThreadCount() - 1; 0 on the calling thread without workers).
  using UnitBody = std::function<void(int first, int last, int worker)>;
  // Called on the waiting thread while the workers run (processing window messages).
  using WaitCallback = std::function<void()>;

  // Processors this process may run on (at least 1).
  static int ProcessorCount();
  // min(MaxThreads, ProcessorCount()).
  static int DefaultThreadCount();

  // How a task of count items is cut for threadCount threads.
  struct Plan {
    int chunkSize = 0;  // items per unit; 0 = one item per unit
    int unitCount = 0;
  };
  static Plan PlanFor(int count, int threadCount);
  // Items of a unit: first..last, empty (first > last) for the trailing units of a
  // chunked task.
  struct UnitItems {
    int first = 0;
    int last = -1;
  };
  static UnitItems ItemsOfUnit(const Plan& plan, int unit, int count);

  // threadCount is clamped to 1 .. MaxThreads; workers are started only when it is
  // above 1.
  explicit WorkerPool(int threadCount);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  int ThreadCount() const { return threadCount_; }
  int WorkerCount() const { return static_cast<int>(threads_.size()); }

  // Runs items 0 .. count - 1 and returns when all units are done. The calling thread
  // only waits; every waitInterval it calls whileWaiting (also across consecutive
  // short tasks, so that a run of many small tasks keeps the window responsive).
  // count <= 0 returns at once.
  // Failures never cut a task short, with workers or without: an exception thrown by a
  // body call or by whileWaiting is held until every other call has run and every unit
  // has finished (the bodies may refer to the caller's stack), and then the first one
  // is rethrown here. After whileWaiting has thrown it is not called again during that
  // task. Calling Run from whileWaiting (or from a body) is a caller error and throws
  // std::logic_error.
  void Run(UnitShape shape, int count, const UnitBody& body, const WaitCallback& whileWaiting = {});

  // Units of the last task counted as done (empty units included).
  int CompletedUnits() const { return doneUnits_.load(std::memory_order_acquire) + 1; }

  static constexpr std::chrono::milliseconds waitInterval{10};

 private:
  struct Task {
    UnitShape shape = UnitShape::Nothing;
    int count = 0;
    Plan plan;
    const UnitBody* body = nullptr;
  };

  void WorkerLoop(int worker);
  void RunUnit(const Task& task, int unit, int worker);
  void RunInline(const Task& task);
  void WaitForCompletion(const Task& task, const WaitCallback& whileWaiting);
  void NoteFailure(std::exception_ptr failure);

  int threadCount_ = 1;
  std::vector<std::thread> threads_;

  std::mutex mutex_;
  std::condition_variable wake_;      // the one wake-up event of the workers
  std::condition_variable finished_;  // a worker left a task
  std::uint64_t generation_ = 0;      // number of the current task
  bool stop_ = false;
  int activeWorkers_ = 0;  // workers inside a task's unit loop
  Task task_;
  std::exception_ptr failure_;  // the first failure of the current task

  // Last unit number handed out and finished units minus one; -1 at the start of a
  // task, changed by the workers only by atomic increment.
  std::atomic<int> takenUnits_{-1};
  std::atomic<int> doneUnits_{-1};

  bool running_ = false;  // a Run is in progress (calling thread only)
  std::chrono::steady_clock::time_point lastCallback_{};
};

}  // namespace qv
