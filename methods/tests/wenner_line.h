#pragma once

#include "state/main_state.h"

// A survey line for the tests of the 1D soundings.
namespace qv::testing {

// A line of electrodes 1 m apart with Wenner readings a = 1 .. 4 over a homogeneous
// earth, all of apparent resistivity rho.
inline MainState WennerLine(int electrodes, double rho) {
  MainState st;
  for (int i = 0; i < electrodes; ++i) {
    elecrec e;
    e.x = i;
    st.data.Electrodes.Append(e);
  }
  for (int a = 1; a <= 4; ++a)
    for (int i = 0; i + 3 * a < electrodes; ++i) {
      source s;
      s.aIndex = i;
      s.bIndex = i + 3 * a;
      s.mIndex = {i + a};
      s.nIndex = {i + 2 * a};
      s.mY = {0.0};
      s.nY = {0.0};
      s.appObs = {rho};
      s.weight = {1.0};
      grpar r;
      r.activeRes = true;
      r.pseudoX = i + 1.5 * a;
      s.receivers = {r};
      st.data.Sources.Append(s);
    }
  return st;
}

}  // namespace qv::testing
