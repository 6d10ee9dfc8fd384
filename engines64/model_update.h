#pragma once

#include "engines64/engine_state.h"
#include "engines64/solve_state.h"

// Between the solvers and the data: a step turned into a model inside the limits and
// judged by a forward solution; the transform of every datum for the misfit; the
// weighted residual; the robust (L1-type) lowering of data weights. The engine has no
// static-shift parameters, so no datum carries a shift.
namespace qv::engine64 {

// The model IterationStartGrid + step x ModelStep x ParamWeights, clamped to ParamMin,
// ParamMax and the cell's own limits, forwarded; returns the objective (with the model
// term when InversionStyle is not 0 and SmoothnessOn), 1 after a stop request (nothing
// changes then).
double ApplyModelUpdate(EngineState& st, SolveState& ss, double step, double lambda);

// DataTransformKind and DataScale of every datum from the signs of its observed and
// calculated potentials; the signed-log scale is 10 x the smallest non-zero observed
// magnitude (1e-6 at least; 1e-6 with AutoResistivityScale).
void PrepareDataScales(EngineState& st);

// Residual, ResidualSingle and Response from the observed and calculated data with
// CurrentWeights (created here in the first iteration).
void BuildResidual(EngineState& st, SolveState& ss);

// Lowers CurrentWeights of data with large residuals: w = sqrt(w_i) / a_i x S1 / S2, taken
// only when smaller; nothing when JacobianUpdated.
void UpdateRobustWeights(EngineState& st);

}  // namespace qv::engine64
