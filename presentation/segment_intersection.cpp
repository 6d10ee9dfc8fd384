/*
 * Solves both segments' parametric equations by determinants and accepts the crossing only when
 * both parameters lie in 0 to 1.
 */
#include "presentation/segment_intersection.h"

#include <cmath>

namespace qv {

bool SegmentIntersection(complex p1, complex p2, complex q1, complex q2, complex& crossing) {
  const double a = p1.re, e = p1.im, b = p2.re, f = p2.im;
  const double g = q1.re, c = q1.im, g2 = q2.re, c2 = q2.im;
  const double den = (a - b) * (c2 - c) - (e - f) * (g2 - g);
  if (std::abs(den) < 1e-15) return false;
  // For (0,0)-(2,2) against (0,2)-(2,0), den is 8, t and u are 0.5, and the crossing is (1,1).
  const double t = ((c2 - c) * (a - g) - (g2 - g) * (e - c)) / den;
  const double u = ((a - b) * (e - c) - (e - f) * (a - g)) / den;
  if (!(t >= 0 && t <= 1 && u >= 0 && u <= 1)) return false;  // NaN never meets
  crossing = complex{a + t * (b - a), e + t * (f - e)};
  return true;
}

}  // namespace qv
