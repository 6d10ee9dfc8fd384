#pragma once

#include <cmath>

// The pseudo-logarithm of signed values: logarithmic for |v| much above c, linear
// (v / (c ln 10)) near 0, odd in v, so that values of both signs and 0 share one scale.
namespace qv {

inline double PseudoLog(double c, double v) {
  const double u = std::log10(std::abs(v) / c + 1.0);
  return v < 0.0 ? -u : u;
}

inline double PseudoLogInverse(double c, double u) {
  const double v = c * (std::pow(10.0, std::abs(u)) - 1.0);
  return u < 0.0 ? -v : v;
}

}  // namespace qv
