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

// Piecewise-linear y at x, held at the end values; 0 for no pairs.
inline double InterpolateComplexPairs(const arofcomplexM& pairs, double x) {
  return InterpolatePairs(ComplexPairsToCurve(pairs), x);
}

}  // namespace qv
