#include "numeric/polyline.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace qv {

namespace {

PlanPoint Between(const PlanPoint& p0, const PlanPoint& p1, double a, double b, double f) {
  const double t = (f - a) / (b - a);
  return {p0.x + (p1.x - p0.x) * t, p0.y + (p1.y - p0.y) * t};
}

}  // namespace

PlanPoint PolylinePointAt(const std::vector<PlanPoint>& line, double fraction) {
  if (line.empty()) return {};
  double length = 0.0;
  for (std::size_t i = 1; i < line.size(); ++i)
    length += std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y);
  if (!(length > 0.0) || !std::isfinite(length) || !std::isfinite(fraction)) return line.front();

  // Walk the segments that have a length; a zero-length one can neither match nor carry an
  // extrapolation.
  double a = 0.0;
  double lastA = 0.0, lastB = 0.0;
  std::size_t last = 0;
  for (std::size_t i = 1; i < line.size(); ++i) {
    const double segment = std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y);
    if (!(segment > 0.0)) continue;
    const double b = a + segment / length;
    // Below 0 the first segment matches too, and the same formula extends it backwards.
    if (fraction <= b + 1e-7) return Between(line[i - 1], line[i], a, b, fraction);
    lastA = a;
    lastB = b;
    last = i;
    a = b;
  }
  return Between(line[last - 1], line[last], lastA, lastB, fraction);
}

PlanPoint PolylinePointAt(const std::vector<double>& xs, const std::vector<double>& ys,
                          double fraction) {
  std::vector<PlanPoint> line(std::min(xs.size(), ys.size()));
  for (std::size_t i = 0; i < line.size(); ++i) line[i] = {xs[i], ys[i]};
  return PolylinePointAt(line, fraction);
}

}  // namespace qv
