/*
 * Computes tick positions and their labels with stateless functions. On a linear axis a raw step
 * is rounded up to a nice increment, which then serves LinearTicks, LinearMinorTicks and
 * DecimalsForIncrement, and the decimals go to FormatTickValue. Logarithmic axes work on whole
 * decades instead. The tick functions return an empty list for a reversed range or for one that
 * would yield far too many ticks. Many checks have the form !(a > b) so that NaN fails them as
 * well.
 */
#include "platform/chart/axis_ticks.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace qv::platform {
namespace {

constexpr double kNiceMantissas[] = {1.0, 2.0, 5.0};

}  // namespace

double NiceIncrementAtLeast(double step) {
  if (!(step > 0) || !std::isfinite(step)) return 1.0;
  // The power of ten at or below the step. For a step of 7 it is 1; 1, 2 and 5 are too small, so
  // the next decade supplies 10.
  double decade = std::pow(10.0, std::floor(std::log10(step)));
  for (int guard = 0; guard < 3; ++guard, decade *= 10.0) {
    for (double m : kNiceMantissas) {
      // A relative tolerance keeps 0.3 from becoming 0.5 through rounding of 0.1 * 3.
      if (m * decade >= step * (1.0 - 1e-9)) return m * decade;
    }
  }
  return 10.0 * decade;
}

double NextNiceIncrement(double increment) {
  // The factor must exceed the tolerance in NiceIncrementAtLeast, or the same increment would come
  // back: 2 becomes 2.0000002 and yields 5.
  return NiceIncrementAtLeast(increment * 1.0000001 + 1e-300);
}

std::vector<double> LinearTicks(double min, double max, double increment) {
  std::vector<double> ticks;
  if (!(increment > 0) || !(max >= min)) return ticks;
  const double tolerance = increment * 1e-6;
  // first and last are multiples, not values. A range of 0.3 to 1.0 with increment 0.2 gives 2 and
  // 5, hence the ticks 0.4, 0.6, 0.8 and 1.0.
  const double first = std::ceil((min - tolerance) / increment);
  const double last = std::floor((max + tolerance) / increment);
  if (!(last - first <= 10000)) return ticks;  // a caller error; never flood the painter
  // Counted, not stepped: beyond 2^53 adding 1 to k no longer changes it.
  const long long count = static_cast<long long>(last - first);
  for (long long i = 0; i <= count; ++i) {
    // Multiplying afresh for each tick keeps rounding errors from adding up along the axis.
    double v = (first + static_cast<double>(i)) * increment;
    if (std::abs(v) < increment * 1e-9) v = 0.0;
    ticks.push_back(v);
  }
  return ticks;
}

std::vector<double> LinearMinorTicks(double min, double max, double increment, int count) {
  std::vector<double> ticks;
  if (count <= 0 || !(increment > 0) || !(max >= min)) return ticks;
  // Starts below min so that minor ticks ahead of the first labelled tick are found; the range
  // test in the loop drops the surplus.
  const double first = std::floor(min / increment) - 1;
  const double last = std::ceil(max / increment);
  if (!(last - first <= 10000)) return ticks;
  // Minor ticks split an interval into count + 1 parts: 4 of them in an increment of 10 lie at 2,
  // 4, 6 and 8.
  const double step = increment / (count + 1);
  const long long steps = static_cast<long long>(last - first);
  for (long long j = 0; j <= steps; ++j) {
    const double k = first + static_cast<double>(j);
    for (int i = 1; i <= count; ++i) {
      double v = k * increment + i * step;
      if (v >= min && v <= max) ticks.push_back(v);
    }
  }
  return ticks;
}

std::vector<double> LogTicks(double min, double max, int level) {
  std::vector<double> ticks;
  if (!(min > 0) || !(max >= min)) return ticks;
  // The small offsets stop a rounding error in log10 from adding a decade when a limit is itself a
  // power of ten. For 20 to 300 the decades are 1 to 3, and level 0 leaves 20, 50, 100 and 200.
  const double lo = std::floor(std::log10(min) + 1e-9);
  const double hi = std::ceil(std::log10(max) - 1e-9);
  if (hi - lo > 600) return ticks;
  const double tolerance = 1e-9;
  auto inside = [&](double v) { return v >= min * (1 - tolerance) && v <= max * (1 + tolerance); };
  if (level <= 0) {
    for (double e = lo; e <= hi; e += 1.0) {
      for (double m : kNiceMantissas) {
        double v = m * std::pow(10.0, e);
        if (inside(v)) ticks.push_back(v);
      }
    }
    return ticks;
  }
  const int every = level;
  for (double e = lo; e <= hi; e += 1.0) {
    // Counted from 10^0 and not from lo, so ticks stay on the same decades while the range moves:
    // level 3 gives 0.001, 1 and 1000.
    if (std::fmod(std::abs(e), every) != 0.0) continue;
    double v = std::pow(10.0, e);
    if (inside(v)) ticks.push_back(v);
  }
  return ticks;
}

std::vector<double> LogMinorTicks(double min, double max) {
  std::vector<double> ticks;
  if (!(min > 0) || !(max >= min)) return ticks;
  const double lo = std::floor(std::log10(min));
  const double hi = std::ceil(std::log10(max));
  if (hi - lo > 60) return ticks;  // too many decades for minor ticks to mean anything
  for (double e = lo; e <= hi; e += 1.0) {
    // Starting at 2 leaves out the powers of ten.
    for (int m = 2; m <= 9; ++m) {
      double v = m * std::pow(10.0, e);
      if (v > min && v < max) ticks.push_back(v);
    }
  }
  return ticks;
}

int DecimalsForIncrement(double increment) {
  if (!(increment > 0) || !std::isfinite(increment)) return 0;
  // Nice increments are m·10^k with m in {1, 2, 5}: -k decimals show them exactly.
  int d = static_cast<int>(-std::floor(std::log10(increment) + 1e-9));
  // 0.05 gives floor(-1.30) = -2 and so 2 decimals; 20 gives -1, which the clamp raises to 0.
  return std::clamp(d, 0, 15);
}

std::string FormatTickValue(double value, int decimals) {
  if (!std::isfinite(value)) return "";
  char buffer[64];
  const double magnitude = std::abs(value);
  // Tiny values switch to exponent form only if more than 9 decimals are wanted; otherwise 1e-12
  // with 2 decimals is simply "0.00". At the large end 2.5e15 becomes "2.5E15".
  if (magnitude != 0.0 && (magnitude >= 1e15 || (magnitude < 1e-9 && decimals > 9))) {
    int exponent = static_cast<int>(std::floor(std::log10(magnitude)));
    double mantissa = value / std::pow(10.0, exponent);
    auto [p, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, mantissa, std::chars_format::general, 6);
    std::string s(buffer, p);
    return s + "E" + std::to_string(exponent);
  }
  decimals = std::clamp(decimals, 0, 15);
  auto [p, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  std::string s(buffer, p);
  // "-0", "-0.00" and the like are zero.
  if (s.front() == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
  return s;
}

}  // namespace qv::platform
