#pragma once

#include <vector>

#include "numeric/polyline.h"

// Points with plan coordinates put onto a profile line (a polyline of plan nodes): each
// point gets the foot of its perpendicular on the nearest segment and its distance along
// the line from the first node. The first segment reaches 100000 back before the line's
// start and the last one 100000 beyond its end, so points before or after the line get
// a negative position or one beyond the line's length.

namespace qv {

struct ProfileFoot {
  double footX = 123456789.0;  // NoValue until a segment or node is found
  double footY = 0.0;
  double position = 0.0;  // along the line from its first node; negative before it
  double offset = 1e100;  // the distance from the line that chose the segment
};

// The projection of `point` on `line`. A foot y within 0.01 of 0 becomes 0, a position
// within 1e-5 of 0 becomes 0. A point whose foot lies on no segment takes the nearest
// node. Equal consecutive nodes are one node (a zero-length segment has no direction);
// a line of fewer than two distinct nodes gives no foot (footX NoValue).
ProfileFoot ProjectOnPolyline(const std::vector<PlanPoint>& line, PlanPoint point);

// Whether the points can go onto the line: it needs two distinct nodes, no point may
// carry NoValue, the points must not all be one point, and their mean distance from the
// middle of the line's end nodes must be within ten times the end nodes' distance. With
// `onePointAlone` a list of a single point passes the "one point" test (a single
// sounding has its own place on the line).
bool CanProject(const std::vector<PlanPoint>& points, const std::vector<PlanPoint>& line,
                bool onePointAlone = false);

// The point at the relative arc length t (0 first node, 1 last) of the line, extended
// along the first or last segment outside 0 .. 1; (NoValue, NoValue) for fewer than two
// nodes.
PlanPoint PointAtRelativeLength(const std::vector<PlanPoint>& line, double t);

// The plan point of a distance along the data line, whose ends are the model mesh's
// first and last x nodes: (NoValue, NoValue) for a line of fewer than two nodes or an
// empty mesh range.
PlanPoint ProfilePointAtDistance(const std::vector<PlanPoint>& line, double distance,
                                 double meshFirstX, double meshLastX);

}  // namespace qv
