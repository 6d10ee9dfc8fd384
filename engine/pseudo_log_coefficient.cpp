#include "engine/pseudo_log_coefficient.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qv {
namespace {

// Sum of |s(x) - s(y)| over the pairs of one sign group: s is increasing in the
// magnitude, so over the magnitudes sorted ascending the sum is sum_j s_j (2 j - n + 1).
double GroupSpread(const std::vector<double>& sorted, double a) {
  const double n = static_cast<double>(sorted.size());
  double sum = 0.0;
  for (std::size_t j = 0; j < sorted.size(); ++j)
    sum += std::log10(sorted[j] / a + 1.0) * (2.0 * static_cast<double>(j) - n + 1.0);
  return sum;
}

}  // namespace

double PseudoLogCoefficient(const arofdoubleM& values) {
  std::vector<double> positive, negative;
  const int count = std::min(values.Length(), kMaxCoefficientValues);
  for (int i = 0; i < count; ++i) {
    const double v = values[i];
    if (v == 0.0 || v == NoValue || !std::isfinite(v)) continue;
    (v > 0.0 ? positive : negative).push_back(std::abs(v));
  }
  if (positive.empty() && negative.empty()) return 1.0;
  std::sort(positive.begin(), positive.end());
  std::sort(negative.begin(), negative.end());
  const double smallest = std::min(positive.empty() ? HUGE_VAL : positive.front(),
                                   negative.empty() ? HUGE_VAL : negative.front());
  const double largest =
      std::max(positive.empty() ? 0.0 : positive.back(), negative.empty() ? 0.0 : negative.back());
  auto spread = [&](double a) { return GroupSpread(positive, a) + GroupSpread(negative, a); };

  double a = smallest / 5.0;
  const double first = spread(a);
  // Without two distinct magnitudes of one sign there is no spread to lose: a grows to
  // the first doubling above the largest magnitude.
  for (;;) {
    if (a > largest) return a;
    a *= 2.0;
    if (first > 0.0 && spread(a) / first < 0.8) return a;
  }
}

}  // namespace qv
