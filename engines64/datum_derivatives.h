#pragma once

#include <vector>

#include "engines64/engine_state.h"
#include "engines64/field_system.h"

// What the sensitivity matrix and the matrix-free products share: the flat data order,
// the derivatives of the data and parameter transforms, and the mesh cells of every
// parameter.
namespace qv::engine64 {

inline constexpr double kTwoOverPi = 0.6366197723675814;
inline constexpr double kFourOverPi = 1.2732395447351628;
// The constant of the signed logarithm's derivative (not the full ln 10).
inline constexpr double kSignedLogSlope = 2.302585;

// G(v, s) = 1 / ((|v| + s) 2.302585): the derivative of SignedLog(v, s).
inline double SignedLogDerivative(double v, double s) {
  return 1.0 / ((std::abs(v) + s) * kSignedLogSlope);
}

// Per source its first datum in the flat order (sources in order, receivers in order),
// and the total after the last source.
std::vector<int> DatumOffsets(const EngineState& st);

// The calculated potential of receiver j with its sign. Without KeepSign CalcPotential
// holds the magnitude; the sign the derivative of ln |U| needs comes from the wavenumber
// sums of the forward solution (PotentialSum - BFactor PotentialSumB) when they are kept.
double SignedPotential(const EngineState& st, const Source& s, int j);

// a / b, 0 when b is 0 or the quotient is not finite: a zero potential or model value
// gives a zero derivative instead of an infinite one.
double GuardedQuotient(double a, double b);

// ParamElements: per parameter its mesh cells, by CellParam at each cell's model cell.
void BuildParamElements(EngineState& st, const FieldSystem& fs);

}  // namespace qv::engine64
