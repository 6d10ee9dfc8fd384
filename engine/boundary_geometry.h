#pragma once

#include <cstdint>

#include "numeric/arrays.h"

// Plane geometry of the a-priori boundary lines: segment crossings, the intersection of
// two lines, and the per-parameter lists of the factors by which the lines weaken the
// smoothing towards a neighbour. Points are (x, z) in (re, im), z the section's vertical
// coordinate. The model-section smoothing between boundaries uses the same crossing
// rule.
namespace qv {

// Whether the segments a-b and c-d cross: never when an end point of one equals an end
// point of the other exactly, nor when c and d both lie beyond the same side of the
// bounding box of a-b; otherwise when c and d lie on different sides of the line through
// a and b and a and b on different sides of the line through c and d, a point on a line
// counting with the non-negative side. The sides are decided exactly (OrientationSign),
// so collinear and touching segments follow these rules however the points round.
bool SegmentsCross(const complex& a, const complex& b, const complex& c, const complex& d);

// The intersection of the straight lines through a, b and through c, d (the determinant
// formula); not finite for parallel lines.
complex LineIntersection(const complex& a, const complex& b, const complex& c, const complex& d);

// The ring (xa, za), (xb, za), (xb, zb), (xa, zb).
arofcomplexM MakeRectRing(double xa, double xb, double za, double zb);

// One neighbour's entry of a parameter's factor list: while collecting, the sum of the
// natural logarithms of the factors and their count; afterwards the factor itself.
struct BoundaryFactor {
  std::int32_t Neighbour = 0;
  double Factor = 0.0;
  std::int32_t Count = 0;
};
using BoundaryFactorList = DynArray<BoundaryFactor>;

// The smallest factor collected: a line through a corner of a box would give 0, which
// has no logarithm.
inline constexpr double kSmallestBoundaryFactor = 1e-10;

// Adds ln q to the neighbour's entry (a new entry when the list has none); nothing for
// neighbour -1. q is floored at kSmallestBoundaryFactor.
void AddBoundaryFactor(BoundaryFactorList& list, std::int32_t neighbour, double q);

}  // namespace qv
