/*
 * Tests whether a point lies in a polygon and turns its position in an element's split triangles
 * into four corner weights; the vertex tolerance of PointInPolygon therefore also decides which
 * triangles contribute.
 */
#include "engine/mesh_point_location.h"

#include <cmath>
#include <cstddef>

namespace qv {

bool PointInPolygon(double px, double pz, std::span<const double> xs, std::span<const double> zs) {
  const std::size_t n = xs.size() < zs.size() ? xs.size() : zs.size();
  if (n == 0) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (std::abs(xs[i] - px) < 1e-10 && std::abs(zs[i] - pz) < 1e-10) return true;
  bool inside = false;
  std::size_t prev = n - 1;
  for (std::size_t i = 0; i < n; prev = i++) {
    const double xi = xs[i], zi = zs[i], xp = xs[prev], zp = zs[prev];
    const bool spans = (zi <= pz && pz < zp) || (zp <= pz && pz < zi);
    // spans excludes zi == zp, so the divisor is not zero. An edge from (4, 0) to (2, 2) meets pz
    // = 1 at x = 3 and toggles only for px < 3.
    if (spans && xi + (xp - xi) * (pz - zi) / (zp - zi) > px) inside = !inside;
  }
  return inside;
}

std::array<double, 4> ElementPointWeights(const ElementCorners& x, const ElementCorners& z,
                                          double px, double pz) {
  std::array<double, 4> sums{};
  for (const auto& tri : kSplitTriangles) {
    const double tx[3] = {x[tri[0]], x[tri[1]], x[tri[2]]};
    const double tz[3] = {z[tri[0]], z[tri[1]], z[tri[2]]};
    if (!PointInPolygon(px, pz, tx, tz)) continue;
    const double twice = TwiceSignedArea(tx[0], tz[0], tx[1], tz[1], tx[2], tz[2]);
    if (twice == 0.0) continue;  // a collapsed triangle interpolates nothing
    for (int v = 0; v < 3; ++v) {
      const int a = (v + 1) % 3, b = (v + 2) % 3;
      // Both areas change sign with the winding, so the ratio does not depend on it.
      sums[tri[v]] += TwiceSignedArea(px, pz, tx[a], tz[a], tx[b], tz[b]) / twice;
    }
  }
  // Each containing triangle adds 1, so a point on a shared edge totals 2 and gets the average.
  const double total = sums[0] + sums[1] + sums[2] + sums[3];
  std::array<double, 4> weights{};
  if (total == 0.0) return weights;
  for (int k = 0; k < 4; ++k) {
    const double w = sums[k] / total;
    weights[k] = std::abs(w) > 0.001 ? w : 0.0;
  }
  return weights;
}

}  // namespace qv
