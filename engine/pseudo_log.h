#pragma once

#include <cmath>

#include "numeric/arrays.h"

// The pseudo-logarithm of signed values: logarithmic for |v| much above c, linear
// (v / (c ln 10)) near 0, odd in v, so that values of both signs and 0 share one scale.
// A coefficient c equal to NoValue makes the scale linear (the identity).
namespace qv {

inline double PseudoLog(double c, double v) {
  if (c == NoValue) return v;
  const double u = std::log10(std::abs(v) / c + 1.0);
  return v < 0.0 ? -u : u;
}

inline double PseudoLogInverse(double c, double u) {
  if (c == NoValue) return u;
  const double v = c * (std::pow(10.0, std::abs(u)) - 1.0);
  return u < 0.0 ? -v : v;
}

// dv/du at the value v. The scale's constant is 2.3026, rounded from ln 10 as the
// sensitivities have always used it.
inline double PseudoLogDerivative(double c, double v) {
  if (c == NoValue) return 1.0;
  return c * 2.3026 * (std::abs(v) / c + 1.0);
}

}  // namespace qv
