/*
 * Collects position-tagged fixes, sorts them and reads off a point between them.
 * InterpolateGeoTrack searches from the front, so the list has to go through SortGeoPoints first.
 */
#include "dataio/readers/geo_track.h"

#include <algorithm>
#include <cmath>

#include "numeric/interpolation.h"

namespace qv {

void AddUniqueGeoPoint(std::vector<GeoPoint>& points, double tolerance, double latitude,
                       double longitude, double position) {
  for (const GeoPoint& p : points)
    if (std::fabs(p.position - position) < tolerance) return;
  points.push_back({latitude, longitude, position});
}

void SortGeoPoints(std::vector<GeoPoint>& points) {
  std::stable_sort(points.begin(), points.end(),
                   [](const GeoPoint& a, const GeoPoint& b) { return a.position < b.position; });
}

complex InterpolateGeoTrack(const std::vector<GeoPoint>& points, double position) {
  if (points.empty()) return {0.0, 0.0};
  if (points.size() == 1) return {points[0].first, points[0].second};
  // Stops at the first fix not before the position; with fixes at 0, 10 and 20, position 12 gives
  // i = 2 and the pair 10 and 20.
  std::size_t i = 0;
  while (i < points.size() && points[i].position < position) ++i;
  std::size_t lo, hi;
  if (i == 0) {
    lo = 0;
    hi = 1;
  } else if (i == points.size()) {
    lo = points.size() - 2;
    hi = points.size() - 1;
  } else {
    lo = i - 1;
    hi = i;
  }
  const GeoPoint& a = points[lo];
  const GeoPoint& b = points[hi];
  return {LinInterp(position, a.position, b.position, a.first, b.first),
          LinInterp(position, a.position, b.position, a.second, b.second)};
}

double DegreesMinutesToDegrees(double value) {
  // Rounding towards zero keeps the sign on both parts: -4530 gives -45 and -0.30, hence -45.5.
  const double d = value > 0 ? std::floor(value / 100.0) : std::ceil(value / 100.0);
  return d + (value / 100.0 - d) * 100.0 / 60.0;
}

}  // namespace qv
