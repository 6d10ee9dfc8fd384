#pragma once

#include <functional>

#include "engines64/engine_state.h"
#include "engines64/solve_state.h"

// The choice of the smoothing factor in an iteration: n factors evenly spaced in the
// logarithm between two bounds are tried from the largest down, each solved, applied and
// forwarded; from the second iteration on the search ends once the misfit grows. The
// step of the lowest misfit (the larger factor of equal ones) is installed and applied.
namespace qv::engine64 {

// The misfit of a system solution for the trial value x (ln of the smoothing factor).
using TrialSolve = std::function<double(double x, bool first)>;
// The misfit of the model updated with the installed ModelStep.
using ApplyStep = std::function<double()>;

// a, b: bounds of ln lambda; n trials (at least 2). Returns the misfit of the model
// finally installed and writes ln lambda of the chosen trial to chosen; 1 after a stop
// request (ModelStep then holds the last trial's step).
double OptimizeSmoothingFactor(EngineState& st, SolveState& ss, double a, double b,
                               double& chosen, int n, const TrialSolve& solve,
                               const ApplyStep& apply);

}  // namespace qv::engine64
