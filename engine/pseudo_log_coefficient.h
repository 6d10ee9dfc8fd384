#pragma once

#include "numeric/arrays.h"

// The main window's host answers CalcHost::PseudoLogCoefficient with it.
namespace qv {

// The automatic coefficient of the pseudo-logarithmic scale s(v) = sign(v) log10(|v| / a
// + 1) of a signed data set: the width a of its linear zone. Starting at a fifth of the
// smallest nonzero magnitude, a doubles until the spread of the data on the scale (the
// sum of |s(vi) - s(vj)| over the pairs of nonzero values of one sign) has fallen below
// 0.8 of its spread at the start, or until a exceeds the largest magnitude.
//
// Only the first kMaxCoefficientValues values take part; zeros, NoValue and values that
// are not finite are left out. Without a nonzero value the coefficient is 1.
inline constexpr int kMaxCoefficientValues = 2000;
double PseudoLogCoefficient(const arofdoubleM& values);

}  // namespace qv
