/*
 * Computes the plotted values, error bars and threshold-based weights of the readings.
 * PrepareWeightPoints runs first, as it fills the voltage and inverse factor that
 * ApplyWeightThreshold reads.
 */
#include "presentation/weight_points.h"

#include <algorithm>
#include <cmath>

#include "dataio/error_weight.h"
#include "numeric/arrays.h"

namespace qv {

bool ErrorBarBounds(double value, double weight, double& upper, double& lower) {
  upper = lower = value;
  if (value == 0.0 || value == NoValue || !std::isfinite(value)) return false;
  if (weight >= 1.0) return true;
  const double w = std::max(weight, 0.001);
  const double f = 2.0 * (1.0 - w) * value;
  // For value 10 and weight 0.5, f is 10 and g is 20 / 10 = 2, so the bar runs from 5 to 20.
  const double g = std::max(std::abs(value + f), value - f) / std::abs(value);
  upper = value * g;
  lower = value / g;
  return true;
}

WeightThresholds PrepareWeightPoints(std::vector<WeightPoint>& points) {
  // Without points both thresholds stay at 1e30.
  double vMin = 1e30, kMin = 1e30;
  for (WeightPoint& p : points) {
    const bool known = p.current != NoValue && p.current != 1.0 && p.current != 0.0;
    p.voltage = known ? std::abs(p.current * p.observed) : std::abs(p.observed);
    p.newWeight = p.weight;
    p.invK = 1.0 / std::abs(p.invK);
    vMin = std::min(vMin, p.voltage);
    kMin = std::min(kMin, p.invK);
  }
  return {vMin, kMin};
}

void ApplyWeightThreshold(std::vector<WeightPoint>& points, double threshold, int mode) {
  for (WeightPoint& p : points)
    p.newWeight = ErrorWeight(true, threshold / 8.0, mode == 0 ? p.voltage : p.invK);
}

}  // namespace qv
