#include "engine/res_forward_invers.h"

#include "engine/refraction_solver.h"
#include "numeric/fvector.h"

namespace qv {

ResForwardInvers::ResForwardInvers(int threadCount) : host_(&NullCalcHost()), pool_(threadCount) {
  SetFlushToZero();
  workerSlots.resize(static_cast<std::size_t>(pool_.ThreadCount()));
  for (std::size_t i = 0; i < workerSlots.size(); ++i)
    workerSlots[i].workerIndex = static_cast<std::int32_t>(i);
  // The seismic partner works on the shots of jointRows, which the window fills.
  jointTerms.Put(std::make_unique<RefractionTerm>(jointRows));
  // The MT term computes on the window's MT objects, which the window hands over.
  jointTerms.Put(std::make_unique<MTTerm>(jointRows, nullptr, nullptr));
}

ResForwardInvers::~ResForwardInvers() = default;

void ResForwardInvers::SetHost(CalcHost* host) {
  host_ = host ? host : &NullCalcHost();
}

bool ResForwardInvers::StopRequested() {
  if (!stopRequest.load() && host_->StopRequested()) stopRequest.store(true);
  return stopRequest.load();
}

void ResForwardInvers::RunParallel(int kind, int count, const WorkerPool::UnitBody& body) {
  pool_.Run(ShapeOfTaskKind(kind), count, body, [this] { host_->ProcessMessages(); });
}

void ResForwardInvers::FireAfterCalcStep() {
  if (OnAfterCalcStep) OnAfterCalcStep(*this);
  host_->ProcessMessages();
}

void ResForwardInvers::FireAfterCalc() {
  if (OnAfterCalc) OnAfterCalc(*this);
}

void ResForwardInvers::FireRefreshModel() {
  if (OnRefreshModel) OnRefreshModel(*this);
}

}  // namespace qv
