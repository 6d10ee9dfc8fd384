#pragma once

#include <cstdint>

#include "dataprep/line_plan.h"

// Plan points given as geographic coordinates (latitude in X, longitude in Y) turned
// into UTM metres.

namespace qv {

// Every point converted in the first point's zone, so that a line across a zone
// boundary stays in one grid; `utmZone` becomes that zone, negative when the first
// point lies south of the equator. The lines are removed and the points detached (the
// old line was drawn in degrees). False, with the plan unchanged, when there is no
// point or a point is no latitude/longitude.
bool TransformPlanToUtm(LinePlan& plan, std::int32_t& utmZone);

}  // namespace qv
