#pragma once

#include "state/main_state.h"

namespace qv::testing {

// A record of `receivers` readings with every value slot present (NoValue) and the
// given geometric factor and channel values per reading.
inline source RecordWithReceivers(int receivers, double geomFactor, int channelCount = 0) {
  source s;
  s.aIndex = 0;
  s.bIndex = 1;
  s.mIndex = arofintM(receivers, 2);
  s.nIndex = arofintM(receivers, 3);
  for (arofdoubleM* a : {&s.resObs, &s.resObsAlt, &s.appObs, &s.appObsAlt, &s.dvCalc, &s.dvCalcAlt,
                         &s.appCalc, &s.appCalcAlt})
    *a = arofdoubleM(receivers, NoValue);
  s.weight = arofdoubleM(receivers, 1.0);
  s.receivers = DynArray<grpar>(receivers);
  for (grpar& g : s.receivers) {
    g.geomFactor = geomFactor;
    g.activeRes = true;
    g.channels = arofdoubleM(channelCount, NoValue);
  }
  return s;
}

inline timelapsrec Channel(int kind, const std::string& name = {}) {
  timelapsrec c;
  c.Kind = kind;
  c.Name = name;
  return c;
}

}  // namespace qv::testing
