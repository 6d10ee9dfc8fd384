#pragma once

#include "engines64/engine_state.h"
#include "engines64/solve_state.h"

// The model step of an iteration from the sensitivities and the residual: the scaling
// and weighting of the sensitivity rows and the data gradient (once per iteration), then
// per smoothing factor the regularised solve, the damping of steps that leave their
// limits, the rejection of runaway steps and the model update.
namespace qv::engine64 {

// Rejected steps get this misfit; their mean |step| exceeded kRunawayStep.
inline constexpr double kRejectedMisfit = 1e19;
inline constexpr double kRunawayStep = 20.0;

// The calculated data of the solve start (taken with IterationStartGrid), and back into
// the sources: a solve that ends without a forward run of its own (stopped or rejected)
// leaves the model of the solve start with its own data.
void KeepSolveStartData(const EngineState& st, SolveState& ss);
void RestoreSolveStartData(EngineState& st, const SolveState& ss);

// "[[status]Construct system"; ParamWeights (first iteration; 1 where not computed),
// the rows scaled by ParamWeights and (unless JacobianUpdated) weighted by the data
// weights, DataGradient and (first iteration) NormalDiagonal.
void ConstructSystem(EngineState& st, SolveState& ss);

// Mode 0: solves for the smoothing factor e^x (OptimizeSmoothing) or SmoothingFactor,
// at most four times with LimitsScaling while steps leave their limits. Returns the
// misfit of the updated model, kRejectedMisfit for a runaway step, 1 after a stop request
// (the grid and the data of the solve start stay in both cases).
double SolveSystem(EngineState& st, SolveState& ss, double x, bool first);
// The same contract for SolverMode 1, 2 and 3.
double SolveSystemIterative(EngineState& st, SolveState& ss, double x, bool first);

// True when some parameter's step leaves its limits, after shrinking ColumnScale of those
// parameters by (2 r + 1) / 3, r the part of the step inside the limit.
bool DampUpdateAtBounds(EngineState& st, SolveState& ss);

}  // namespace qv::engine64
