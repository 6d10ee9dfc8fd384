#pragma once

#include "numeric/arrays.h"

// Point in a closed ring of (x, z) points.
namespace qv {

// Whether (x, z) lies in `ring` ((x, z) in (re, im); the last point joins the first): a
// point within 1e-10 of a vertex in both coordinates is inside, otherwise the even-odd
// rule of a ray in +x direction (the mesh's point-in-polygon test). An empty ring holds
// nothing.
bool PointInRing(const arofcomplexM& ring, double x, double z);

}  // namespace qv
