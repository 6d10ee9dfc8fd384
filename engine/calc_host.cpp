/*
 * Supplies one stateless, windowless host shared by all callers.
 */
#include "engine/calc_host.h"

namespace qv {

arofboolM HeadlessCalcHost::GetArrayofHidden(int datumCount) {
  // A negative count gives an empty array.
  return arofboolM(datumCount > 0 ? datumCount : 0, true);
}

CalcHost& NullCalcHost() {
  static HeadlessCalcHost host;
  return host;
}

}  // namespace qv
