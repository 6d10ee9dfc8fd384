#pragma once

#include "numeric/arrays.h"

// The bounds of the trusted part of the model section: the automatic angle of the "Cut
// by angle" lines and their corrections for a sloping line.

namespace qv {

struct MainState;

// The largest angle from the vertical (10 to 75 degrees, in steps of 65/40) for which a
// cut line from the leftmost surface electrode at the shallowest pseudo-depth leaves
// every surface record outside it; 10 when even the steepest cut holds one, 0 with three
// surface records or fewer. In a borehole survey it also sets BuriedMinX and
// BuriedMaxX.
double EstimateCuttingAngle(MainState& state);

// The mean slope, in degrees, of the topography points with xmin <= x <= xmax (sorted
// by x): the direction of the sum of the vectors between every two of them; 0 with
// fewer than two such points.
struct SlopeAngles {
  double angle = 0.0;
  double negated = 0.0;
};
SlopeAngles TopographySlopeAngle(const arofcomplexM& points, double xmin, double xmax);

}  // namespace qv
