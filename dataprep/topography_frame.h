#pragma once

#include "numeric/arrays.h"

// Electrode positions and the topography in one frame. Positions in a file may be
// horizontal or measured along the ground, and so may the topography; the data set
// construction converts them (ReconcileTopography and the elevation steps listed in
// prep_hooks.h). The helpers here are the pieces that stand on their own.

namespace qv {

// The message shown for a topography point that lies higher above its predecessor than
// it is distant from it along the slope.
inline constexpr const char* SlopeErrorMessage = "Error in topography dL<dZ!!!, changed...";

// Turns the x of the (x, z) points from distances along the slope into horizontal
// positions, the first point staying where it is. A point that rises more than its
// slope distance is flattened to its predecessor's height, with SlopeErrorMessage.
void ConvertSlopeDistances(arofcomplexM& topography);

}  // namespace qv
