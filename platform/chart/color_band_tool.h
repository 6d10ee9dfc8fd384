#pragma once

#include "platform/chart/chart_axis.h"
#include "platform/chart/chart_style.h"
#include "platform/chart/chart_tool.h"

// A band across the plot between two values of an axis (vertical between two values of
// the bottom axis, horizontal between two of the left axis), filled half-transparent
// over the series: a range marked on a section while the user types it.
namespace qv::platform {

class ChartColorBandTool : public ChartTool {
 public:
  explicit ChartColorBandTool(Chart* chart = nullptr, AxisPosition axis = AxisPosition::Bottom);

  AxisPosition Axis;
  ChartBrush Brush;
  ChartPen Pen;  // the band's two edges
  // Percent: 0 opaque, 100 invisible.
  int Transparency = 50;
  // The band's ends along the axis, in either order.
  double StartValue = 0.0;
  double EndValue = 0.0;

  // Moves the band and repaints the chart.
  void SetRange(double start, double end);
  // The band in pixels (valid after the chart's layout); empty without a chart.
  QRectF BandRect() const;

  void DrawOverSeries(QPainter& painter) override;
};

}  // namespace qv::platform
