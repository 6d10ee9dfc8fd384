/*
 * Hands the wavenumber range to a WorkerPool in contiguous units and returns once they are done.
 * The worker index is dropped on the way, so a body can tell its unit only by first and last.
 */
#include "engine/tem/tem_pool.h"

#include <algorithm>

namespace qv::tem {

int TEMPool::DefaultThreadCount() {
  return std::min(kTEMMaxThreads, WorkerPool::ProcessorCount());
}

TEMPool::TEMPool(int threadCount) : pool_(std::clamp(threadCount, 1, kTEMMaxThreads)) {}

void TEMPool::ForEachWavenumber(int count, const std::function<void(int first, int last)>& body) {
  pool_.Run(WorkerPool::UnitShape::Range, count,
            [&](int first, int last, int /*worker*/) { body(first, last); });
}

std::unique_ptr<TEMPool> TEMStartPool(int threadCount) {
  return std::make_unique<TEMPool>(threadCount);
}

void TEMStopPool(std::unique_ptr<TEMPool>& pool) {
  pool.reset();  // the destructor wakes and joins every worker
}

}  // namespace qv::tem
