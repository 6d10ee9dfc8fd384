#include "engine/worker_pool.h"

#include <algorithm>
#include <stdexcept>

#include <sched.h>

#include "numeric/fvector.h"

namespace qv {

int WorkerPool::ProcessorCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return n;
  }
  const unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? static_cast<int>(n) : 1;
}

int WorkerPool::DefaultThreadCount() {
  return std::min(MaxThreads, ProcessorCount());
}

WorkerPool::Plan WorkerPool::PlanFor(int count, int threadCount) {
  Plan plan;
  if (count <= 0) return plan;
  threadCount = std::max(1, threadCount);
  if (count > 2 * threadCount) {
    plan.chunkSize = (count + threadCount - 1) / threadCount;
    plan.unitCount = threadCount;
  } else {
    plan.unitCount = count;
  }
  return plan;
}

WorkerPool::UnitItems WorkerPool::ItemsOfUnit(const Plan& plan, int unit, int count) {
  if (plan.chunkSize == 0) return {unit, unit};
  const int first = unit * plan.chunkSize;
  const int last = std::min((unit + 1) * plan.chunkSize - 1, count - 1);
  return {first, last};
}

WorkerPool::WorkerPool(int threadCount) : threadCount_(std::clamp(threadCount, 1, MaxThreads)) {
  if (threadCount_ < 2) return;
  threads_.reserve(static_cast<std::size_t>(threadCount_));
  for (int i = 0; i < threadCount_; ++i) threads_.emplace_back(&WorkerPool::WorkerLoop, this, i);
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void WorkerPool::RunUnit(const Task& task, int unit, int worker) {
  if (task.shape == UnitShape::Nothing) return;
  const UnitItems items = ItemsOfUnit(task.plan, unit, task.count);
  if (items.first > items.last) return;
  // A failing call is noted and the task goes on: the items of a chunk after a failing
  // one still run, as the other units do.
  auto call = [&](int first, int last) {
    try {
      (*task.body)(first, last, worker);
    } catch (...) {
      NoteFailure(std::current_exception());
    }
  };
  if (task.shape == UnitShape::Items) {
    for (int item = items.first; item <= items.last; ++item) call(item, item);
  } else {
    call(items.first, items.last);
  }
}

void WorkerPool::WorkerLoop(int worker) {
  SetFlushToZero();
  std::uint64_t seen = 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
    if (stop_) return;
    seen = generation_;
    const Task task = task_;
    ++activeWorkers_;
    lock.unlock();

    for (;;) {
      const int unit = takenUnits_.fetch_add(1, std::memory_order_relaxed) + 1;
      if (unit >= task.plan.unitCount) break;
      RunUnit(task, unit, worker);
      doneUnits_.fetch_add(1, std::memory_order_acq_rel);
    }

    lock.lock();
    --activeWorkers_;
    // The waiting thread wants to hear when the task is complete (the last worker to
    // finish a unit passes here after it) and when every worker has left the task.
    finished_.notify_all();
  }
}

void WorkerPool::NoteFailure(std::exception_ptr failure) {
  std::lock_guard lock(mutex_);
  if (!failure_) failure_ = std::move(failure);
}

void WorkerPool::RunInline(const Task& task) {
  takenUnits_.store(-1, std::memory_order_relaxed);
  doneUnits_.store(-1, std::memory_order_relaxed);
  for (int unit = 0; unit < task.plan.unitCount; ++unit) {
    takenUnits_.store(unit, std::memory_order_relaxed);
    RunUnit(task, unit, 0);
    doneUnits_.store(unit, std::memory_order_relaxed);
  }
}

void WorkerPool::WaitForCompletion(const Task& task, const WaitCallback& whileWaiting) {
  const int lastUnit = task.plan.unitCount - 1;
  auto complete = [&] { return doneUnits_.load(std::memory_order_acquire) >= lastUnit; };
  // The workers run bodies that may refer to the caller's stack, so nothing may leave
  // this loop before the task is complete: a throwing callback is only noted and not
  // called again.
  bool callbackFailed = false;
  std::unique_lock lock(mutex_);
  while (!complete()) {
    const auto now = std::chrono::steady_clock::now();
    if (whileWaiting && !callbackFailed && now - lastCallback_ >= waitInterval) {
      lastCallback_ = now;
      lock.unlock();
      try {
        whileWaiting();
      } catch (...) {
        callbackFailed = true;
        NoteFailure(std::current_exception());
      }
      lock.lock();
      continue;
    }
    finished_.wait_for(lock, waitInterval, complete);
  }
}

void WorkerPool::Run(UnitShape shape, int count, const UnitBody& body,
                     const WaitCallback& whileWaiting) {
  if (running_) throw std::logic_error("WorkerPool::Run called while a task is running");
  Task task;
  task.shape = shape;
  task.count = std::max(0, count);
  task.plan = PlanFor(task.count, threadCount_);
  task.body = &body;
  if (task.plan.unitCount == 0) {
    doneUnits_.store(-1, std::memory_order_release);
    return;
  }

  running_ = true;
  struct RunningGuard {
    bool& flag;
    ~RunningGuard() { flag = false; }
  } guard{running_};

  if (threads_.empty()) {
    {
      std::lock_guard lock(mutex_);
      failure_ = nullptr;
    }
    RunInline(task);
  } else {
    {
      std::unique_lock lock(mutex_);
      // A worker that woke late for the previous task may still be about to take a unit
      // of it; the counters are reset only when every worker has left that task.
      finished_.wait(lock, [&] { return activeWorkers_ == 0; });
      task_ = task;
      failure_ = nullptr;
      takenUnits_.store(-1, std::memory_order_relaxed);
      doneUnits_.store(-1, std::memory_order_relaxed);
      ++generation_;
    }
    wake_.notify_all();

    WaitForCompletion(task, whileWaiting);
  }

  std::exception_ptr failure;
  {
    std::lock_guard lock(mutex_);
    failure = failure_;
    failure_ = nullptr;
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace qv
