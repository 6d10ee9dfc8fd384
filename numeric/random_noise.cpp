#include "numeric/random_noise.h"

#include <algorithm>
#include <cmath>

namespace qv {

double RandomNoise(double x, const std::function<int()>& draw) {
  const double a = draw() * 0.00001;
  double b = draw() * 0.00001;
  if (b >= 1.0) b -= 0.00001;
  // The fraction reaches 1 at b = 0.99999; rounding must not carry it beyond.
  const double fraction = std::min(1.0, std::log(1.0 - b) / std::log(0.00001));
  return SignOf(a - 0.5) * x * fraction;
}

double SignOf(double x) {
  return x >= 0.0 ? 1.0 : -1.0;
}

double NoiseSource::Noise(double x) {
  return RandomNoise(x, [this] { return Draw(); });
}

}  // namespace qv
