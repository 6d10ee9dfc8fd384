#include "dataio/error_weight.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// The weight from the ratio of the value to the full error width: linear from 0.5 at
// ratio 1 up to 1, and falling off as ratio / 2 below it.
double WeightOfRatio(double ratio) {
  return ratio >= 1.0 ? (1.0 - 1.0 / ratio) / 2.0 + 0.5 : ratio / 2.0;
}

}  // namespace

double ErrorWeight(bool absolute, double e, double v) {
  if (e == 0.0) return 1.0;
  const double c = std::abs(v);
  if (!absolute && v == 0.0) {
    // c / d = |v| / (2 |e v| / 100) = 50 / |e| for every other value; 0 / 0 here.
    return WeightOfRatio(50.0 / std::abs(e));
  }
  const double d = absolute ? 2.0 * std::abs(e) : 2.0 * std::abs(e * v / 100.0);
  if (c >= d) return (1.0 - d / c) / 2.0 + 0.5;
  return c / d / 2.0;
}

void ErrorBounds(bool additive, double& upper, double& lower, double w, double v) {
  if (w >= 1.0) {
    upper = lower = v;
    return;
  }
  const double d = std::max(w, 0.001);
  const double f = 2.0 * (1.0 - d) * v;
  const double h = v / 2.0 / d;
  const double misfitF = std::abs(ErrorWeight(true, f, v) - w);
  const double misfitH = std::abs(ErrorWeight(true, h, v) - w);
  const double half = misfitF <= misfitH ? f : h;
  lower = v - half;
  upper = v + half;
  if (additive) return;
  if (v == 0.0) {
    upper = lower = 0.0;
    return;
  }
  const double m = std::max(std::abs(upper), lower) / std::abs(v);
  lower = v / m;
  upper = v * m;
}

}  // namespace qv
