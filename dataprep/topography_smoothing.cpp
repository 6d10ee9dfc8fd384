/*
 * Smooths a profile by repeated passes over a working copy. In each pass Predictions gathers, for
 * every point, its own value and what splines through thinned-out subsets give there; WeightedMean
 * condenses each list, and SmoothProfileRobust moves the point towards that mean. The deviation
 * scale and the reference change are taken in the first pass and stay fixed for the later ones.
 */
#include "dataprep/topography_smoothing.h"

#include <algorithm>
#include <cmath>

#include "numeric/array_helpers.h"
#include "numeric/interpolation.h"

namespace qv {

namespace {

constexpr int kMinSplinePoints = 6;  // more than 5 points make a spline
constexpr double kTiny = 1e-7;
constexpr double kEndWeight = 30.0;
constexpr double kStopRatio = 1e-7;

// The predictions of the thinned-out splines: for each step j and offset k the points
// k, k + j, ... with both ends fit a spline that predicts the points it left out.
std::vector<std::vector<WeightedValue>> Predictions(const arofdoubleM& x, const arofdoubleM& w) {
  const int n = x.Length();
  std::vector<std::vector<WeightedValue>> lists(n);
  for (int i = 0; i < n; ++i) lists[i].push_back({w[i], 1.0});
  // The longest step grows with the profile: 11 points give (11 + 4) / 5 = 3, so steps 2 and 3 are
  // tried; from 21 points on it stays at 5.
  const int s = std::min((n + 4) / 5, 5);
  for (int j = 2; j <= s; ++j)
    for (int k = 0; k < j; ++k) {
      std::vector<bool> member(n, false);
      for (int i = k; i < n; i += j) member[i] = true;
      arofdoubleM sx, sy;
      for (int i = 0; i < n; ++i)
        if (member[i] || i == 0 || i == n - 1) {
          sx.Append(x[i]);
          sy.Append(w[i]);
        }
      if (sx.Length() < kMinSplinePoints) continue;
      const arofdoubleM table = BuildAkimaSpline(sx, sy, sx.Length());
      for (int i = 0; i < n; ++i) {
        if (member[i]) continue;
        const double v = (AkimaSplineValue(table, x[i]) + InterpolateXY(sx, sy, x[i])) / 2.0;
        lists[i].push_back({v, 1.0 / (j * j)});
      }
    }
  return lists;
}

}  // namespace

double WeightedMean(const std::vector<WeightedValue>& pairs) {
  double sum = 0.0, weights = 0.0;
  for (const WeightedValue& p : pairs) {
    sum += p.weight * p.value;
    weights += p.weight;
  }
  return sum / weights;
}

arofdoubleM SmoothProfileRobust(const arofdoubleM& x, const arofdoubleM& z, int iterations,
                                bool zeroFloor) {
  const int n = std::min(x.Length(), z.Length());
  arofdoubleM w(n);
  for (int i = 0; i < n; ++i) w[i] = z[i];
  if (n == 0) return w;
  const auto [lo, hi] = std::minmax_element(w.begin(), w.end());
  const double span = *hi - *lo;
  const double lower = zeroFloor ? 0.0 : *lo - 0.2 * span;
  const double upper = *hi + 0.2 * span;

  double scale = 0.0, reference = 0.0;
  for (int it = 0; it < iterations; ++it) {
    std::vector<std::vector<WeightedValue>> lists = Predictions(x, w);
    if (it == 0) {
      arofdoubleM deviations;
      for (int i = 1; i + 1 < n; ++i) deviations.Append(std::abs(WeightedMean(lists[i]) - w[i]));
      scale = deviations.IsEmpty() ? 0.0 : 2.0 * TrimmedMeanValid(deviations);
    }
    // A value outside the bounds keeps a tenth of its weight instead of being dropped, so the sum
    // of weights stays above zero.
    for (auto& list : lists)
      for (WeightedValue& p : list)
        if (p.value < lower || p.value > upper) p.weight /= 10.0;

    double changes = 0.0;
    for (int i = 0; i < n; ++i) {
      const double u = WeightedMean(lists[i]);
      // The farther u lies from the point, the smaller A and the stronger the pull: at q = 2, A is
      // 0.25 and u gets 4 / 4.25, about 94 %; at q = 0.5 the point keeps that share itself. kTiny
      // keeps both divisions away from zero.
      const double q = (std::abs(u - w[i]) + kTiny) / (scale + kTiny);
      double A = 1.0 / (q * q);
      if (i == 0 || i == n - 1) A *= kEndWeight;
      const double next = (w[i] * A + u / A) / (A + 1.0 / A);
      changes += (next - w[i]) * (next - w[i]);
      w[i] = next;
    }
    if (it == 0)
      reference = changes;
    else if (changes / reference < kStopRatio)
      break;
  }
  for (double& v : w) v = std::clamp(v, lower, upper);
  return w;
}

}  // namespace qv
