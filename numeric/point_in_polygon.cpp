/*
 * Counts the ring edges that a ray from the point towards larger re crosses; an odd count means
 * inside.
 */
#include "numeric/point_in_polygon.h"

#include <cmath>

namespace qv {

bool PointInPolygon(const complex& p, const arofcomplexM& v) {
  const int n = v.Length();
  for (int i = 0; i < n; ++i)
    if (std::abs(p.re - v[i].re) <= 1e-10 && std::abs(p.im - v[i].im) <= 1e-10) return false;
  bool inside = false;
  for (int i = 0, j = n - 1; i < n; j = i++) {
    // Half-open in im: a vertex at the ray's height is not counted twice, and a horizontal edge
    // never reaches the division.
    const bool spans = (v[i].im <= p.im && p.im < v[j].im) || (v[j].im <= p.im && p.im < v[i].im);
    if (!spans) continue;
    const double xc = v[i].re + (v[j].re - v[i].re) * (p.im - v[i].im) / (v[j].im - v[i].im);
    if (xc > p.re) inside = !inside;
  }
  return inside;
}

}  // namespace qv
