#include "dataio/point_sets.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

bool Near(complex a, complex b, double tolerance) {
  return std::fabs(a.re - b.re) < tolerance && std::fabs(a.im - b.im) < tolerance;
}

}  // namespace

void AddUniqueInt(arofintM& values, std::int32_t key) {
  if (std::find(values.begin(), values.end(), key) == values.end()) values.Append(key);
}

void AddUniqueXZPoint(arofcomplexM& points, complex point, double tolerance) {
  if (point.re == NoValue) return;
  for (const complex& p : points)
    if (Near(p, point, tolerance)) return;
  points.Append(point);
}

void AddUniquePair(arofcomplexM& pairs, complex pair, double tolerance) {
  if (pair.re == NoValue) return;
  for (const complex& p : pairs)
    if (std::fabs(p.re - pair.re) < tolerance) return;
  pairs.Append(pair);
}

int FindXZPointIndex(const arofcomplexM& points, complex point, double tolerance) {
  if (point.re == NoValue) return 0;
  int found = 0;
  for (int i = 0; i < points.Length(); ++i)
    if (Near(points[i], point, tolerance)) found = i;
  return found;
}

void AddUniqueValue(arofdoubleM& values, double tolerance, double value) {
  if (value == NoValue) return;
  for (double v : values)
    if (std::fabs(v - value) < tolerance) return;
  values.Append(value);
}

void SortPointsByX(arofcomplexM& points) {
  // A stable sort gives the same order as exchanging neighbours until nothing moves,
  // without its quadratic time on long topography lines. NaN is ordered last so that
  // the comparison stays a strict weak order.
  std::stable_sort(points.begin(), points.end(), [](const complex& a, const complex& b) {
    if (std::isnan(a.re)) return false;
    if (std::isnan(b.re)) return true;
    return a.re < b.re;
  });
}

}  // namespace qv
