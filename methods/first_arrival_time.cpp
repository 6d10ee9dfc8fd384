/*
 * Finds the earliest arrival by trying the direct wave, then each deeper layer as refractor.
 */
#include "methods/first_arrival_time.h"

#include <algorithm>
#include <cmath>

namespace qv {

double FirstArrivalTime(const std::vector<double>& s, const std::vector<double>& h, double x) {
  if (s.empty()) return 0.0;
  double best = x * s[0];
  const std::size_t layers = std::min(s.size(), h.size() + 1);
  for (std::size_t k = 1; k < layers; ++k) {
    bool refracts = true;
    for (std::size_t j = 0; j < k && refracts; ++j) refracts = s[j] * s[j] - s[k] * s[k] > 0;
    if (!refracts) continue;
    double time = 0.0, reach = 0.0;
    for (std::size_t j = 0; j < k; ++j) {
      const double xj = h[j] * s[k] / std::sqrt(s[j] * s[j] - s[k] * s[k]);
      time += 2 * s[j] * std::sqrt(h[j] * h[j] + xj * xj);
      reach += 2 * xj;
    }
    // Slownesses 1 and 0.5, thickness 1, offset 10: reach 1.155, time 2.309 + 0.5 · 8.845 = 6.73,
    // which beats the direct 10.
    if (x - reach > 0) best = std::min(best, time + s[k] * (x - reach));
  }
  return best;
}

}  // namespace qv
