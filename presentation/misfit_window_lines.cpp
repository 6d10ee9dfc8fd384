/*
 * Computes the numbers behind a cross plot and a histogram of misfits: a common range for both
 * axes, the end points of the diagonal and its threshold lines, and counts in bins placed
 * symmetrically about zero.
 */
#include "presentation/misfit_window_lines.h"

#include <algorithm>
#include <cmath>

#include "numeric/arrays.h"
#include "numeric/number_text.h"

namespace qv {

bool CrossPlotRange(const std::vector<double>& xs, const std::vector<double>& ys, double& lo,
                    double& hi) {
  if (xs.empty() && ys.empty()) return false;
  lo = 1e300;
  hi = -1e300;
  for (const double x : xs) {
    lo = std::min(lo, x);
    hi = std::max(hi, x);
  }
  for (const double y : ys) {
    lo = std::min(lo, y);
    hi = std::max(hi, y);
  }
  return true;
}

std::vector<CrossPlotPoint> MisfitCrossPlotLines(double lo, double hi, double threshold, bool ip) {
  std::vector<CrossPlotPoint> points{{lo, lo, false}, {hi, hi, true}};
  if (threshold == NoValue) return points;
  const double g = threshold;
  if (ip) {
    points.push_back({lo, lo + g, false});
    points.push_back({hi, hi + g, true});
    points.push_back({lo, lo - g, false});
    points.push_back({hi, hi - g, false});
  } else {
    // A threshold of 5 gives r = 1.1, so the lines run at 1.1 times the diagonal and at the
    // diagonal divided by 1.1.
    const double r = 1.0 + 2.0 * g / 100.0;
    points.push_back({lo, lo * r, false});
    points.push_back({hi, hi * r, true});
    points.push_back({lo, lo / r, false});
    points.push_back({hi, hi / r, false});
  }
  return points;
}

double ReadMisfitThreshold(std::string_view text) {
  const double value = StrToValue(text, 0, 100, true);
  // A negative entry becomes the no-value mark, for which the cross plot gets its diagonal alone.
  if (value == NoValue || value < 0) return NoValue;
  return value;
}

MisfitHistogram BuildMisfitHistogram(const std::vector<double>& misfits, int n) {
  n = std::clamp(n, 1, 100);
  double lowest = 1000.0, highest = -1000.0;
  for (const double v : misfits) {
    lowest = std::min(lowest, v);
    highest = std::max(highest, v);
  }
  MisfitHistogram h;
  h.R = std::max(std::abs(lowest), std::abs(highest));
  // Misfits that are all zero, or an infinite one, would otherwise give an unusable bin width.
  if (!(h.R > 0.0) || !std::isfinite(h.R)) h.R = 1.0;
  const double width = h.R / n;
  h.counts.assign(static_cast<size_t>(2 * n), 0);
  for (const double v : misfits) {
    // With R = 10 and n = 5 the width is 2, and a misfit of 3 lands in bin 6, centred on 3. The
    // value R itself rounds to 10 and is clamped to the last bin, 9.
    const double at = std::nearbyint((v + h.R) / width - 0.5);
    const int bin = std::isfinite(at) ? static_cast<int>(std::clamp(at, 0.0, 2.0 * n - 1)) : 0;
    ++h.counts[static_cast<size_t>(bin)];
  }
  for (int j = 0; j < 2 * n; ++j) h.positions.push_back(-h.R + (j + 0.5) * width);
  return h;
}

}  // namespace qv
