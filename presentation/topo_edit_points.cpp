/*
 * Gives the selected points new elevations, either interpolated from the unselected points or
 * taken from a smoothed copy of the whole series. Both interpolations share one helper, which
 * gathers the unselected points and gets the formula as a callback. An operation that succeeds
 * clears the selection, so repeating it needs a new one.
 */
#include "presentation/topo_edit_points.h"

#include <algorithm>
#include <functional>

#include "numeric/arrays.h"
#include "numeric/interpolation.h"

namespace qv {

namespace {

bool InterpolateSelected(
    std::vector<TopoPoint>& points, size_t needed,
    const std::function<double(const arofdoubleM&, const arofdoubleM&, double)>& value) {
  std::vector<double> xs, ys;
  bool anySelected = false;
  for (const TopoPoint& p : points) {
    anySelected = anySelected || p.selected;
    if (p.selected) continue;
    xs.push_back(p.x);
    ys.push_back(p.y);
  }
  // Both refusals come before the first write. With 7 points of which 3 are selected, 4 supports
  // remain: enough for the linear form, too few for the spline.
  if (!anySelected || xs.size() < needed) return false;
  const int n = static_cast<int>(xs.size());
  arofdoubleM x(n), y(n);
  for (int i = 0; i < n; ++i) {
    x[i] = xs[static_cast<size_t>(i)];
    y[i] = ys[static_cast<size_t>(i)];
  }
  for (TopoPoint& p : points)
    if (p.selected) {
      p.y = value(x, y, p.x);
      p.selected = false;
    }
  return true;
}

}  // namespace

bool InterpolateSelectedLinear(std::vector<TopoPoint>& points) {
  return InterpolateSelected(points, 3, [](const arofdoubleM& x, const arofdoubleM& y, double u) {
    return InterpolateXY(x, y, u);
  });
}

bool InterpolateSelectedSpline(std::vector<TopoPoint>& points) {
  arofdoubleM table;
  return InterpolateSelected(points, 5,
                             [&table](const arofdoubleM& x, const arofdoubleM& y, double u) {
                               // Built at the first selected point and reused for the others,
                               // since x and y stay the same throughout the call.
                               if (table.Length() == 0) table = BuildAkimaSpline(x, y, x.Length());
                               return AkimaSplineValue(table, u);
                             });
}

bool SmoothSelected(std::vector<TopoPoint>& points) {
  if (std::none_of(points.begin(), points.end(), [](const TopoPoint& p) { return p.selected; }))
    return false;
  const int n = static_cast<int>(points.size());
  arofdoubleM z(n);
  for (int i = 0; i < n; ++i) z[i] = points[static_cast<size_t>(i)].y;
  // Each pass reads the previous one's result, so an elevation is influenced by neighbours up to
  // four points away.
  for (int pass = 0; pass < 4; ++pass) z = SmoothThreePoint(z, 1);
  for (int i = 0; i < n; ++i) {
    TopoPoint& p = points[static_cast<size_t>(i)];
    if (!p.selected) continue;
    p.y = z[i];
    p.selected = false;
  }
  return true;
}

int StepBrushRadius(int radius, bool up) {
  // The limits also hold at the ends: 200 stepped up gives 201 and is cut back to 200.
  return std::clamp(radius + (up ? 1 : -1), 4, 200);
}

}  // namespace qv
