#pragma once

#include <functional>

#include "engines64/engine_state.h"
#include "engines64/solve_state.h"

// The length of the model step: after the system solution the steps 0.7 and 1.3 of the
// solved step are tried around the full step (a better one is kept at once), else the
// parabola through the three smoothed log-misfits gives the step; NLPCG doubles its step
// along the search direction until the misfit grows and fits an Akima spline.
namespace qv::engine64 {

// The misfit of the model at a step length (the model is left at that step).
using StepTrial = std::function<double(double step)>;

// a and b bound the steps of the curve (the driver passes 0.5 and 1.25); StepBaseRMS is
// the misfit of step 1. Returns the misfit of the model left in place and writes the
// step of the curve to chosen when the curve is used; 1 after a stop request.
double SearchStepLength(EngineState& st, SolveState& ss, double a, double b, double& chosen,
                        const StepTrial& trial);

// The same search over any trial, for both engines: baseMisfit is the misfit of step 1,
// and `stopped` is asked after every trial (a stop returns 1).
double SearchStepLengthWith(double baseMisfit, double a, double b, double& chosen,
                            const StepTrial& trial, const std::function<bool()>& stopped);

// The step of the smallest value of the parabola through (0.7, l0), (1, l1), (1.3, l2)
// over a + k (b - a) 0.04, k = 0 .. 25 (the first of equal values).
double ParabolaMinimum(const double l[3], double a, double b);

// Doubles the step from 2e-7 (or from a fiftieth of the previous LineSearchStep) while
// it is at most 1 and the misfit stays within 1.2 of the best; with six trials or more
// the minimum of an Akima spline through (ln step, ln misfit) in steps of 0.02. Ends
// with the trial of the chosen step and keeps it in LineSearchStep.
double LineSearchNLPCG(EngineState& st, SolveState& ss, const StepTrial& along);

// ModelStep := the NLPCG direction, then the model at `step` along it.
double TrialStepAlong(EngineState& st, SolveState& ss, double step);

}  // namespace qv::engine64
