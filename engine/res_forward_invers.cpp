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
  // The IP partner shares the mesh: its forward and its Jacobian pass run here on the
  // swapped working sets.
  IPTerm::Calculation ip;
  ip.forward = [this] {
    SwapParameterSets();
    ipMode = 1;
    const bool ok = CalcForward(false);
    ipMode = 0;
    SwapParameterSets();
    return ok;
  };
  ip.jacobian = [this](int row0, int col0) { return CalcJacobianAt(true, row0, col0); };
  ip.toModel = [this](double x) { return IPToModel(x); };
  ip.fromModel = [this](double y) { return ModelToIP(y); };
  jointTerms.Put(std::make_unique<IPTerm>(data, modelRes, ipPseudoLogCoefficient, std::move(ip)));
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
