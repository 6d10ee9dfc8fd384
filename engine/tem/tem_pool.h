#pragma once

#include <functional>
#include <memory>

#include "engine/worker_pool.h"

// The workers that share the layer recursion of the TEM kernel: every frequency's 100
// wavenumbers go out in ThreadCount contiguous units of ceil(100 / ThreadCount). With
// one thread nothing is started and the calling thread computes them all. The pool is
// started by whoever owns the TEM calculation (the TDEM window) and stopped by
// destroying it, which joins every worker.
namespace qv::tem {

inline constexpr int kTEMMaxThreads = 10;

class TEMPool {
 public:
  // min(10, processors).
  static int DefaultThreadCount();

  // threadCount clamped to 1 .. 10.
  explicit TEMPool(int threadCount);

  int ThreadCount() const { return pool_.ThreadCount(); }

  // body(first, last) for the wavenumbers 0 .. count - 1 in units; returns when all are
  // done. Each unit must write only its own wavenumbers' slots.
  void ForEachWavenumber(int count, const std::function<void(int first, int last)>& body);

 private:
  WorkerPool pool_;
};

// Starts a pool of threadCount workers; stopping it is destroying it (TEMStopPool).
std::unique_ptr<TEMPool> TEMStartPool(int threadCount);
void TEMStopPool(std::unique_ptr<TEMPool>& pool);

}  // namespace qv::tem
