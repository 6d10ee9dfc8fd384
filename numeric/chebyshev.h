#pragma once

#include <algorithm>
#include <cmath>

namespace qv {

// The Chebyshev polynomial T_n(x) = cos(n acos x), x clamped to [-1, 1].
inline double ChebyshevT(int n, double x) {
  return std::cos(n * std::acos(std::clamp(x, -1.0, 1.0)));
}

}  // namespace qv
