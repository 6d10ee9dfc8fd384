#pragma once

#include "numeric/arrays.h"

namespace qv {

// Even-odd rule for a closed ring of (x, z) points (the last joins the first); a point on
// a vertex (within 1e-10) counts as outside, an empty ring holds nothing.
bool PointInPolygon(const complex& point, const arofcomplexM& ring);

}  // namespace qv
