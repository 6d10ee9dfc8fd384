/*
 * Sets up the calculation object and its connections to the surrounding program: worker slots,
 * host, events, and the lookup from a parameter kind to its grid.
 */
#include "tdip/res_forward_invers_td.h"

#include "numeric/fvector.h"

namespace qv {

ResForwardInversTD::ResForwardInversTD(int threadCount) : pool_(threadCount) {
  SetFlushToZero();
  // Sized from the pool, not from the argument, because the pool clamps the count: a request for
  // 64 threads gives 20 slots.
  TDThreads.resize(pool_.ThreadCount());
  for (int i = 0; i < static_cast<int>(TDThreads.size()); ++i) TDThreads[i].ThreadIndex = i;
}

void ResForwardInversTD::SetHost(CalcHost* host) {
  host_ = host ? host : &defaultHost_;
}

void ResForwardInversTD::DoAfterCalcStep() {
  if (OnAfterCalcStep) OnAfterCalcStep(*this);
}

void ResForwardInversTD::DoAfterCalc() {
  if (OnAfterCalc) OnAfterCalc(*this);
}

void ResForwardInversTD::DoRefreshModel() {
  if (OnRefreshModel) OnRefreshModel(*this);
}

const char* ColeColeKindName(int kind) {
  switch (kind) {
    case KindResistivity:
      return "resistivity";
    case KindChargeability:
      return "chargeability";
    case KindTau:
      return "time constant";
    case KindExponent:
      return "exponent";
    default:
      return "parameter";
  }
}

ararofdoubleM& ResForwardInversTD::GridOfKind(int kind) {
  switch (kind) {
    case KindResistivity:
      return ResGrid;
    case KindChargeability:
      return ChargeGrid;
    case KindTau:
      return TauGrid;
    // Takes the exponent and also any number outside the four kinds, so callers must pass a valid
    // kind.
    default:
      return ExpGrid;
  }
}

const ararofdoubleM& ResForwardInversTD::GridOfKind(int kind) const {
  // The cast only shares the switch; the other overload picks a member and changes nothing.
  return const_cast<ResForwardInversTD*>(this)->GridOfKind(kind);
}

}  // namespace qv
