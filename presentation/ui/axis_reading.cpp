/*
 * Turns chart axes into plain numbers: one path collects an axis line and its tick labels into a
 * record, the other brings two charts to the same scale by resizing a window. Both lay the chart
 * out before reading it, because ranges and pixel lengths depend on the layout. The matching is a
 * feedback loop of measuring, resizing and letting Qt deliver the events, since the plot area's
 * length is known only once the chart has been laid out for the new size.
 */
#include "presentation/ui/axis_reading.h"

#include <QCoreApplication>
#include <QWidget>
#include <cmath>

#include "platform/chart/chart.h"

namespace qv {
namespace {

using platform::AxisPosition;
using platform::Chart;
using platform::ChartAxis;

// The window grows by this part of its shortfall at each step, so that it settles on
// the scale from below rather than overshooting it.
constexpr double kStepShare = 0.95;
constexpr int kHorizontalRounds = 20;
constexpr int kVerticalRounds = 40;

// Zero means that there is no usable scale, as the axis has no pixels or no range; callers stop on
// it, which also keeps them from dividing by it.
double RangePerPixel(const ChartAxis& axis) {
  const double pixels = axis.PixelLength();
  if (pixels == 0.0) return 0.0;
  return std::fabs(axis.Maximum() - axis.Minimum()) / std::fabs(pixels);
}

// One axis of `other` to the reference scale by changing one side of `window`.
void MatchAxis(double referenceScale, Chart& other, AxisPosition position, QWidget& window,
               int rounds) {
  for (int round = 0; round < rounds; ++round) {
    other.UpdateLayout();
    const ChartAxis& axis = other.Axis(position);
    if (RangePerPixel(axis) == 0.0) return;
    // The pixels the axis lacks. At a reference scale of 2 per pixel, a range of 1000 drawn over
    // 400 pixels needs 500, so the shortfall is 100 and the step 95; if the range stays, the next
    // round adds the remaining 5.
    const double shortfall =
        std::fabs(axis.Maximum() - axis.Minimum()) / referenceScale - std::fabs(axis.PixelLength());
    const int step = static_cast<int>(std::nearbyint(shortfall * kStepShare));
    if (position == AxisPosition::Bottom)
      window.resize(window.width() + step, window.height());
    else
      window.resize(window.width(), window.height() + step);
    QCoreApplication::processEvents();
    if (shortfall < 1.0) return;
  }
}

}  // namespace

void chGetLAxisLabel(axparams& params, const ChartAxis& axis, const QString& text) {
  if (!params.chart) return;
  const ChartAxis& chosen =
      params.chart->Axis(params.kind == 0 ? AxisPosition::Bottom : AxisPosition::Left);
  // Compared by address, so a label from another chart or from this chart's other axis is ignored.
  if (&axis != &chosen) return;
  if (AxisLabelCounts(text.toStdString(), axis.Minimum(), axis.Maximum(), axis.LabelOffset,
                      axis.LabelFactor))
    params.labels.Append(text.toStdString());
}

void Getaxparams(axparams& params) {
  // Emptied before the chart check, so a reused record does not keep the labels of an earlier
  // reading.
  params.labels = arofstrM();
  Chart* chart = params.chart;
  if (!chart) return;
  chart->UpdateLayout();
  const ChartAxis& left = chart->LeftAxis();
  const ChartAxis& bottom = chart->BottomAxis();
  if (params.kind == 0) {
    params.zEnd = params.zStart = left.Maximum() + left.LabelOffset;
    params.xStart = bottom.Minimum();
    params.xEnd = bottom.Maximum();
  } else {
    params.zEnd = left.Minimum();
    params.zStart = left.Maximum();
    params.xStart = params.xEnd = bottom.Minimum();
  }
  const ChartAxis& axis = params.kind == 0 ? bottom : left;
  for (double tick : axis.TickValues()) chGetLAxisLabel(params, axis, axis.LabelText(tick));
}

void MatchChartScale(Chart& reference, Chart& other, QWidget& window, bool vertical) {
  reference.CancelMouse = true;
  reference.UpdateLayout();
  const ChartAxis& bottom = reference.BottomAxis();
  // A logarithmic bottom axis skips only its own matching and the left axis may still follow,
  // while a zero scale ends the whole call.
  if (!bottom.Logarithmic) {
    const double scale = RangePerPixel(bottom);
    if (scale == 0.0) return;
    MatchAxis(scale, other, AxisPosition::Bottom, window, kHorizontalRounds);
  }
  if (!vertical) return;
  const ChartAxis& left = reference.LeftAxis();
  if (left.Logarithmic) return;
  const double scale = RangePerPixel(left);
  if (scale == 0.0) return;
  MatchAxis(scale, other, AxisPosition::Left, window, kVerticalRounds);
}

}  // namespace qv
