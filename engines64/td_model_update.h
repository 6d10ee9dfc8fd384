#pragma once

#include <functional>

#include "engines64/td_state.h"

// One model update of the time-domain inversion: parameter limits, the weighted
// residual and gradient, the regulariser, the regularised normal equations for one
// smoothing factor (with the limit scaling of offending unknowns), the trial model and
// its objective, the scan over smoothing factors and the step-length search.
namespace qv::engine64::td {

// ParamLimits from KindLimits (chargeability in percent; negative limits relative to the
// start value in percent).
void SetParamLimitsTD(StateTD& st);

// The misfit of the fitted data in percent, as the program measures its own run: the
// mean over the data rows with a weight of |observed - calculated| relative to the larger
// of the two, halved where they differ in sign; kNoValue without such rows.
double FitMisfitTD(const StateTD& st);

// Residual := (T(observed) - T(calculated)) times the data weight, per data row.
void FormResidualTD(StateTD& st);
// Sensitivity rows times the data weights, then Gradient := rows · Residual.
void WeightRowsAndGradientTD(StateTD& st);

// y := Reg(x), the regulariser without the smoothing factor.
void RegulariserTD(const StateTD& st, const arofsingleM& x, arofsingleM& y);
// RoughModel := SmoothingFactor Reg(ModelVector - ReferenceVector).
void ModelGradientTD(StateTD& st);
// y := N x = J^T J x + lambda Reg(x) (+ ConstraintWeight C^T C x), scaled by ColumnScale
// with LimitsScaling.
void NormalOperatorApplyTD(const StateTD& st, double lambda, const arofsingleM& x, arofsingleM& y);

// ModelVector := the transformed grid values of every cell (kind blocks).
arofsingleM TransformedGridsTD(const StateTD& st);
// Every inverted kind's block filled with the median of its values.
arofsingleM BlockMediansTD(const StateTD& st, const arofsingleM& m);

// The objective of the current forward solution: the mean squared weighted residual,
// with the model term when asked, plus the constraint term with UseConstraints.
double ObjectiveTD(StateTD& st, bool withModelTerm);

// The trial model SavedGrids + a ModelStep (clipped to the limits) in the grids, its
// forward solution and objective; 1 after a stop request.
double TrialMisfitTD(StateTD& st, double a);
// The update for the smoothing factor exp(lnLambda) into ModelStep and its trial
// model's objective; 1e19 for an update of mean modulus above 100, 1 after a stop.
// Throws std::runtime_error when the update or the objective is not finite.
double SolveFixedSmoothingTD(StateTD& st, double lnLambda);
// The scan itself over any solve (the log factor to its misfit), for the rules of the
// iteration st.IterationNumber; returns the index of the chosen point and its points
// done in `done`, -1 after a stop request.
int ScanSmoothingTD(StateTD& st, const DynArray<double>& points,
                    const std::function<double(double)>& solve, int& done);
// The scan of c + 1 log-spaced factors from hi down to lo; the chosen factor's log in
// chosenLn and its model left in the grids. 1 after a stop request.
double OptimizeSmoothingTD(StateTD& st, double lnLo, double lnHi, int c, double& chosenLn);
// The step-length search between low and high around the last solve's misfit.
double SearchStepLengthTD(StateTD& st, double baseMisfit, double low, double high);

}  // namespace qv::engine64::td
