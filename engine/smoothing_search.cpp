/*
 * Turns one smoothing factor into a model update and its objective, and scans a range of factors
 * for the smallest objective. Every solve starts from modelBeforeStep, so trials do not build on
 * one another. In a bounded inversion ParameterBounds must be filled first: the solve compares its
 * update with these limits and repeats with a smaller BoundScale where a parameter went past one.
 * The scan ends with one more solve at the chosen factor, because the last factor tried need not
 * be the best.
 */
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/inversion_steps.h"
#include "engine/res_forward_invers.h"
#include "numeric/array_helpers.h"
#include "numeric/number_text.h"
#include "numeric/relative_misfit.h"

// The regularised solve of one smoothing factor (with the bounded re-solves), and the
// search of the smoothing factor over a logarithmic range.
namespace qv {
namespace {

// The log objective beyond which a trial counts as failed in the scan.
const double kFailedTrialLog = std::log(1e18);

double Entry(const arofdoubleM& a, int i, double missing) {
  return i >= 0 && i < a.Length() ? a[i] : missing;
}

// The new step scale of a parameter whose trial value e passed its bound: between 1/3
// (far beyond) and 1 (just at the bound) of the old one.
double ShrunkScale(double previous, double bound, double trial, double scale) {
  // With previous 0, bound 1, trial 4 and scale 1 this gives (2 * 1 / 4 + 1) / 3 = 0.5. The floor
  // of 1e-7 keeps the division defined when the trial hardly moved.
  return (2.0 * std::abs(previous - bound) / std::max(1e-7, std::abs(previous - trial)) + 1.0) *
         scale / 3.0;
}

}  // namespace

double MeanAbs(const arofdoubleM& values) {
  if (values.IsEmpty()) return 0.0;
  double sum = 0.0;
  for (const double v : values) sum += std::abs(v);
  return sum / values.Length();
}

void ResForwardInvers::BuildParameterBounds() {
  const arPoints& groups = cellMap.parameterCells;
  const bool ip = ipMode == 1;
  // NoValue passes through untransformed, so AdaptBoundScale can still recognise a missing bound.
  auto toModel = [&](double x) {
    if (x == NoValue) return NoValue;
    return ip ? IPToModel(x) : ResToModel(x);
  };
  ParameterBounds = arofcomplexM(groups.Length());
  for (int i = 0; i < groups.Length(); ++i) {
    double lower = minValue, upper = maxValue;
    if (!groups[i].IsEmpty()) {
      // Only the first cell of a group supplies its own bounds, and a pair of zeros means it has
      // none. They can only narrow the global range: 1 to 1000 with own bounds 10 to 5000 gives 10
      // to 1000.
      const IntPoint first = groups[i][0];
      if (first.x >= 0 && first.x < cellBounds.Length() && first.y >= 0 &&
          first.y < cellBounds[first.x].Length()) {
        const complex own = cellBounds[first.x][first.y];
        if (own.re != 0.0 || own.im != 0.0) {
          lower = std::max(lower, own.re);
          upper = std::min(upper, own.im);
        }
      }
    }
    ParameterBounds[i] = {toModel(lower), toModel(upper)};
  }
}

bool ResForwardInvers::AdaptBoundScale() {
  if (InversionHalted()) return false;
  arofdoubleM d = updateDirection.Clone();
  if (ParamScale.Length() == d.Length())
    for (int i = 0; i < d.Length(); ++i) d[i] *= ParamScale[i];
  const int count = std::min(
      {ParameterBounds.Length(), d.Length(), modelBeforeStep.Length(), BoundScale.Length()});
  bool any = false;
  for (int i = 0; i < count; ++i) {
    const double previous = modelBeforeStep[i], trial = previous + d[i];
    const double lower = ParameterBounds[i].re, upper = ParameterBounds[i].im;
    if (lower != NoValue && trial < lower) {
      BoundScale[i] = ShrunkScale(previous, lower, trial, BoundScale[i]);
      any = true;
    }
    if (upper != NoValue && trial > upper) {
      BoundScale[i] = ShrunkScale(previous, upper, trial, BoundScale[i]);
      any = true;
    }
  }
  return any;
}

double ResForwardInvers::SolveWithSmoothing(double x) {
  const int P = parameterCount;
  modelVector = modelBeforeStep.Clone();
  // Outside a search x is ignored and workingSmoothing is used as it stands; within one, x is the
  // natural logarithm of the factor.
  const double lambda = lineSearch || startFactorSearch ? std::exp(x) : workingSmoothing;
  appliedSmoothing = lambda;
  RestoreStepStart();
  const bool bounded = transforms.BoundedInversion;
  if (bounded) BoundScale = arofdoubleM(P, 1.0);

  UnweightedModelTerm = true;
  if (settings_.RobustSmoothness) {
    UpdateModelWeights(modelVector, modelVector);
    UnweightedModelTerm = false;
  }
  if (!rightHandSide || rightHandSide->Length() != P)
    rightHandSide = std::make_shared<TSSEVector>(P);
  TSSEVector& b = *rightHandSide;
  const bool modelGradientTerm = inversionStyle != StyleSmoothness && ModelTermOn();
  int solves = 0;
  bool outside = false;
  // Each pass solves afresh from the starting model with the scales the previous pass shrank.
  // After kBoundedSolves passes the last update is kept even if a parameter is still outside.
  do {
    if (staticShifts.Length() == savedStaticShifts.Length())
      std::copy(savedStaticShifts.begin(), savedStaticShifts.end(), staticShifts.begin());
    modelVector = modelBeforeStep.Clone();
    if (modelGradientTerm) CalcModelGradient();
    for (int i = 0; i < P; ++i) {
      const double g = gradient && i < gradient->Length() ? gradient->GetValue(i) : 0.0;
      const double s = bounded ? Entry(BoundScale, i, 1.0) : 1.0;
      const double h = modelGradientTerm ? Entry(modelGradient, i, 0.0) : 0.0;
      b.SetValue(i, static_cast<float>(g * s - lambda * 0.5 * h));
    }
    SolveSystem(b, updateDirection);
    if (bounded) {
      // The gradient part of the right-hand side was scaled by BoundScale, so the solution is
      // multiplied by it too before the bounds are tested.
      for (int i = 0; i < updateDirection.Length(); ++i)
        updateDirection[i] *= Entry(BoundScale, i, 1.0);
      outside = AdaptBoundScale();
    }
    ++solves;
  } while (bounded && solves < kBoundedSolves && outside);

  // A runaway update is not applied: the grids stay as restored above.
  if (MeanAbs(updateDirection) > kRunawayUpdate) return kRejectedObjective;
  // A halted run returns this 0, so callers must test InversionHalted before using the result.
  double result = 0.0;
  if (!InversionHalted()) {
    result = TryStep(1.0);
    UnweightedModelTerm = true;
  }
  return result;
}

double ResForwardInvers::OptimizeSmoothing(double& l, int n, double lnHigh, double lnLow) {
  // At least two trials, since the spacing divides by n - 1.
  n = std::max(n, 2);
  arofdoubleM f(n), x(n);
  auto trial = [&](int j) { return lnLow + (lnHigh - lnLow) * j / (n - 1); };
  double previous = 1e19;
  int leftAt = -1;
  for (int j = n - 1; j >= 0; --j) {
    if (InversionHalted()) return 0.0;
    host_->ProcessMessages();
    host_->ShowStatus("Smoothing factor optimization " +
                      FormatValue(100.0 * (n - 1 - j) / (n - 1), 0, true) + "%  Iter " +
                      std::to_string(IterationNumber) + " " + MisfitFigure(shownMisfit));
    x[j] = trial(j);
    const double value = SolveWithSmoothing(x[j]);
    // Tested before the logarithm: a halted solve can return 0, whose logarithm of minus infinity
    // would win the search.
    if (InversionHalted()) return value;
    f[j] = std::log(value);
    // From the second iteration on the scan ends at the first worse (or failed) trial.
    if (IterationNumber > 1 && !settings_.Fulloptimization1 &&
        (f[j] > kFailedTrialLog || f[j] > previous)) {
      leftAt = j;
      break;
    }
    previous = f[j];
    host_->ProcessMessages();
  }
  // Trials the scan skipped rank behind the one that ended it: after an end at j = 3, entries 0 to
  // 2 get f[3] + 1 and cannot be chosen.
  for (int i = 0; i < leftAt; ++i) {
    f[i] = f[leftAt] + 1.0;
    x[i] = trial(i);
  }
  // The smallest objective; of equal ones the first met, i.e. the larger lambda.
  double best = 1e19;
  int chosen = n - 1;
  for (int i = n - 1; i >= 0; --i)
    if (f[i] < best) {
      best = f[i];
      chosen = i;
    }
  l = x[chosen];
  ShowProgressPlot = settings_.Displayprocess1;
  const double result = SolveWithSmoothing(l);
  ShowProgressPlot = false;
  return result;
}

}  // namespace qv
