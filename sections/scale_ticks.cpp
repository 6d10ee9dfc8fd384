/*
 * Chooses the tick values of a scale axis and maps a value to its place along that axis. Ticks are
 * spaced evenly on the scale the mode selects (logarithmic, signed logarithmic or linear), turned
 * back into plain values, rounded to short decimals and finally reversed. Rounding comes after the
 * way back, because it is the plain values that should be short.
 */
#include "sections/scale_ticks.h"

#include <algorithm>
#include <cmath>

#include "numeric/array_helpers.h"
#include "numeric/interpolation.h"

namespace qv {
namespace {

// Candidate steps tried for the bar's labels.
constexpr int kMostStepTrials = 7;
// The label density aimed at: labels fill 70 % of the axis.
constexpr double kAimedDensity = 0.7;
// More ticks than this are no axis labels.
constexpr double kMostTicks = 100000;

// v rounded to the nearest multiple of 10^d. Dividing by the power for negative d
// keeps decimal results exact where they can be (1.54, not 1.5400000000000001).
double RoundToPower(double v, int d) {
  if (d >= 0) {
    const double p = std::pow(10.0, d);
    return std::nearbyint(v / p) * p;
  }
  const double p = std::pow(10.0, -d);
  return std::nearbyint(v * p) / p;
}

// Multiples of s from min to max, with a little slack for rounding at both ends.
double TickCount(double s, double max, double min) {
  // The slack is 1e-10 of a step, so an end that misses a multiple by rounding error still counts.
  // With s = 0.5, min = 0.2 and max = 2 this is 4 - 1 + 1 = 4 ticks.
  return std::floor((max + s / 1e10) / s) - std::ceil((min - s / 1e10) / s) + 1;
}

}  // namespace

void RoundToCoarsestPowers(arofdoubleM& values, bool logarithmic, double tolerance) {
  const int n = values.Length();
  if (n < 2) return;
  const arofdoubleM original = values.Clone();
  const auto scale = [logarithmic](double v) { return logarithmic ? std::log(v) : v; };
  for (int i = 0; i < n; ++i) {
    const double v = original[i];
    const int j = i + 1 < n ? i + 1 : i - 1;
    // The permitted shift is a share of the original gap to the next value (for the last, the
    // previous one), so earlier roundings do not influence later ones. With 1.02 and 2.04 at
    // tolerance 0.05 it is 0.051: 0 is too far from 1.02, but 1 is accepted.
    const double allowance = tolerance * std::fabs(scale(original[j]) - scale(v));
    for (int d = 10; d >= -10; --d) {
      const double r = RoundToPower(v, d);
      // A logarithmic value rounded to 0 is infinitely far away and fails. Equal neighbours give
      // an allowance of 0, which nothing passes, so the value stays.
      if (std::fabs(scale(r) - scale(v)) < allowance) {
        values[i] = r;
        break;
      }
    }
  }
}

arofdoubleM ChooseTickStep(double length, double textHeight, double max, double min) {
  arofdoubleM ticks;
  if (max == min || !std::isfinite(max) || !std::isfinite(min)) return ticks;
  if (min > max) std::swap(min, max);
  const double h = std::fabs(textHeight);
  const bool roomy = 3 * h < length;
  // Start from the power of ten at or below the range: a range of 37 starts with step 10.
  double s = std::pow(10.0, std::floor(std::log10(max - min)));
  double decade = s;
  double best = s, bestDistance = 0.0;
  for (int trial = 0; trial < kMostStepTrials; ++trial) {
    const double count = TickCount(s, max, min);
    const double density = h * (count + 1) / length;
    const double distance = std::fabs(density - kAimedDensity);
    if (trial == 0 || distance < bestDistance) {
      best = s;
      bestDistance = distance;
    }
    // Without room for labels one trial is enough, since a single middle tick is returned below.
    if (!roomy || (bestDistance < 0.1 && count > 1)) break;
    // Halves and doubles of the decade step alternate with the decades around it.
    const bool tooFew = density <= kAimedDensity;
    // If every trial finds too few labels, step 10 is followed by 5, 1, 0.5; if too many, by 20,
    // 100, 200.
    if (trial % 2 == 0) {
      decade = s;
      s = tooFew ? s / 2 : s * 2;
    } else {
      s = tooFew ? decade / 10 : decade * 10;
    }
  }
  const double count = TickCount(best, max, min);
  // Written as a negation so that a count that is not a number also falls back to the single
  // middle tick.
  if (!roomy || !(count >= 1) || count > kMostTicks) {
    ticks.Append((max + min) / 2);
    return ticks;
  }
  const double first = std::ceil((min - best / 1e10) / best);
  // Multiplying afresh for each tick keeps rounding errors from adding up along the axis.
  for (int k = 0; k < static_cast<int>(count); ++k) ticks.Append((first + k) * best);
  return ticks;
}

void RoundTickValues(arofdoubleM& ticks, bool logarithmic, double tolerance) {
  const int n = ticks.Length();
  if (n < 2) return;
  const arofdoubleM original = ticks.Clone();
  RoundToCoarsestPowers(ticks, logarithmic, tolerance);
  // Only inner ticks whose neighbours have opposite signs can snap to zero, when they are closer
  // to it than 5 % of the smaller original gap.
  for (int i = 1; i + 1 < n; ++i) {
    const bool signChange =
        (ticks[i - 1] < 0 && ticks[i + 1] > 0) || (ticks[i - 1] > 0 && ticks[i + 1] < 0);
    if (!signChange) continue;
    const double m = std::min(std::fabs(original[i] - original[i - 1]),
                              std::fabs(original[i + 1] - original[i]));
    if (m != 0 && std::fabs(ticks[i]) / m < 0.05) ticks[i] = 0.0;
  }
}

arofdoubleM ScaleAxisTicks(int steps, double zone, double length, double textHeight, double max,
                           double min, int mode) {
  arofdoubleM ticks;
  // Clamped first, because converting a double beyond the range of int is undefined.
  const int size = static_cast<int>(std::clamp(length, 0.0, 1e6));
  const int label = static_cast<int>(std::clamp(std::fabs(textHeight), 0.0, 1e6));
  if (mode == 1) {
    if (steps > 0) {
      ticks = BuildScaleLevels(size, steps, label, min, max, true);
    } else {
      // A limit of zero or below has no finite logarithm, so ChooseTickStep then returns no ticks.
      ticks = ChooseTickStep(length, textHeight, std::log10(max), std::log10(min));
      for (double& t : ticks) t = std::pow(10.0, t);
    }
    RoundTickValues(ticks, true, 0.1);
  } else if (mode == 2) {
    // The step count is not used in this mode.
    ticks = ChooseTickStep(length, textHeight, SignedLog10(max, zone), SignedLog10(min, zone));
    for (double& t : ticks) t = SignedExp10(t, zone);
    RoundTickValues(ticks, false, 0.1);
  } else {
    ticks = steps > 0 ? BuildScaleLevels(size, steps, label, min, max, false)
                      : ChooseTickStep(length, textHeight, max, min);
    RoundTickValues(ticks, false, 0.05);
  }
  if (ticks.Length() > 1) std::reverse(ticks.begin(), ticks.end());
  return ticks;
}

// 0 at min and 1 at max, not clamped for values beyond them. In mode 1 with limits 1 and 100, the
// value 10 gives (1 - 0) / (2 - 0) = 0.5. The limits must differ, and mode and zone must match
// those used for the ticks.
double ScaleAxisFraction(double value, double max, double min, int mode, double zone) {
  const auto g = [&](double v) {
    if (mode == 1) return std::log10(v);
    if (mode == 2) return SignedLog10(v, zone);
    return v;
  };
  return (g(value) - g(min)) / (g(max) - g(min));
}

}  // namespace qv
