#include "engine/point_in_ring.h"

#include <cmath>

namespace qv {

// The same rule as PointInPolygon of the mesh, on complex points without copying them
// apart: the electrode search runs it for every electrode and element.
bool PointInRing(const arofcomplexM& ring, double x, double z) {
  const int n = ring.Length();
  if (n == 0) return false;
  for (const complex& p : ring)
    if (std::abs(p.re - x) < 1e-10 && std::abs(p.im - z) < 1e-10) return true;
  bool inside = false;
  for (int i = 0, prev = n - 1; i < n; prev = i++) {
    const complex& a = ring[i];
    const complex& b = ring[prev];
    const bool spans = (a.im <= z && z < b.im) || (b.im <= z && z < a.im);
    if (spans && a.re + (b.re - a.re) * (z - a.im) / (b.im - a.im) > x) inside = !inside;
  }
  return inside;
}

}  // namespace qv
