#pragma once

#include "numeric/arrays.h"

// Distances measured along the ground of a topography line, and their conversion
// into horizontal positions. The line is a list of (x, z) points (complex: re = x,
// im = z); it is taken as level beyond its first and last points.

namespace qv {

// Length along the topography between x1 and x2 (in either order). Without
// topography the ground is flat and the result is |x2 - x1|.
double TopoDistance(const arofcomplexM& topography, double x1, double x2);

// Turns distances along the ground into horizontal positions: the distance
// `referenceDistance` is counted at the horizontal position `referenceX`, and each
// distance d lies |d - referenceDistance| along the ground from there, towards larger
// x for d >= referenceDistance. Positions within 1e-10 of 0 are 0.
arofdoubleM TopoDistancesToX(const arofcomplexM& topography, double referenceX,
                             double referenceDistance, const arofdoubleM& distances);

// Piecewise-linear y at x on ascending xs: the segment holding x (the later one on a
// shared node), the first or last segment extended outside; 0 for empty arrays, the
// only y for one point.
double LinearLookup(const arofdoubleM& xs, const arofdoubleM& ys, double x);

}  // namespace qv
