#pragma once

#include <string>

#include "modeltools/borehole_file.h"

// Where a borehole lands on a section chart: the column's extent, the shared value range,
// the points of a logging curve and what each pixel row of a column shows.

namespace qv {

// Column pictures are never made larger than this many pixels either way.
inline constexpr int kMaxColumnBitmapSide = 10000;

// Left and right x of the column: the position -/+ the width percent of |xmax - xmin|.
complex BoreholeColumnExtent(const carotagedata& b, double xmin, double xmax);

bool BoreholeVisible(const carotagedata& b, double xmin, double xmax);

// The borehole leaves the vertical: an angle that is set (not 0, not the no-value mark).
bool InclinedBorehole(const carotagedata& b);

// The value range borehole `index` is scaled to: for scaling modes 0 and 1 the range over
// every visible borehole of the same kind and data index, otherwise its own.
complex SharedValueRange(const BoreholeList& list, int index, double xmin, double xmax);

// The chart points of a logging curve for the column [left, right], the range and the
// surface height at the borehole. Equal limits put the curve in the middle of the column.
// An inclined borehole turns about its head (angle 90 towards smaller positions) and is
// closed back along its axis.
arofcomplexM LogCurvePoints(const carotagedata& b, complex column, complex range, double surface);

// The curve interval i with depth[i] <= t <= depth[i + 1]; -1 when there is none.
int CurveIntervalAt(const carotagedata& b, double t);

// Entry k of a palette of highest index n for value v on [lo, hi] (hi at 0); the middle
// colour when the limits are equal.
int PaletteIndexOf(double v, double lo, double hi, int n);

// What one pixel row of a lithological column shows.
struct ColumnRow {
  bool painted = false;
  std::int32_t colour = 0;
  std::int32_t pattern = -1;  // -1 a line in the colour; 1 is painted solid
};
// Row at depth t below the column top (missing colours and patterns count 0).
ColumnRow LithologyRowAt(const carotagedata& b, double t);

// The hint over a lithological column at depth t: "<text> H = <thickness>"; empty where
// there is no layer or no text.
std::string LayerHint(const carotagedata& b, double t);

}  // namespace qv
