#pragma once

#include <vector>

#include "numeric/arrays.h"

// The water over a survey on or under water, as a polygon in the model section's
// coordinates (x along the line, z the section's vertical coordinate, growing downward).
namespace qv {

// The surface (x_i, s_i) from the first x node to the last, then back from the last to
// the first the points (x_i, min(waterSurfaceZ, s_i)): the water between its surface and
// the ground. Empty when there is no water (waterLevel the no-value mark), when
// |waterSurfaceZ| exceeds 100000, or without surface values at the x nodes. Where the
// ground lies above the water everywhere the polygon has no area.
std::vector<complex> WaterBodyOutline(const arofdoubleM& xNodes, const arofdoubleM& surface,
                                      double waterLevel, double waterSurfaceZ);

}  // namespace qv
