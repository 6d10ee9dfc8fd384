#pragma once

#include "numeric/arrays.h"

// The distinct shot and receiver positions of the refraction joint.
namespace qv {

// The position of the last point (searching from the end) whose x and depth both differ
// from (x, depth) by less than tolerance; otherwise (x, depth) is appended and its
// position returned. -1, appending nothing, when x is the no-value mark. Points are
// (x, depth) as (re, im).
int FindOrAddPoint(arofcomplexM& points, double x, double depth, double tolerance);

}  // namespace qv
