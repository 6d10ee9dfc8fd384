#pragma once

#include "numeric/arrays.h"
#include "numeric/point_in_polygon.h"

// Plane geometry of the layered model on the mesh: polygons are arrays of (x, z) pairs
// (x in re, z in im, z downward), closed implicitly.
namespace qv {

// |(xb - xa)(zc - za) - (xc - xa)(zb - za)| / 2.
double TriangleArea(const complex& a, const complex& b, const complex& c);
// The sum of the fan triangles (p0, pk, pk+1).
double PolygonArea(const arofcomplexM& polygon);
// The crossing of segments a1-a2 and b1-b2 into `at`; false where they do not meet
// (ranges compared with a margin of 1e-10) or are parallel.
bool IntersectSegments(const complex& a1, const complex& a2, const complex& b1, const complex& b2,
                       complex& at);
// The fan integral of a piecewise-linear profile ((x, v) nodes, constant beyond the
// ends) over the polygon: each fan triangle's area times the mean of the profile at its
// three vertices' x.
double PolygonValueIntegral(const arofcomplexM& polygon, const arofcomplexM& profile);
// True as soon as an element differs by more than 1e-8 or is no number; grids of other
// shapes differ.
bool GridsDiffer(const ararofdoubleM& a, const ararofdoubleM& b);

}  // namespace qv
