/*
 * Sets up the linear system of an iteration and turns its solution into a new model.
 * ConstructSystem scales the sensitivity rows in place and forms the data gradient, so it must run
 * once per matrix and before SolveSystem. Each solve, whether it uses the matrix or the iterative
 * solvers, starts from the same saved model and grid, which lets several smoothing factors be
 * tried in turn. FinishSolve then either applies the step or puts the calculated data back.
 * KeepSolveStartData has to have stored that data beforehand.
 */
#include "engines64/system_solution.h"

#include <algorithm>
#include <cmath>

#include "engines64/engine_host.h"
#include "engines64/engine_parameters.h"
#include "engines64/engine_solvers.h"
#include "engines64/model_update.h"
#include "engines64/single_vectors.h"
#include "engines64/step_search.h"
#include "engines64/vector_kernels.h"

namespace qv::engine64 {
namespace {

// The start of every solve: the model, smoothing factor and grid of the solve start.
double StartSolve(EngineState& st, SolveState& ss, double x) {
  st.ModelVector = CopySingles(ss.SolveStartModel);
  // While the smoothing factor is being optimised x is its logarithm, so x = 0 means a factor of
  // 1; otherwise x is ignored.
  const double lambda = st.OptimizeSmoothing ? std::exp(x) : st.SmoothingFactor;
  ss.TrialSmoothingFactor = lambda;
  ss.LastLambda = lambda;
  CopyGridValues(st.IterationStartGrid, st.ParamGrid);
  return lambda;
}

// The end of a solve: the runaway test, the stop request and the model update. Without
// an update the grid stays at the solve start, and so must the calculated data (a
// trial before this one left its own).
double FinishSolve(EngineState& st, SolveState& ss, double lambda) {
  // A step this large on average is rejected before it touches the model. StartSolve has already
  // reset the grid, so only the calculated data needs restoring.
  if (MeanAbsSingles(st.ModelStep) > kRunawayStep) {
    RestoreSolveStartData(st, ss);
    return kRejectedMisfit;
  }
  // Only a step that passed the test is kept; the next SolveSystem takes it as its initial
  // ModelStep.
  ss.SolveStartStep = CopySingles(st.ModelStep);
  st.StopFlag = StopRequested(st);
  if (st.StopFlag) {
    RestoreSolveStartData(st, ss);
    return 1.0;
  }
  const double result = ApplyModelUpdate(st, ss, 1.0, lambda);
  if (!st.OptimizeSmoothing) ss.LambdaLog = lambda;
  return result;
}

// Outside IPMode 1 the value must be positive, as its plain logarithm is taken.
double Transformed(const EngineState& st, double v) {
  return st.IPMode == 1 ? SignedLog(v, st.IPScale) : std::log(v);
}

}  // namespace

void KeepSolveStartData(const EngineState& st, SolveState& ss) {
  const int n = st.SourceList.Length();
  ss.SolveStartPotential = ararofdoubleM(n);
  ss.SolveStartApparent = ararofdoubleM(n);
  for (int i = 0; i < n; ++i) {
    // Clones keep these values independent of later forward runs that write into the source
    // arrays.
    ss.SolveStartPotential[i] = st.SourceList[i].CalcPotential.Clone();
    ss.SolveStartApparent[i] = st.SourceList[i].CalcApparent.Clone();
  }
}

void RestoreSolveStartData(EngineState& st, const SolveState& ss) {
  auto restore = [](const arofdoubleM& from, arofdoubleM& to) {
    // An array whose length no longer matches is left alone, and before anything has been kept the
    // loop below does nothing.
    if (from.Length() == to.Length()) std::copy(from.begin(), from.end(), to.begin());
  };
  for (int i = 0; i < st.SourceList.Length() && i < ss.SolveStartPotential.Length() &&
                  i < ss.SolveStartApparent.Length();
       ++i) {
    restore(ss.SolveStartPotential[i], st.SourceList[i].CalcPotential);
    restore(ss.SolveStartApparent[i], st.SourceList[i].CalcApparent);
  }
}

void ConstructSystem(EngineState& st, SolveState& ss) {
  if (ss.Out) PrintStatus(*ss.Out, "Construct system");
  const int P = st.ParamCount;
  const int N = st.DataCount;
  // A changed parameter count counts as a first iteration, since the arrays sized by it and the
  // scaling derived from it no longer fit.
  const bool first = st.IterationNumber <= 1 || ss.DataGradient.Length() != P;
  if (first) {
    ss.DataGradient = arofsingleM(P);
    ss.WeightsSingle = arofsingleM(N);
    st.NormalDiagonal = arofsingleM(P);
  }
  for (int i = 0; i < N && i < st.CurrentWeights.Length(); ++i)
    ss.WeightsSingle[i] = static_cast<float>(st.CurrentWeights[i]);
  const int rows = std::min(P, st.SensitivityMatrix.Length());
  // The norms are taken before the rows are scaled or weighted below, and the resulting weights
  // stay in use for later iterations. Level 3 has the power 0.5, so a row of norm 4 gets the
  // weight 1 / sqrt(4) = 0.5. A row of norm zero gets 1, which avoids a division by zero.
  if (st.ResolutionLevel >= 0 && first) {
    static constexpr double kPower[5] = {0.0, 0.25, 1.0 / 3.0, 0.5, 1.0};
    const double power = kPower[std::clamp(st.ResolutionLevel, 0, 4)];
    st.ParamWeights = arofsingleM(P);
    for (int j = 0; j < P; ++j) {
      const double g = j < rows ? std::sqrt(double(SumSquaresSingles(st.SensitivityMatrix[j]))) : 0.0;
      st.ParamWeights[j] = power == 0.0 || g == 0.0 ? 1.0f : static_cast<float>(1.0 / std::pow(g, power));
    }
  }
  // Without a resolution scaling every parameter keeps weight 1: the model update and the
  // system divide by these weights.
  if (st.ParamWeights.Length() != P) {
    st.ParamWeights = arofsingleM(P);
    FillSingles(st.ParamWeights, 1.0f);
  }
  for (int j = 0; j < rows; ++j) {
    arofsingleM& row = st.SensitivityMatrix[j];
    if (st.ResolutionLevel >= 0) ScaleSingles(row, st.ParamWeights[j]);
    // Rows from a full calculation receive the data weights here. After a quasi-Newton update they
    // still carry them, and a second multiplication would square their effect.
    if (!st.JacobianUpdated && ss.WeightsSingle.Length() == row.Length()) MulSingles(row, ss.WeightsSingle);
    // The residual already contains its weight, so this product with the weighted row applies the
    // weights on both sides.
    ss.DataGradient[j] = DotSingles(row, ss.ResidualSingle);
    // The squared row norms are taken in the first iteration only and kept afterwards.
    if (first) st.NormalDiagonal[j] = DotSingles(row, row);
  }
}

double SolveSystem(EngineState& st, SolveState& ss, double x, bool /*first*/) {
  const double lambda = StartSolve(st, ss, x);
  st.ModelStep = CopySingles(ss.SolveStartStep);
  const int P = st.ParamCount;
  if (st.ModelStep.Length() != P) st.ModelStep = arofsingleM(P);
  ss.SystemRightSide = arofsingleM(P);
  // With LimitsScaling each solve starts again from scales of 1, so damping from an earlier trial
  // does not carry over.
  if (st.LimitsScaling || st.ColumnScale.Length() != P) {
    st.ColumnScale = arofsingleM(P);
    FillSingles(st.ColumnScale, 1.0f);
  }
  const bool model = st.InversionStyle != 0 && st.SmoothnessOn;
  // Entries beyond the end of RoughModel count as zero roughness.
  auto rough = [&](int i) { return i < st.RoughModel.Length() ? double(st.RoughModel[i]) : 0.0; };
  for (int k = 1;; ++k) {
    for (int i = 0; i < P; ++i) {
      const double g = ss.DataGradient[i], w = st.ParamWeights[i], c = st.ColumnScale[i];
      double v;
      if (st.LimitsScaling)
        v = model ? g * c - lambda * rough(i) / w / c : g / c;
      else
        v = model ? g - lambda * rough(i) / w : g;
      ss.SystemRightSide[i] = static_cast<float>(v);
    }
    BiCGStabNormalSolve(st, ss, ss.SystemRightSide, st.ModelStep, 50);
    if (!st.LimitsScaling) break;
    // The solution belongs to the scaled columns; it must be scaled back before the bounds can be
    // checked against real parameter changes.
    MulSingles(st.ModelStep, st.ColumnScale);
    const bool changed = DampUpdateAtBounds(st, ss);
    // Solving is repeated with the reduced scales until no parameter passes its bounds, but at
    // most four times in all.
    if (!changed || k >= 4) break;
  }
  return FinishSolve(st, ss, lambda);
}

double SolveSystemIterative(EngineState& st, SolveState& ss, double x, bool /*first*/) {
  // An earlier trial may have replaced the calculated data, and the solvers below have to start
  // from the data of the iteration's start model.
  RestoreCalculatedData(st);
  const double lambda = StartSolve(st, ss, x);
  double result;
  // Mode 3 has no separate update: its line search already leaves the model at the chosen step, so
  // FinishSolve with its runaway and stop tests is bypassed.
  if (st.SolverMode == 3) {
    NLPCGGradient(st, lambda, ss.NLDataGradient, ss.Gradient);
    NLPCGDirection(st, ss, st.IterationNumber);
    result = LineSearchNLPCG(st, ss, [&](double s) { return TrialStepAlong(st, ss, s); });
  } else {
    if (st.SolverMode == 1)
      TruncatedPCG(st, ss, st.ModelStep, st.InnerIterations, lambda);
    else
      TruncatedBiCGStab(st, ss, st.ModelStep, 4, lambda);
    result = FinishSolve(st, ss, lambda);
  }
  // Needed here as well, because mode 3 and the early returns of FinishSolve do not set it.
  if (!st.OptimizeSmoothing) ss.LambdaLog = lambda;
  return result;
}

// Predicts each parameter after a full step and shrinks the column scale of those that would pass
// a bound. The step itself is not clipped; SolveSystem solves again with the new scales.
bool DampUpdateAtBounds(EngineState& st, SolveState& ss) {
  CopyGridValues(st.IterationStartGrid, st.ParamGrid);
  const bool weighted = st.ModelStep.Length() == st.ParamWeights.Length();
  bool changed = false;
  for (int i = 0; i < st.FilterParam.Length() && i < st.ModelStep.Length(); ++i) {
    const int p = st.FilterParam[i];
    if (p < 0 || p >= st.ParamCells.Length() || st.ParamCells[p].IsEmpty()) continue;
    const IntPoint c = st.ParamCells[p][0];
    // Multiplying by the parameter weight undoes the row scaling and gives the change in the
    // transformed parameter.
    const double u = double(st.ModelStep[i]) * (weighted ? double(st.ParamWeights[i]) : 1.0);
    const double a = Transformed(st, st.ParamGrid[c.x][c.y]) + u;
    double lo = st.ParamMin, hi = st.ParamMax;
    if (c.x < st.CellBounds.Length() && c.y < st.CellBounds[c.x].Length()) {
      const complex own = st.CellBounds[c.x][c.y];
      // A pair of zeros means the cell has no bounds of its own. Otherwise they can only narrow
      // the global range: 10 to 5000 within 1 to 1000 gives 10 to 1000.
      if (own.re != 0.0 || own.im != 0.0) {
        lo = std::max(own.re, lo);
        hi = std::min(own.im, hi);
      }
    }
    lo = Transformed(st, lo);
    hi = Transformed(st, hi);
    const double m0 = i < ss.SolveStartModel.Length() ? ss.SolveStartModel[i] : 0.0;
    double limit;
    if (a < lo)
      limit = lo;
    else if (a > hi)
      limit = hi;
    else
      continue;
    // The factor is (2r + 1) / 3, where r is the allowed change divided by the predicted one. With
    // m0 = 2, a limit of 3 and a = 6, r is 0.25 and the scale is halved. For a start value within
    // the bounds the factor lies between 1/3 and 1, so one pass damps gradually.
    st.ColumnScale[i] = static_cast<float>(
        (std::abs(limit - m0) / std::abs(a - m0) * 2.0 + 1.0) * st.ColumnScale[i] / 3.0);
    changed = true;
  }
  return changed;
}

}  // namespace qv::engine64
