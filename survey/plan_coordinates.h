#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

namespace qv {

// One line of a coordinates file for the "Locations" table: the first point, in list
// order, whose non-empty name occurs in the line (letter case ignored) takes the line's
// numbers: x and y from two numbers on, z as well from three. Returns the point's index,
// -1 when no point matches or the line holds fewer than two numbers.
int MatchLocationLine(ar3& points, const std::string& line);

// Rows of the "Locations" table drawn in red: a checked row with a later checked row at
// exactly its x and y (the search stops at the first unchecked row).
std::vector<bool> RepeatedLocations(const ar3& points);

}  // namespace qv
