#pragma once

#include "numeric/complex.h"

namespace qv {

// Whether the segments P1-P2 and Q1-Q2 ((x, z) in re, im) meet, ends included; the
// crossing point goes to `crossing`, which is unchanged otherwise. Parallel segments
// (a determinant below 1e-15 in size) never meet.
bool SegmentIntersection(complex p1, complex p2, complex q1, complex q2, complex& crossing);

}  // namespace qv
