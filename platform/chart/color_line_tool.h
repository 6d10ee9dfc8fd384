#pragma once

#include <functional>

#include "platform/chart/chart_axis.h"
#include "platform/chart/chart_style.h"
#include "platform/chart/chart_tool.h"

// A line across the plot at one value of an axis (a vertical line at a value of the
// bottom axis, a horizontal one at a value of the left axis) that the user drags with
// the left mouse button: a limit shown over a histogram.
namespace qv::platform {

class ChartColorLineTool : public ChartTool {
 public:
  explicit ChartColorLineTool(Chart* chart = nullptr, AxisPosition axis = AxisPosition::Bottom);

  AxisPosition Axis;
  ChartPen Pen;
  double Value = 0.0;
  // Pixels either side of the line where a press takes it.
  int GrabDistance = 3;
  // Called while the line is dragged, after Value changed.
  std::function<void(ChartColorLineTool&)> OnDragLine;
  // Called once when the mouse releases a dragged line.
  std::function<void(ChartColorLineTool&)> OnEndDragLine;

  bool Dragging() const { return dragging_; }
  // The line's pixel position along its axis (valid after the chart's layout).
  double Pixel() const;

  void DrawOverSeries(QPainter& painter) override;
  bool MousePress(const QMouseEvent& event) override;
  bool MouseMove(const QMouseEvent& event) override;
  bool MouseRelease(const QMouseEvent& event) override;

 private:
  double Along(const QPointF& p) const;
  bool dragging_ = false;
};

}  // namespace qv::platform
