#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "numeric/arrays.h"

// One chart axis as a line with the texts of its tick labels, so that an export that
// draws without the chart (the DXF writers) can draw the axis again: the main window's
// `AxisParams`. The caller sets `kind` and `chart`, then calls `Getaxparams`
// (presentation/ui/axis_reading.h, or the main window's method of that name, which
// works on its own `AxisParams`); the line and the labels are filled in.
//
// Coordinates are the chart's axis values (x along the bottom axis, z along the left
// one), not pixels.
namespace qv {

namespace platform {
class Chart;
}

struct axparams {
  double xEnd = 0.0;    // x of the end of the axis line
  double zStart = 0.0;  // z of the start of the axis line
  double xStart = 0.0;  // x of the start of the axis line
  double zEnd = 0.0;    // z of the end of the axis line
  // Which axis is read: 0 the bottom (horizontal) axis, 1 the left (vertical) one.
  std::int32_t kind = 0;
  platform::Chart* chart = nullptr;  // the chart whose axis is read (not owned)
  // The tick label texts, as drawn and in drawing order, of the labels that lie within
  // the axis range.
  arofstrM labels;
};

// Whether a tick label belongs in `labels`: its text read as a number (a comma counts
// as the decimal point; a text that is no number never counts), turned back into an
// axis value (divided by the label factor, minus the label offset), lies within the
// axis range, both ends included.
bool AxisLabelCounts(std::string_view text, double minimum, double maximum, double labelOffset,
                     double labelFactor);

}  // namespace qv
