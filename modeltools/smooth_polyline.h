#pragma once

#include "numeric/arrays.h"

// The smoothing of the user's cutting line: every interior point is replaced by three
// points of a quadratic curve between the midpoints of its two segments.

namespace qv {

// A new array of 3n - 3 points for n > 2 points: the first point, per interior point
// P three points P + a (M0 - P) + b (M1 - P) between the midpoints M0, M1 of its
// segments, with (a, b) = (1, 0), (0.5625, 0.0625), (0.0625, 0.5625), then the last
// midpoint and the last point. A copy for two points or fewer.
arofcomplexM SmoothPolyline(const arofcomplexM& points);

}  // namespace qv
