#pragma once

#include <vector>

// Points along a line given by its vertices, such as a survey line on a map.

namespace qv {

struct PlanPoint {
  double x = 0.0;
  double y = 0.0;
};

// The point at the fraction `fraction` of the polyline's length, measured along it: 0 is
// the first vertex, 1 the last, linear within a segment (a segment end matches within
// 1e-7). Beyond 1 the last segment is extended, below 0 the first one. The line needs two
// or more vertices and a positive length; otherwise the first vertex is returned (or the
// origin for no vertices), never a division by zero. Zero-length segments are skipped.
PlanPoint PolylinePointAt(const std::vector<PlanPoint>& line, double fraction);

// The same for separate coordinate lists of equal length (the shorter one counts).
PlanPoint PolylinePointAt(const std::vector<double>& xs, const std::vector<double>& ys,
                          double fraction);

}  // namespace qv
