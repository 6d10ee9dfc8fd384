/*
 * Inverts ErrorWeight by trial: two closed-form half-widths are fed back through it, and the
 * better match sets the limits.
 */
#include "mainwindow/error_weights.h"

#include <algorithm>
#include <cmath>

namespace qv {

void ErrorBounds(bool additive, double& upper, double& lower, double w, double v) {
  if (w >= 1.0) {
    upper = lower = v;
    return;
  }
  // The floor keeps the division by d finite when w is 0 or negative.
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
  // With v = 100 and half = 20, m is 1.2 and the gate becomes 83.3 .. 120.
  const double m = std::max(std::abs(upper), lower) / std::abs(v);
  lower = v / m;
  upper = v * m;
}

}  // namespace qv
