#include <algorithm>
#include <cmath>

#include "engine/inversion_steps.h"
#include "engine/res_forward_invers.h"
#include "numeric/array_helpers.h"
#include "numeric/interpolation.h"

// Every candidate model of the inversion: the saved model moved along the update, kept
// within the limits, forwarded and judged by the goal function; and the two searches of
// the step length.
namespace qv {
namespace {

// Nodes of the spline searches over [tLo, tHi].
constexpr int kSearchPoints = 26;

bool HasCell(const ararofdoubleM& grid, const IntPoint& cell) {
  return cell.x >= 0 && cell.x < grid.Length() && cell.y >= 0 && cell.y < grid[cell.x].Length();
}

// Smooths the log objectives of the trials: each interior value with weight 2 against
// its two neighbours, the end values with weight 2 against their one neighbour.
arofdoubleM SmoothLogs(const arofdoubleM& l) {
  const int n = l.Length();
  arofdoubleM s(n);
  if (n == 1) s[0] = l[0];
  for (int i = 0; i < n && n > 1; ++i) {
    if (i == 0)
      s[i] = (2.0 * l[0] + l[1]) / 3.0;
    else if (i == n - 1)
      s[i] = (2.0 * l[i] + l[i - 1]) / 3.0;
    else
      s[i] = (2.0 * l[i] + l[i - 1] + l[i + 1]) / 4.0;
  }
  return s;
}

// The step of the smallest spline value over 26 evenly spaced points of [tLo, tHi]
// (strictly smaller wins, so the first of equal values).
double SplineMinimum(const arofdoubleM& steps, const arofdoubleM& smoothed, double tHi,
                     double tLo) {
  double best = 1e19, t = tLo;
  for (int j = 0; j < kSearchPoints; ++j) {
    const double x = tLo + (tHi - tLo) * j / (kSearchPoints - 1);
    const double g = CubicSplineInterpolate(steps, smoothed, x);
    if (g < best) {
      best = g;
      t = x;
    }
  }
  return t;
}

}  // namespace

void RestoreGrid(const ararofdoubleM& from, ararofdoubleM& to) {
  bool same = from.Length() == to.Length();
  for (int c = 0; same && c < from.Length(); ++c) same = from[c].Length() == to[c].Length();
  if (!same) {
    to = CopyDoubleMatrix(from);
    return;
  }
  for (int c = 0; c < from.Length(); ++c) std::copy(from[c].begin(), from[c].end(), to[c].begin());
}

double ResForwardInvers::ClampBelow(double lower, double value) {
  if (value < lower) ParametersClamped = true;
  return std::max(lower, value);
}

double ResForwardInvers::ClampAbove(double upper, double value) {
  if (value > upper) ParametersClamped = true;
  return std::min(upper, value);
}

double ResForwardInvers::TryStep(double t) {
  if (InversionHalted()) return 0.0;
  RestoreGrid(savedModel, model);
  ParametersClamped = false;
  if (crossGradientJoint) {
    RestoreGrid(savedPartnerGrid, partnerGrid);
    if (BackgroundVelocityOff) RestoreGrid(savedPartnerBackground, partnerBackground);
  }
  arofdoubleM d = updateDirection.Clone();
  if (ParamScale.Length() == d.Length())
    for (int i = 0; i < d.Length(); ++i) d[i] *= ParamScale[i];
  auto step = [&](int i) { return i < d.Length() ? t * d[i] : 0.0; };
  if (staticShiftMode != 0 && savedStaticShifts.Length() == staticShifts.Length())
    std::copy(savedStaticShifts.begin(), savedStaticShifts.end(), staticShifts.begin());

  // Main parameters: from the first cell's value, within the common limits narrowed by
  // the cell's own pair ((0, 0): none).
  const bool ip = ipMode == 1;
  const arPoints& groups = cellMap.parameterCells;
  for (int i = 0; i < groups.Length(); ++i) {
    if (groups[i].IsEmpty() || !HasCell(model, groups[i][0])) continue;
    const IntPoint first = groups[i][0];
    const double y = ip ? IPToModel(model[first.x][first.y]) : ResToModel(model[first.x][first.y]);
    double v = ip ? ModelToIP(y + step(i)) : ModelToRes(y + step(i));
    double lower = minValue, upper = maxValue;
    if (first.x < cellBounds.Length() && first.y < cellBounds[first.x].Length()) {
      const complex own = cellBounds[first.x][first.y];
      if (own.re != 0.0 || own.im != 0.0) {
        lower = std::max(lower, own.re);
        upper = std::min(upper, own.im);
      }
    }
    v = ClampAbove(upper, ClampBelow(lower, v));
    for (const IntPoint& cell : groups[i])
      if (HasCell(model, cell)) model[cell.x][cell.y] = v;
    if (i == 0 && !ip && waterLevel != NoValue && settings_.InvertWater) waterRes = v;
  }

  // The second method's parameters follow without limits.
  if (crossGradientJoint)
    for (int i = 0; i < groups.Length(); ++i) {
      if (groups[i].IsEmpty() || !HasCell(partnerGrid, groups[i][0])) continue;
      const IntPoint first = groups[i][0];
      const double w = partnerGrid[first.x][first.y];
      const double delta = step(MainParameterCount + i);
      double moved = w + delta;
      // Only a seismic partner is relative to a background.
      if (BackgroundVelocityOff && HasCell(partnerBackground, first)) {
        const double background = partnerBackground[first.x][first.y];
        moved = std::exp(std::log(w / background) + delta) * background;
      }
      for (const IntPoint& cell : groups[i])
        if (HasCell(partnerGrid, cell)) partnerGrid[cell.x][cell.y] = moved;
    }

  if (staticShiftMode != 0) {
    const double b = staticShiftBound;
    for (int k = 0; k < staticShifts.Length(); ++k)
      staticShifts[k] =
          std::min(b, std::max(-b, savedStaticShifts[k] + step(firstStaticShift + k)));
  }
  if (settings_.MTJoint) {
    MTTerm& mt = *MagnetotelluricTerm();
    for (int k = 0; k < mt.ParameterCount(); ++k) mt.StepShift(k, step(firstMTStaticShift + k));
  }

  if (!CalcForward(false)) {
    inversionFailed = true;
    return kRejectedObjective;
  }
  if (crossGradientJoint && !RunPartnerForward()) {
    inversionFailed = true;
    return kRejectedObjective;
  }
  SetDataNormKinds();
  BuildParameterVector();

  if (inversionStyle != StyleSmoothness && ModelTermOn()) {
    const arofdoubleM keep = referenceModel.Clone();
    if (startModelApriori == 0 || (startModelApriori == 2 && settings_.SelectedReference))
      BuildReferenceModel(referenceModel);
    else if (startModelApriori == 1)
      referenceModel = modelBeforeStep.Clone();
    const double result = CalcObjective(true);
    referenceModel = keep;
    return result;
  }
  return CalcObjective(false);
}

double ResForwardInvers::StepLengthSearch(double& t, double tHi, double tLo) {
  // A full step that fits exactly cannot be bettered (and has no logarithm).
  if (!(objectiveAfter > 0.0)) return objectiveAfter;
  const arofdoubleM steps{0.7, 1.0, 1.3};
  arofdoubleM l(3);
  l[1] = std::log(objectiveAfter);
  for (int i = 0; i < 3; ++i) {
    if (i != 1) {
      const double value = TryStep(steps[i]);
      if (InversionHalted()) return value;
      l[i] = std::log(value);
    }
    if (l[0] < l[1]) return std::exp(l[0]);  // the model stays at step 0.7
    if (i == 2 && l[2] < l[1]) return std::exp(l[2]);
    host_->ProcessMessages();
  }
  t = SplineMinimum(steps, SmoothLogs(l), tHi, tLo);
  return TryStep(t);
}

double ResForwardInvers::LogStepSearch(double& t, int n, double tHi, double tLo) {
  n = std::max(n, 2);
  arofdoubleM steps(n), l(n);
  for (int i = 0; i < n; ++i) {
    steps[i] = std::exp(std::log(tLo) + (std::log(tHi) - std::log(tLo)) * i / (n - 1));
    const double value = TryStep(steps[i]);
    if (InversionHalted()) return value;
    l[i] = std::log(value);
    host_->ProcessMessages();
  }
  t = SplineMinimum(steps, SmoothLogs(l), tHi, tLo);
  ShowProgressPlot = settings_.Displayprocess1;
  const double result = TryStep(t);
  ShowProgressPlot = false;
  return result;
}

}  // namespace qv
