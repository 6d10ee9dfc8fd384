#pragma once

#include <cmath>

// Rounding of values to decimal steps, ties to even as everywhere in the program.

namespace qv {

// v rounded to a multiple of 10^k. Negative k divide by the exact power 10^-k rather
// than multiply by its inexact reciprocal, so 0.3 stays 0.3.
inline double RoundToPowerOfTen(double v, int k) {
  if (k < 0) {
    const double scale = std::pow(10.0, -k);
    return std::nearbyint(v * scale) / scale;
  }
  const double unit = std::pow(10.0, k);
  return std::nearbyint(v / unit) * unit;
}

// v rounded to one significant digit; anything but a positive finite v is returned as
// it is.
inline double RoundToOneDigit(double v) {
  if (!(v > 0) || !std::isfinite(v)) return v;
  return RoundToPowerOfTen(v, static_cast<int>(std::floor(std::log10(v))));
}

}  // namespace qv
