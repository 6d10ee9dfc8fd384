/*
 * Traces the water as a closed band: forward along the ground surface, then back along the water
 * level.
 */
#include "presentation/water_body.h"

#include <algorithm>
#include <cmath>

#include "numeric/arrays.h"

namespace qv {

std::vector<complex> WaterBodyOutline(const arofdoubleM& xNodes, const arofdoubleM& surface,
                                      double waterLevel, double waterSurfaceZ) {
  const int n = xNodes.Length();
  // The negated comparison also turns away a NaN level.
  if (waterLevel == NoValue || !(std::abs(waterSurfaceZ) <= 100000.0) || n == 0 ||
      surface.Length() != n)
    return {};
  std::vector<complex> outline;
  outline.reserve(2 * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) outline.push_back(complex{xNodes[i], surface[i]});
  // With z downward, ground at 5 under water at 2 gives 2; ground at 1 gives 1, closing the band
  // there.
  for (int i = n - 1; i >= 0; --i)
    outline.push_back(complex{xNodes[i], std::min(waterSurfaceZ, surface[i])});
  return outline;
}

}  // namespace qv
