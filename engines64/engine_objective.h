#pragma once

#include "engines64/engine_state.h"

// The objective of the resistivity engine's inversion and the gradient of its model term.
namespace qv::engine64 {

// (eps / (d^2 + eps))^0.66: the focusing factor of a coupling whose two parameters
// differ by d.
double FocusingFactor(double d, double eps);

// Mean squared weighted misfit of the transformed data, plus with `smooth` the model
// term SmoothingFactor * sum r_k^2 / ModelParamCount of the flatness rows applied to
// ModelVector - ReferenceVector (focusing factors with InversionStyle 4 and
// SmoothnessNorm 0).
double CalcObjective(const EngineState& st, bool smooth);

// The misfit the main program shows of the data (its RelativeRMS, "misfit 3.2 %"): the
// mean, in percent, of |observed - calculated| / max(|observed|, |calculated|) of the
// apparent values (resistivities or chargeabilities) times the receiver's weight, over
// the data that take part (the receiver active, its observed value there, its flag of
// item 75 set); NoValue without such data. The objective is a mean square of transformed
// data and carries the model term: it is no misfit a user can read.
double RelativeDataMisfit(const EngineState& st);

// RoughModel := the regularisation operator applied to ModelVector - ReferenceVector
// (with the smallness weight 0.01 on the diagonal when SmoothnessNorm is 0).
void ModelTermGradient(EngineState& st);

}  // namespace qv::engine64
