/*
 * Places boreholes on a section: the column's extent, the logged curve inside it and the lithology
 * at a given depth. The complex type serves as a plain pair, either low and high or x and y.
 * LogCurvePoints takes the column and value range as arguments, in the form BoreholeColumnExtent
 * and SharedValueRange return them. LithologyRowAt and LayerHint both find their layer through
 * CurveIntervalAt.
 */
#include "modeltools/borehole_columns.h"

#include <algorithm>
#include <cmath>

#include "numeric/interpolation.h"
#include "numeric/number_text.h"

namespace qv {

complex BoreholeColumnExtent(const carotagedata& b, double xmin, double xmax) {
  // columnWidth is a percentage of the view and h the half-width: 5 on a view of 0..200 gives h =
  // 10, so a borehole at 50 spans 40..60.
  const double h = std::fabs(xmax - xmin) * b.columnWidth / 100.0;
  return {b.position - h, b.position + h};
}

bool BoreholeVisible(const carotagedata& b, double xmin, double xmax) {
  return xmin <= b.position && b.position <= xmax;
}

complex SharedValueRange(const BoreholeList& list, int index, double xmin, double xmax) {
  const carotagedata& b = list[index];
  complex range = b.valueRange;
  if (b.ints[0] != 0 && b.ints[0] != 1) return range;
  // Widens the range over visible boreholes with the same ints[1] and displayKind, so that their
  // curves share one scale.
  for (int j = 0; j < list.Length(); ++j) {
    const carotagedata& o = list[j];
    if (j == index || !BoreholeVisible(o, xmin, xmax) || o.ints[1] != b.ints[1] ||
        o.displayKind != b.displayKind)
      continue;
    range.re = std::min(range.re, o.valueRange.re);
    range.im = std::max(range.im, o.valueRange.im);
  }
  return range;
}

bool InclinedBorehole(const carotagedata& b) {
  return b.inclination != 0.0 && b.inclination != NoValue && std::isfinite(b.inclination);
}

arofcomplexM LogCurvePoints(const carotagedata& b, complex column, complex range, double surface) {
  const double left = column.re, width = std::fabs(column.re - column.im);
  const double span = range.im - range.re;
  const bool vertical = !InclinedBorehole(b);
  const double a = b.inclination * M_PI / 180.0;
  arofcomplexM points;
  for (const complex& p : b.displayCurve) {
    if (p.im == NoValue || !std::isfinite(p.im)) continue;
    // The low end of the range falls on the left edge; a range without span puts the curve in the
    // middle.
    const double px = span > 0 ? left + width * (p.im - range.re) / span : left + width / 2;
    if (vertical) {
      points.Append(complex{px, surface + p.re});
    } else {
      const double dx = px - b.position;
      // Rotation about the borehole's top at (position, surface). At 30 degrees, a point on the
      // axis at depth 10 moves 5 to the left and lies 8.66 from the surface level.
      points.Append(complex{b.position + dx * std::cos(a) - p.re * std::sin(a),
                            surface + dx * std::sin(a) + p.re * std::cos(a)});
    }
  }
  // Closes an inclined curve into an outline: to the axis at the last depth, back along it to the
  // first depth, then to the starting point.
  if (!vertical && points.Length() > 1 && !b.displayCurve.IsEmpty()) {
    const double first = b.displayCurve[0].re, last = b.displayCurve.back().re;
    const complex head = points[0];
    points.Append(complex{b.position - last * std::sin(a), surface + last * std::cos(a)});
    points.Append(complex{b.position - first * std::sin(a), surface + first * std::cos(a)});
    points.Append(head);
  }
  return points;
}

int CurveIntervalAt(const carotagedata& b, double t) {
  // Both ends belong to an interval, so a depth on a shared boundary goes to the earlier one.
  for (int i = 0; i + 1 < b.curve.Length(); ++i)
    if (b.curve[i].re <= t && t <= b.curve[i + 1].re) return i;
  return -1;
}

int PaletteIndexOf(double v, double lo, double hi, int n) {
  const double span = std::fabs(hi - lo);
  if (!(span > 0) || !std::isfinite(v)) return n / 2;
  // Runs downwards from hi at 0 to lo at n, so the palette needs n + 1 entries. For 0..100 and n =
  // 10, v = 70 gives 3. Clamping before the cast keeps far outliers within int.
  const double k = std::nearbyint(n * (hi - v) / span);
  return static_cast<int>(std::clamp(k, 0.0, static_cast<double>(n)));
}

namespace {
template <class A>
double EntryOr0(const A& a, int i) {
  return i >= 0 && i < a.Length() ? static_cast<double>(a[i]) : 0.0;
}
}  // namespace

ColumnRow LithologyRowAt(const carotagedata& b, double t) {
  ColumnRow row;
  const int i = CurveIntervalAt(b, t);
  if (i < 0) return row;
  const double d1 = b.curve[i].re, d2 = b.curve[i + 1].re;
  // A layer of zero thickness takes its upper entry, avoiding an interpolation over no distance.
  const auto at = [&](double v1, double v2) { return d2 > d1 ? LinInterp(t, d1, d2, v1, v2) : v1; };
  row.painted = true;
  row.colour = static_cast<std::int32_t>(
      std::nearbyint(at(EntryOr0(b.layerColors, i), EntryOr0(b.layerColors, i + 1))));
  row.pattern = static_cast<std::int32_t>(
      std::nearbyint(at(EntryOr0(b.layerPatterns, i), EntryOr0(b.layerPatterns, i + 1))));
  return row;
}

std::string LayerHint(const carotagedata& b, double t) {
  const int i = CurveIntervalAt(b, t);
  if (i < 0 || i >= b.layerTexts.Length()) return {};
  return b.layerTexts[i] + " H = " + FormatValue(b.curve[i + 1].re - b.curve[i].re, 0, true);
}

}  // namespace qv
