/*
 * Plane geometry on points held as complex numbers (re horizontal, im vertical), and a list of
 * logarithmic factors per neighbour. The crossing test settles shared ends and separate extents by
 * plain comparison before it needs orientation signs. The intersection makes no such test, so its
 * lines must not be parallel.
 */
#include "engine/boundary_geometry.h"

#include <algorithm>
#include <cmath>

#include "numeric/orientation.h"

namespace qv {

namespace {

bool SamePoint(const complex& p, const complex& q) {
  return p.re == q.re && p.im == q.im;
}

// Which side of the line through a and b the point p lies on (true: the non-negative one).
bool OnNonNegativeSide(const complex& a, const complex& b, const complex& p) {
  return OrientationSign(a.re, a.im, b.re, b.im, p.re, p.im) >= 0;
}

}  // namespace

bool SegmentsCross(const complex& a, const complex& b, const complex& c, const complex& d) {
  if (SamePoint(a, c) || SamePoint(a, d) || SamePoint(b, c) || SamePoint(b, d)) return false;
  const double xLo = std::min(a.re, b.re), xHi = std::max(a.re, b.re);
  const double zLo = std::min(a.im, b.im), zHi = std::max(a.im, b.im);
  if ((c.re > xHi && d.re > xHi) || (c.re < xLo && d.re < xLo)) return false;
  if ((c.im > zHi && d.im > zHi) || (c.im < zLo && d.im < zLo)) return false;
  // A point exactly on the line counts as non-negative, so collinear segments give false even
  // where they overlap.
  if (OnNonNegativeSide(a, b, c) == OnNonNegativeSide(a, b, d)) return false;
  return OnNonNegativeSide(c, d, a) != OnNonNegativeSide(c, d, b);
}

complex LineIntersection(const complex& a, const complex& b, const complex& c, const complex& d) {
  const double dax = a.re - b.re, daz = a.im - b.im;
  const double dbx = c.re - d.re, dbz = c.im - d.im;
  const double ca = a.re * b.im - a.im * b.re;
  const double cb = c.re * d.im - c.im * d.re;
  // Zero for parallel lines. For (0,0)-(2,2) and (0,2)-(2,0), det is -8 and both coordinates come
  // out as -8 / -8 = 1.
  const double det = dax * dbz - daz * dbx;
  return complex{(ca * dbx - cb * dax) / det, (ca * dbz - cb * daz) / det};
}

arofcomplexM MakeRectRing(double xa, double xb, double za, double zb) {
  return arofcomplexM{complex{xa, za}, complex{xb, za}, complex{xb, zb}, complex{xa, zb}};
}

void AddBoundaryFactor(BoundaryFactorList& list, std::int32_t neighbour, double q) {
  if (neighbour == -1) return;
  // Adding logarithms multiplies the factors: 0.5 then 0.2, both above the floor, leave ln 0.1
  // with a Count of 2.
  const double lnq = std::log(std::max(q, kSmallestBoundaryFactor));
  for (BoundaryFactor& f : list)
    if (f.Neighbour == neighbour) {
      f.Count += 1;
      f.Factor += lnq;
      return;
    }
  list.Append({neighbour, lnq, 1});
}

}  // namespace qv
