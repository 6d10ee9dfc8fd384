/*
 * Plane geometry helpers without any state between calls. PolygonArea and PolygonValueIntegral
 * walk the same fan of triangles from vertex 0 and add TriangleArea's unsigned areas, so they
 * expect polygons whose fan triangles do not overlap, such as convex ones. Fewer than three
 * vertices give 0.
 */
#include "layered/layer_geometry.h"

#include <algorithm>
#include <cmath>

#include "numeric/interpolation.h"

namespace qv {

namespace {

constexpr double kMargin = 1e-10;
constexpr double kGridTolerance = 1e-8;

bool Within(double v, double a, double b) {
  return v >= std::min(a, b) - kMargin && v <= std::max(a, b) + kMargin;
}

}  // namespace

double TriangleArea(const complex& a, const complex& b, const complex& c) {
  return std::fabs((b.re - a.re) * (c.im - a.im) - (c.re - a.re) * (b.im - a.im)) / 2;
}

double PolygonArea(const arofcomplexM& polygon) {
  double area = 0.0;
  for (int k = 1; k + 1 < polygon.Length(); ++k)
    area += TriangleArea(polygon[0], polygon[k], polygon[k + 1]);
  return area;
}

bool IntersectSegments(const complex& a1, const complex& a2, const complex& b1, const complex& b2,
                       complex& at) {
  // Cheap rejection by bounding boxes, without a margin; boxes that just touch go on.
  if (std::min(a1.re, a2.re) > std::max(b1.re, b2.re) ||
      std::min(b1.re, b2.re) > std::max(a1.re, a2.re) ||
      std::min(a1.im, a2.im) > std::max(b1.im, b2.im) ||
      std::min(b1.im, b2.im) > std::max(a1.im, a2.im))
    return false;
  const double d = (a1.re - a2.re) * (b1.im - b2.im) - (a1.im - a2.im) * (b1.re - b2.re);
  // Collinear segments end here too, even when they overlap.
  if (d == 0 || !std::isfinite(d)) return false;
  const double ga = a1.re * a2.im - a1.im * a2.re;
  const double gb = b1.re * b2.im - b1.im * b2.re;
  // Crossing of the two infinite lines by determinants: (0,0)-(2,2) and (0,2)-(2,0) give d = -8,
  // ga = 0, gb = -4 and the point (1,1).
  const complex p{(ga * (b1.re - b2.re) - (a1.re - a2.re) * gb) / d,
                  (ga * (b1.im - b2.im) - (a1.im - a2.im) * gb) / d};
  // The point must lie on both segments. The margin absorbs rounding where a segment is horizontal
  // or vertical and one range has no width.
  if (!Within(p.re, a1.re, a2.re) || !Within(p.re, b1.re, b2.re) || !Within(p.im, a1.im, a2.im) ||
      !Within(p.im, b1.im, b2.im))
    return false;
  at = p;
  return true;
}

double PolygonValueIntegral(const arofcomplexM& polygon, const arofcomplexM& profile) {
  double sum = 0.0;
  for (int k = 1; k + 1 < polygon.Length(); ++k) {
    const complex &a = polygon[0], &b = polygon[k], &c = polygon[k + 1];
    // Exact while the profile is linear across the triangle; a node inside it makes this an
    // approximation.
    const double mean = (InterpolatePairs(profile, a.re) + InterpolatePairs(profile, b.re) +
                         InterpolatePairs(profile, c.re)) /
                        3;
    sum += TriangleArea(a, b, c) * mean;
  }
  return sum;
}

bool GridsDiffer(const ararofdoubleM& a, const ararofdoubleM& b) {
  if (a.Length() != b.Length()) return true;
  for (int i = 0; i < a.Length(); ++i) {
    if (a[i].Length() != b[i].Length()) return true;
    for (int j = 0; j < a[i].Length(); ++j) {
      const double d = std::fabs(a[i][j] - b[i][j]);
      // Written negated so that a NaN difference counts as a change.
      if (!(d <= kGridTolerance)) return true;
    }
  }
  return false;
}

}  // namespace qv
