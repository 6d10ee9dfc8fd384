#include "engine/calc_host.h"

namespace qv {

arofboolM CalcHost::GetArrayofHidden(int datumCount) {
  return arofboolM(datumCount > 0 ? datumCount : 0, true);
}

CalcHost& NullCalcHost() {
  static CalcHost host;
  return host;
}

}  // namespace qv
