#pragma once

// The exact side of a point against a directed line, for the geometric tests whose tie
// rules (a point on the line, touching segments, collinear rings) must see the true sign
// rather than a rounding error.
namespace qv {

// The sign (-1, 0 or +1) of (bx - ax) * (pz - az) - (bz - az) * (px - ax), evaluated
// exactly for finite inputs: a fast floating-point filter, and an exact expansion sum of
// the six products where the filter cannot decide. Positive: p lies to the left of the
// direction a->b in (x, z) axes.
int OrientationSign(double ax, double az, double bx, double bz, double px, double pz);

}  // namespace qv
