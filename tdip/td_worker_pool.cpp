/*
 * Spreads the heavy loops of the time-domain object over a worker pool and holds the row products
 * of its solver. For the products, PreparePartialVectors clears one vector per thread, the
 * accumulate task adds weighted rows into them, SumPartialVectors gathers them in vector 0, and
 * the dot task multiplies each row with that sum. The steps must run in this order.
 */
#include <cassert>

#include "tdip/res_forward_invers_td.h"

// The parallel steps of the time-domain object on engine's WorkerPool: the pool cuts a
// dispatch into units (single items up to twice the thread count, else one chunk per
// thread), hands them out by atomic increment and releases the next dispatch only when
// every worker has left the last, so each item runs exactly once.
namespace qv {

namespace {

// A new task kind needs an entry here as well as in ProcessItems; otherwise its shape is Nothing.
WorkerPool::UnitShape ShapeOfTDTask(int kind) {
  switch (kind) {
    case TDTaskSolveSources:
    case TDTaskRowAccumulate:
    case TDTaskRowDot:
      return WorkerPool::UnitShape::Range;
    case TDTaskElectrodeFields:
    case TDTaskSensitivities:
      return WorkerPool::UnitShape::Items;
    default:
      return WorkerPool::UnitShape::Nothing;
  }
}

}  // namespace

void ResForwardInversTD::RunParallelTD(int kind, int n, int wavenumberIndex) {
  // The slots are filled before the dispatch because the workers take their task from them.
  for (TDWorkerSlot& slot : TDThreads) {
    slot.TaskKind = kind;
    slot.WavenumberIndex = wavenumberIndex;
  }
  if (kind == TDTaskRowAccumulate || kind == TDTaskRowDot) {
    assert(n <= TDRowVectors.Length() && TDProductVector && n <= TDProductVector->Capacity());
    // The dot task reads just the sum in vector 0, while accumulation needs a vector for each
    // thread.
    assert(TDPartialVectors.Length() >= (kind == TDTaskRowDot ? 1 : TDThreadCount()));
  }
  pool_.Run(
      ShapeOfTDTask(kind), n,
      [this](int first, int last, int worker) {
        TDWorkerSlot& slot = TDThreads[worker];
        ProcessItems(slot.TaskKind, first, last, slot);
      },
      [this] { host_->ProcessMessages(); });
}

void ResForwardInversTD::ProcessItems(int kind, int first, int last, TDWorkerSlot& slot) {
  // Both ends are inclusive: 4 .. 7 is four items.
  if (last < first) return;
  switch (kind) {
    case TDTaskSolveSources:
      for (int p = first; p <= last; ++p) SolveSourceItem(p, slot);
      break;
    case TDTaskRowAccumulate:
      AccumulateRows(first, last, slot);
      break;
    case TDTaskRowDot:
      DotRows(first, last);
      break;
    case TDTaskElectrodeFields:
      for (int e = first; e <= last; ++e) ElectrodeFieldItem(e);
      break;
    case TDTaskSensitivities:
      for (int g = first; g <= last; ++g) GroupSensitivityItem(g, slot.WavenumberIndex);
      break;
    default:
      break;
  }
}

void ResForwardInversTD::AccumulateRows(int first, int last, const TDWorkerSlot& slot) {
  // Each worker adds into its own vector, so no lock is needed.
  TSSEVector& partial = *TDPartialVectors[slot.ThreadIndex];
  const TSSEVector& product = *TDProductVector;
  for (int p = first; p <= last; ++p) {
    double c = product.GetValue(p);
    if (TDLimitBased) c *= TDRowWeights[p];
    partial.AddScaled(*TDRowVectors[p], static_cast<float>(c));
  }
}

void ResForwardInversTD::DotRows(int first, int last) {
  const TSSEVector& sum = *TDPartialVectors[0];
  TSSEVector& product = *TDProductVector;
  for (int p = first; p <= last; ++p) {
    double d = TDRowVectors[p]->Dot(sum);
    if (TDLimitBased) d *= TDRowWeights[p];
    // Workers share the sum read-only and write separate elements p.
    product.SetValue(p, static_cast<float>(d));
  }
}

void ResForwardInversTD::PreparePartialVectors(int length) {
  TDPartialVectors.SetLength(TDThreadCount());
  for (TSSEVectorRef& v : TDPartialVectors) {
    if (!v || v->Length() != length) v = std::make_shared<TSSEVector>(length);
    // Reused vectors still hold the previous sums, and AccumulateRows only adds.
    if (length > 0) v->Clear();
  }
}

void ResForwardInversTD::SumPartialVectors() {
  if (TDPartialVectors.IsEmpty()) return;
  TSSEVector& sum = *TDPartialVectors[0];
  // Adds into vector 0 in place, so a second call without new preparation would count the others
  // twice.
  for (int i = 1; i < TDPartialVectors.Length(); ++i) sum.Add(*TDPartialVectors[i]);
}

}  // namespace qv
