/*
 * Caps weights at sqrt(w) / r times s1 / s2, a scale summed over the whole set before any weight
 * changes.
 */
#include "numeric/robust_weights.h"

#include <algorithm>
#include <cmath>

namespace qv {

void RobustDataReweight(arofdoubleM& weights, const arofdoubleM& absResiduals) {
  const int n = std::min(weights.Length(), absResiduals.Length());
  double s1 = 0.0, s2 = 0.0;
  for (int i = 0; i < n; ++i) {
    const double w = std::max(weights[i], 0.0), r = std::fabs(absResiduals[i]);
    s1 += std::sqrt(w) * r;
    s2 += std::pow(w, 0.25) * std::sqrt(r);
  }
  if (s2 <= 0.0) return;  // no residual anywhere: nothing stands out
  for (int i = 0; i < n; ++i) {
    const double r = std::fabs(absResiduals[i]);
    if (r == 0.0) continue;
    // With weights 1, 1 and residuals 1, 9 the scale is 10 / 4 = 2.5: the caps are 2.5 and 0.28,
    // so the second weight alone drops.
    const double c = std::sqrt(std::max(weights[i], 0.0)) / r * (s1 / s2);
    if (weights[i] > c) weights[i] = c;
  }
}

}  // namespace qv
