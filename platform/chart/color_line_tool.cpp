/*
 * Draws a line at one axis value and lets the user drag it. A press near the line sets dragging_,
 * moves then turn the mouse position into a new Value, and a release ends the drag. Along and
 * Pixel both measure along the line's own axis, so one set of mouse code serves vertical and
 * horizontal lines.
 */
#include "platform/chart/color_line_tool.h"

#include <algorithm>
#include <cmath>

#include "platform/chart/chart.h"

namespace qv::platform {

ChartColorLineTool::ChartColorLineTool(Chart* chart, AxisPosition axis)
    : ChartTool(chart), Axis(axis) {
  Pen.color = kRed;
  Pen.width = 2;
}

double ChartColorLineTool::Pixel() const {
  const Chart* chart = ParentChart();
  return chart ? chart->Axis(Axis).ValueToPixel(Value) : 0.0;
}

double ChartColorLineTool::Along(const QPointF& p) const {
  const Chart* chart = ParentChart();
  return chart && chart->Axis(Axis).Horizontal() ? p.x() : p.y();
}

void ChartColorLineTool::DrawOverSeries(QPainter& painter) {
  Chart* chart = ParentChart();
  if (!chart || !Pen.Draws() || !std::isfinite(Value)) return;
  const QRectF plot = chart->PlotRectF();
  const double at = Pixel();
  if (!std::isfinite(at)) return;
  painter.save();
  painter.setPen(Pen.ToQPen());
  if (chart->Axis(Axis).Horizontal()) {
    painter.drawLine(QPointF(at, plot.top()), QPointF(at, plot.bottom()));
  } else {
    painter.drawLine(QPointF(plot.left(), at), QPointF(plot.right(), at));
  }
  painter.restore();
}

bool ChartColorLineTool::MousePress(const QMouseEvent& event) {
  Chart* chart = ParentChart();
  if (!chart || event.button() != Qt::LeftButton) return false;
  if (!chart->PlotRectF().contains(event.position())) return false;
  // With GrabDistance 3 and the line at pixel 200, presses from 197 to 203 take it.
  if (std::fabs(Along(event.position()) - Pixel()) > GrabDistance) return false;
  dragging_ = true;
  return true;
}

bool ChartColorLineTool::MouseMove(const QMouseEvent& event) {
  Chart* chart = ParentChart();
  if (!chart || !dragging_) return false;
  const ChartAxis& axis = chart->Axis(Axis);
  // An axis may start at the larger pixel, and std::clamp needs its bounds in order.
  const double lo = std::min(axis.PixelStart(), axis.PixelEnd());
  const double hi = std::max(axis.PixelStart(), axis.PixelEnd());
  // Dragging past the axis holds the line at its end: with pixels 50 to 400, a mouse at 430 counts
  // as 400.
  Value = axis.PixelToValue(std::clamp(Along(event.position()), lo, hi));
  Changed();
  if (OnDragLine) OnDragLine(*this);
  return true;
}

bool ChartColorLineTool::MouseRelease(const QMouseEvent&) {
  const bool was = dragging_;
  // Cleared before the callback, so Dragging() is already false inside OnEndDragLine. The release
  // of any button ends the drag.
  dragging_ = false;
  if (was && OnEndDragLine) OnEndDragLine(*this);
  return was;
}

}  // namespace qv::platform
