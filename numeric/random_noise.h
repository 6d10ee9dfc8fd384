#pragma once

#include <cstdint>
#include <functional>
#include <random>

// The synthetic noise that the writers add to calculated data: small values far more
// often than large ones, never beyond the amplitude.

namespace qv {

// The largest draw of the uniform integer generator the noise is made from.
inline constexpr int kNoiseDrawMax = 99999;

// RandomNoise(x): a real in [-x, x] clustered near 0, from two draws a and b of 0 ..
// 99999 (taken as fractions a·0.00001 and b·0.00001): the sign is + when a·0.00001 - 0.5
// is 0 or more, and the magnitude x·ln(1 - b)/ln(0.00001). Its fraction of x exceeds t
// with a probability of about 10^(-5t).
double RandomNoise(double x, const std::function<int()>& draw);

// +1 for x of 0 or more, otherwise -1.
double SignOf(double x);

// The uniform draws of 0 .. 99999 behind RandomNoise. A fixed seed repeats the same
// sequence (tests); without one the sequence differs from run to run.
class NoiseSource {
 public:
  NoiseSource() : generator_(std::random_device{}()) {}
  explicit NoiseSource(std::uint32_t seed) : generator_(seed) {}

  int Draw() { return digits_(generator_); }
  // RandomNoise(x) from this source's draws.
  double Noise(double x);

 private:
  std::mt19937 generator_;
  std::uniform_int_distribution<int> digits_{0, kNoiseDrawMax};
};

}  // namespace qv
