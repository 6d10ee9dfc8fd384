#pragma once

#include <vector>

// The point operations of the topography editor: elevations of the selected points
// interpolated through the unselected ones (linearly or by an Akima spline) or
// smoothed, and the size of the selection brush.
namespace qv {

struct TopoPoint {
  double x = 0.0;
  double y = 0.0;
  bool selected = false;
};

// Each needs a selected point; the linear interpolation at least three unselected
// ones, the spline five. The selected points take the new elevations and are
// unselected. False, nothing changed, when the points do not suffice.
bool InterpolateSelectedLinear(std::vector<TopoPoint>& points);
bool InterpolateSelectedSpline(std::vector<TopoPoint>& points);
// Four passes of the three-point mean over all elevations; only the selected points
// take theirs.
bool SmoothSelected(std::vector<TopoPoint>& points);

// The brush radius after a wheel step (up: one pixel larger), kept within 4 .. 200.
int StepBrushRadius(int radius, bool up);

}  // namespace qv
