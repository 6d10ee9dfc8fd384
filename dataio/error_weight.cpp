#include "dataio/error_weight.h"

#include <cmath>

namespace qv {

double ErrorWeight(bool absoluteError, double value, double error) {
  if (error == 0.0 || !std::isfinite(value) || !std::isfinite(error)) return 1.0;
  const double e = absoluteError ? error : std::fabs(value * error / 100.0);
  const double d = 2.0 * std::fabs(e);
  const double c = std::fabs(value);
  if (d == 0.0 || !std::isfinite(d)) return 1.0;
  return c >= d ? (1.0 - d / c) / 2.0 + 0.5 : c / d / 2.0;
}

}  // namespace qv
