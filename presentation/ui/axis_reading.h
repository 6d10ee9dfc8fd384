#pragma once

#include <QString>

class QWidget;

#include "presentation/axis_params.h"

// Reading one chart axis into an `axparams` record, and giving another window's chart
// the scale of the main section (metres per pixel) by resizing that window.
namespace qv {

namespace platform {
class Chart;
class ChartAxis;
}  // namespace platform

// Fills the line and the labels of `params` from the axis `params.kind` of
// `params.chart` (nothing without a chart). Kind 0: the bottom axis as a line at the
// level of the left axis' maximum plus its label offset; kind 1: the left axis as a line
// along the bottom axis' minimum, from the left axis' maximum to its minimum. The chart
// is laid out anew and its tick labels are offered to chGetLAxisLabel in the order the
// chart draws them; the chart itself is not changed.
void Getaxparams(axparams& params);

// One tick label drawn by the chart on `axis`: appended to `params.labels` when the
// axis is the one `params.kind` names of `params.chart` and AxisLabelCounts accepts it.
void chGetLAxisLabel(axparams& params, const platform::ChartAxis& axis, const QString& text);

// Sizes `window` (the window that holds `other`) so that the bottom axis of `other`
// gets the scale of `reference`'s bottom axis, and with `vertical` the left axis that of
// `reference`'s left axis. A mouse action under way on `reference` is cancelled; a
// logarithmic reference axis is not matched, and a reference without a horizontal
// range per pixel changes nothing at all. Pending window events are processed between
// the steps, so that `other` lays itself out for the new size.
void MatchChartScale(platform::Chart& reference, platform::Chart& other, QWidget& window,
                     bool vertical);

}  // namespace qv
