#pragma once

#include "numeric/arrays.h"
#include "numeric/interpolation.h"

// The window hands curves over as (x, y) pairs in complex numbers (x in re); the
// interpolators take XYPair curves.
namespace qv {

inline arofXYPairM ComplexPairsToCurve(const arofcomplexM& pairs) {
  arofXYPairM xy(pairs.Length());
  for (int i = 0; i < pairs.Length(); ++i) xy[i] = {pairs[i].re, pairs[i].im};
  return xy;
}


}  // namespace qv
