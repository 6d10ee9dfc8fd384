/*
 * Works out one regularised update of the model and measures the fit of each trial model. With the
 * limits, the weighted sensitivity rows and the gradient in place, SolveFixedSmoothingTD solves
 * the normal equations for one factor into ModelStep, and TrialMisfitTD puts the stepped, clipped
 * model into the grids, runs the forward solution and returns the objective. ScanSmoothingTD
 * repeats that over several factors, while SearchStepLengthTD tries other multiples of the same
 * ModelStep. Trials start from SavedGrids and SavedModel, which must be filled beforehand, and
 * they leave their own grids, ModelVector and Residual in the shared state.
 */
#include "engines64/td_model_update.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engines64/single_vectors.h"
#include "engines64/step_search.h"
#include "engines64/td_constraints.h"
#include "engines64/td_driver.h"
#include "engines64/td_forward.h"
#include "engines64/td_solvers.h"
#include "engines64/td_transforms.h"
#include "numeric/number_text.h"
#include "numeric/relative_misfit.h"

namespace qv::engine64::td {

namespace {

constexpr double kRejected = 1e19;
// The scan compares logarithms: a rejected solve gives ln 1e19, about 43.7, and so lies above this
// bound.
constexpr double kLnOfRejectBound = 41.44653167389282;  // ln 1e18
constexpr double kSmallness = 0.01;

bool ModelTermAsked(const StateTD& st) {
  return st.InversionStyle != 0 && st.SmoothnessOn;
}

// Calls f(observed, calculated, row) for every data row in row order.
template <typename F>
void ForEachRow(const StateTD& st, F f) {
  // Rows are numbered by counting, the DC value of a receiver before its windows; a window with a
  // negative DataRow entry takes no number. Weights, offsets and residuals are indexed by this
  // count, so the order must match the columns of the sensitivity matrix.
  int a = -1;
  for (const Source& s : st.SourceList)
    for (int q = 0; q < s.ReceiverCount(); ++q) {
      if (st.UseDCData) f(s.ObsDC[q], s.CalcDC[q], ++a);
      if (!st.UseIPData) continue;
      for (int j = 0; j < s.DataRow[q].Length(); ++j)
        if (s.DataRow[q][j] >= 0) f(s.ObsWindows[q][j], s.CalcWindows[q][j], ++a);
    }
}

// The focusing factor of the link j - n (1 outside the focusing form).
double LinkFactor(const StateTD& st, int j, int n) {
  if (st.InversionStyle != 4 || st.SmoothnessNorm) return 1.0;
  // The differences come from the block of CurrentKind, whichever kind block is being regularised.
  const int o = std::max(st.KindOffset[st.CurrentKind], 0);
  const double d = double(st.ModelVector[o + n]) - st.ModelVector[o + j];
  // Equal neighbours give 1, a squared difference equal to IRLSEpsilon gives 0.5, and large jumps
  // tend to 0, so sharp contrasts are penalised less. The factor depends on ModelVector and not on
  // the vector being multiplied, which keeps the operator linear during a solve.
  return st.IRLSEpsilon / (d * d + st.IRLSEpsilon);
}

// Reg of one kind block: -sum x_n S w a (+ x_j (sum S w a + 0.01) for the plain filter).
double RegRow(const StateTD& st, double smoothing, const arofsingleM& x, int offset, int j) {
  double sum = 0, links = 0;
  for (const FilterPoint& p : st.FlatnessFilter[j]) {
    const double swa = smoothing * p.Weight * LinkFactor(st, j, p.Col);
    sum -= x[offset + p.Col] * swa;
    links += swa;
  }
  // For a single link with swa = 2 the row is 2.01 x_j - 2 x_n; the small extra term still damps a
  // constant shift, which the links alone would not see.
  if (!st.SmoothnessNorm) sum += x[offset + j] * (links + kSmallness);
  return sum;
}

}  // namespace

void SetParamLimitsTD(StateTD& st) {
  st.ParamLimits = DynArray<std::array<double, 2>>(st.UnknownCount);
  for (int kind = 0; kind < kKindCount; ++kind) {
    if (st.KindOffset[kind] < 0) continue;
    // Only absolute chargeability limits are percentages of the stored fraction; relative limits
    // scale with the value itself and need no conversion.
    const double scale = kind == KindCharge ? 0.01 : 1.0;
    const double lo = st.KindLimits[kind][0], hi = st.KindLimits[kind][1];
    for (int t = 0; t < st.ParamCount; ++t) {
      const float v = static_cast<float>(CellValueTD(st, kind, t));
      auto& limit = st.ParamLimits[st.KindOffset[kind] + t];
      // With a value of 50, limits of -20 and -20 give 40 and 60. A relative lower limit beyond
      // 100 percent stops at 0.
      limit[0] = lo >= 0 ? lo * scale : std::max(v - std::fabs(float(lo)) * v * 0.01f, 0.0f);
      limit[1] = hi >= 0 ? hi * scale : v + std::fabs(hi) * v * 0.01;
    }
  }
}

double FitMisfitTD(const StateTD& st) {
  double sum = 0.0;
  int count = 0;
  ForEachRow(st, [&](double obs, double calc, int a) {
    // Rows beyond the weights are skipped, so the call also works before weights exist and then
    // returns kNoValue.
    if (a >= st.DataWeights.Length() || !(st.DataWeights[a] > 0.0)) return;
    if (obs == kNoValue || calc == kNoValue) return;
    sum += SignHalvedRelativeMisfit(obs, calc);
    ++count;
  });
  return count > 0 ? sum / count * 100.0 : kNoValue;
}

// Reads the calculated values of the last forward solution, so that has to run first. The
// single-precision copy feeds the product with the single-precision sensitivity rows.
void FormResidualTD(StateTD& st) {
  st.Residual = arofdoubleM(st.DataRowCount);
  st.ResidualSingle = arofsingleM(st.DataRowCount);
  ForEachRow(st, [&](double obs, double calc, int a) {
    const double o = st.DataOffsets[a], s = st.DataScales[a];
    st.Residual[a] = (DataTransformTD(obs, o, s) - DataTransformTD(calc, o, s)) * st.DataWeights[a];
    st.ResidualSingle[a] = static_cast<float>(st.Residual[a]);
  });
}

// The rows are weighted in place, so this may run only once per computed matrix; a second call
// would apply the weights again. Residual already carries its own weight, which puts the squared
// weights into the gradient.
void WeightRowsAndGradientTD(StateTD& st) {
  st.Gradient = arofsingleM(st.UnknownCount);
  for (int k = 0; k < st.UnknownCount; ++k) {
    arofsingleM& row = st.SensitivityMatrix[k];
    for (int a = 0; a < row.Length(); ++a) row[a] = static_cast<float>(row[a] * st.DataWeights[a]);
  }
  NormalProductTD(st.SensitivityMatrix, st.ResidualSingle, st.Gradient, st.Pool);
}

void RegulariserTD(const StateTD& st, const arofsingleM& x, arofsingleM& y) {
  if (y.Length() != x.Length()) y = arofsingleM(x.Length());
  // These two styles damp the size of x itself: the regulariser is the identity, without links or
  // KindSmoothing.
  if (st.InversionStyle == 2 || st.InversionStyle == 3) {
    for (int k = 0; k < x.Length(); ++k) y[k] = x[k];
    return;
  }
  // Each output row reads x at neighbouring cells, so x and y must be different arrays here. Kinds
  // are not linked to each other.
  for (int kind = 0; kind < kKindCount; ++kind) {
    const int o = st.KindOffset[kind];
    if (o < 0) continue;
    for (int j = 0; j < st.ParamCount; ++j)
      y[o + j] = static_cast<float>(RegRow(st, st.KindSmoothing[kind], x, o, j));
  }
}

void ModelGradientTD(StateTD& st) {
  arofsingleM d(st.UnknownCount), y;
  for (int k = 0; k < st.UnknownCount; ++k) d[k] = st.ModelVector[k] - st.ReferenceVector[k];
  RegulariserTD(st, d, y);
  st.RoughModel = arofdoubleM(st.UnknownCount);
  for (int k = 0; k < st.UnknownCount; ++k) st.RoughModel[k] = st.SmoothingFactor * y[k];
}

void NormalOperatorApplyTD(const StateTD& st, double lambda, const arofsingleM& x, arofsingleM& y) {
  const int n = x.Length();
  const bool scaled = st.LimitsScaling && st.ColumnScale.Length() == n;
  arofsingleM xs = x.Clone();
  // ColumnScale counts only once it has the length of the unknowns; otherwise the operator runs
  // unscaled.
  if (scaled)
    for (int k = 0; k < n; ++k) xs[k] *= st.ColumnScale[k];
  // J x over the data rows, then J^T of it.
  arofsingleM jx(st.DataRowCount);
  for (int k = 0; k < n; ++k) AddScaledSingles(jx, st.SensitivityMatrix[k], xs[k]);
  arofsingleM data;
  NormalProductTD(st.SensitivityMatrix, jx, data, st.Pool);
  if (st.UseConstraints) AddConstraintNormalProduct(st, xs, st.ConstraintWeight, data);
  arofsingleM reg;
  RegulariserTD(st, xs, reg);
  if (y.Length() != n) y = arofsingleM(n);
  for (int k = 0; k < n; ++k) {
    const float s = scaled ? st.ColumnScale[k] : 1.0f;
    // The data part is multiplied by s a second time while the regulariser is divided by it, so a
    // small s lets the damping outweigh the data for that unknown. The right-hand side in
    // SolveFixedSmoothingTD is scaled the same way, and the two must change together.
    y[k] = static_cast<float>(data[k] * s + lambda * reg[k] / s);
  }
}

arofsingleM TransformedGridsTD(const StateTD& st) {
  arofsingleM m(st.UnknownCount);
  for (int kind = 0; kind < kKindCount; ++kind) {
    if (st.KindOffset[kind] < 0) continue;
    for (int t = 0; t < st.ParamCount; ++t)
      m[st.KindOffset[kind] + t] = static_cast<float>(ToParamTD(kind, CellValueTD(st, kind, t)));
  }
  return m;
}

arofsingleM BlockMediansTD(const StateTD& st, const arofsingleM& m) {
  arofsingleM ref(m.Length());
  for (int kind = 0; kind < kKindCount; ++kind) {
    const int o = st.KindOffset[kind];
    if (o < 0) continue;
    // The lower middle value of the sorted block; the mean of a block of fewer than 4.
    arofsingleM block(st.ParamCount);
    double sum = 0;
    for (int t = 0; t < st.ParamCount; ++t) sum += block[t] = m[o + t];
    SortSingles(block);
    const int n = block.Length();
    // Four sorted values take index 1 and five take index 2; an empty block gives 0.
    const float median = n < 4 ? static_cast<float>(n > 0 ? sum / n : 0) : block[(n - 1) / 2];
    for (int t = 0; t < st.ParamCount; ++t) ref[o + t] = median;
  }
  return ref;
}

// Overwrites Residual and ResidualSingle with those of the current forward solution. Gradient is
// not touched, so repeated trials keep the gradient of the starting model.
double ObjectiveTD(StateTD& st, bool withModelTerm) {
  FormResidualTD(st);
  double data = 0;
  for (double r : st.Residual) data += r * r;
  double objective = st.DataRowCount > 0 ? data / st.DataRowCount : 0;
  if (withModelTerm && st.UnknownCount > 0) {
    arofsingleM d(st.UnknownCount), q;
    for (int k = 0; k < st.UnknownCount; ++k) d[k] = st.ModelVector[k] - st.ReferenceVector[k];
    RegulariserTD(st, d, q);
    double sum = 0;
    for (int kind = 0; kind < kKindCount; ++kind) {
      const int o = st.KindOffset[kind];
      if (o < 0) continue;
      double s = 0;
      for (int j = 0; j < st.ParamCount; ++j) s += double(q[o + j]) * q[o + j];
      sum += s / st.ParamCount;
    }
    // The weight is SmoothingFactor, not the trial factor, so objectives of different trial
    // factors are compared on one scale. Each kind enters as its mean square over the cells before
    // the sum is divided by UnknownCount.
    objective += sum / st.UnknownCount * st.SmoothingFactor * st.SmoothingFactor;
  }
  if (st.UseConstraints && st.ParamCount > 0) {
    arofsingleM t;
    CrossGradientValues(st, t, st.ModelVector);
    double s = 0;
    for (float v : t) s += double(v) * v;
    objective += st.ConstraintWeight * s / st.ParamCount;
  }
  if (!std::isfinite(objective))
    throw std::runtime_error("the objective of iteration " + std::to_string(st.IterationNumber) +
                             " is not a finite number");
  return objective;
}

double TrialMisfitTD(StateTD& st, double a) {
  if (StopCheckTD(st)) return 1.0;
  for (int kind = 0; kind < kKindCount; ++kind) {
    const int o = st.KindOffset[kind];
    if (o < 0) continue;
    ararofdoubleM& grid = KindGridTD(st, kind);
    const ararofdoubleM& saved = st.SavedGrids[kind];
    // The whole grid is restored first: steps never add up over trials, and nodes outside every
    // parameter group keep their saved value.
    for (int c = 0; c < grid.Length(); ++c)
      for (int r = 0; r < grid[c].Length(); ++r) grid[c][r] = saved[c][r];
    for (int t = 0; t < st.ParamCount; ++t) {
      const IntPoint& first = st.ParamGroups[t][0];
      const auto& limit = st.ParamLimits[o + t];
      // The step is added in the transformed space but clipped in physical units. With limits 10
      // and 100, a result of 130 becomes 100. The first grid point stands for its whole group, and
      // all points of the group receive the same value.
      double x =
          FromParamTD(kind, ToParamTD(kind, saved[first.x][first.y]) + a * st.ModelStep[o + t]);
      if (x <= limit[0]) x = limit[0];
      if (x >= limit[1]) x = limit[1];
      for (const IntPoint& at : st.ParamGroups[t]) grid[at.x][at.y] = x;
    }
  }
  ForwardModelTD(st, false, st.Pool);
  // The vector is taken back from the grids so that the model term sees the clipped values, not
  // the full step.
  st.ModelVector = TransformedGridsTD(st);
  if (!ModelTermAsked(st)) return ObjectiveTD(st, false);
  // With this reference kind the reference follows each trial model, so it has to be renewed
  // before the objective is formed.
  if (st.ReferenceKind == 0) st.ReferenceVector = BlockMediansTD(st, st.ModelVector);
  return ObjectiveTD(st, true);
}

double SolveFixedSmoothingTD(StateTD& st, double lnLambda) {
  // An earlier trial has replaced ModelVector; the focusing factors must again come from the saved
  // model, the same for every smoothing factor.
  st.ModelVector = st.SavedModel.Clone();
  const double lambda = std::exp(lnLambda);
  st.TrialSmoothingFactor = lambda;
  const int n = st.UnknownCount;
  if (st.LimitsScaling) st.ColumnScale = arofsingleM(n, 1.0f);
  const bool roughness = st.InversionStyle != 0 && st.SmoothnessOn;
  const int limit = st.Preconditioned ? 30 : 70;
  // Without LimitsScaling one solve is enough. With it, up to four solves are made, each shrinking
  // the scale of the unknowns that left their limits.
  for (int solve = 1;; ++solve) {
    arofsingleM b(n);
    for (int k = 0; k < n; ++k) {
      const double s = st.LimitsScaling ? st.ColumnScale[k] : 1.0;
      b[k] =
          static_cast<float>(st.Gradient[k] * s - (roughness ? lambda * st.RoughModel[k] / s : 0));
    }
    for (float v : b)
      if (!std::isfinite(v))
        throw std::runtime_error("the gradient of iteration " + std::to_string(st.IterationNumber) +
                                 " is not finite");
    NormalOperatorTD precondition;
    if (st.Preconditioned)
      precondition = [&](const arofsingleM& r, arofsingleM& z) {
        ApplyPreconditionerTD(st, r, z, lambda);
      };
    SolveNormalEquationsTD(
        [&](const arofsingleM& x, arofsingleM& y) { NormalOperatorApplyTD(st, lambda, x, y); }, b,
        st.ModelStep, limit, st.Preconditioned, precondition);
    for (float v : st.ModelStep)
      if (!std::isfinite(v))
        throw std::runtime_error("the model update of iteration " +
                                 std::to_string(st.IterationNumber) + " is not finite");
    if (!st.LimitsScaling) break;
    // The solver worked in scaled unknowns; this turns the result back into a step of the
    // transformed parameters.
    for (int k = 0; k < n; ++k) st.ModelStep[k] *= st.ColumnScale[k];
    bool violated = false;
    for (int kind = 0; kind < kKindCount; ++kind) {
      const int o = st.KindOffset[kind];
      if (o < 0) continue;
      for (int t = 0; t < st.ParamCount; ++t) {
        const int k = o + t;
        const IntPoint& first = st.ParamGroups[t][0];
        const double tk = st.SavedModel[k];
        const double trial =
            ToParamTD(kind, st.SavedGrids[kind][first.x][first.y]) + st.ModelStep[k];
        const double x = FromParamTD(kind, trial);
        const auto& lim = st.ParamLimits[k];
        const bool low = x<lim[0], high = x> lim[1];
        if (!low && !high) continue;
        violated = true;
        const double bound = ToParamTD(kind, low ? lim[0] : lim[1]);
        const double moved = std::fabs(trial - tk);
        // A bound halfway along the move gives (2 * 0.5 + 1) / 3, about 0.67 of the old scale, and
        // a cell already on its bound gives a third. The scale never falls to 0, by which the
        // operator would divide.
        if (moved > 0)
          st.ColumnScale[k] =
              static_cast<float>((2 * std::fabs(bound - tk) / moved + 1) / 3 * st.ColumnScale[k]);
      }
    }
    // Steps still outside after the fourth solve are left to the clipping in TrialMisfitTD.
    if (!violated || solve >= 4) break;
  }
  // Such a step is refused before the costly forward run, so the grids still hold whatever model
  // they had before.
  if (MeanAbsSingles(st.ModelStep) > 100) return kRejected;
  if (StopCheckTD(st)) return 1.0;
  return TrialMisfitTD(st, 1.0);
}

int ScanSmoothingTD(StateTD& st, const DynArray<double>& points,
                    const std::function<double(double)>& solve, int& done) {
  const int c = points.Length() - 1;
  DynArray<double> rho(c + 1);
  int last = c;
  // This is far above any logarithm of an objective, so the first point cannot end the scan as
  // worse than its predecessor.
  double previous = kRejected;
  done = 0;
  for (int i = c; i >= 0; --i) {
    if (StopCheckTD(st)) return -1;
    rho[i] = std::log(solve(points[i]));
    ++done;
    last = i;
    StatusTD(st, "Smoothing factor optimize  " + FormatValue(100.0 * done / (c + 1), 0, true) +
                     "%, " + MisfitFigure(st.FitMisfit));
    if (StopCheckTD(st)) return -1;
    // From the second iteration on, the scan going down from the largest factor ends at the first
    // rejected or worsening point, unless full optimisation is asked for.
    if (st.IterationNumber >= 2 && !st.FullOptimization &&
        (rho[i] > kLnOfRejectBound || rho[i] > previous))
      break;
    previous = rho[i];
  }
  // Untried points get a value worse than the last tried one and cannot win. With logs 3.0, 2.5
  // and 2.8 at points 4, 3 and 2, the scan stops at 2, points 0 and 1 get 3.8, and point 3 is
  // chosen.
  for (int i = 0; i < last; ++i) rho[i] = rho[last] + 1;
  int chosen = 0;
  double best = 1e29;
  // The strict comparison gives a tie to the lower index.
  for (int i = 0; i <= c; ++i)
    if (rho[i] < best) {
      best = rho[i];
      chosen = i;
    }
  return chosen;
}

double OptimizeSmoothingTD(StateTD& st, double lnLo, double lnHi, int c, double& chosenLn) {
  DynArray<double> x(c + 1);
  // Needs c of at least 1. Logs from -4 to 0 with c = 4 give -4, -3, -2, -1 and 0.
  for (int i = 0; i <= c; ++i) x[i] = lnLo + i * (lnHi - lnLo) / c;
  int done = 0;
  const int chosen = ScanSmoothingTD(
      st, x, [&st](double lnLambda) { return SolveFixedSmoothingTD(st, lnLambda); }, done);
  if (chosen < 0) return 1.0;
  chosenLn = x[chosen];
  // The grids hold the last factor tried, not the best one, so the chosen factor is solved again
  // to leave its model and ModelStep in the state.
  const double misfit = SolveFixedSmoothingTD(st, x[chosen]);
  StatusTD(st, "Smoothing factor optimize  " + FormatValue(double(done + 1) / (c + 1), 0, true) +
                   " " + MisfitFigure(st.FitMisfit));
  return misfit;
}

double SearchStepLengthTD(StateTD& st, double baseMisfit, double low, double high) {
  double chosen = 1.0;
  // Each step length reuses the ModelStep of the last solve, so that solve must not have been
  // rejected or stopped.
  return SearchStepLengthWith(
      baseMisfit, low, high, chosen, [&st](double step) { return TrialMisfitTD(st, step); },
      [&st] { return StopCheckTD(st); });
}

}  // namespace qv::engine64::td
