/*
 * Shows a cursor at a pair of axis values, as a circle, a square or lines, and tests whether a
 * pixel falls inside its shape. The position is kept in axis values and converted at each drawing,
 * so it stays on the data when the scale changes. With FollowMouse on, MouseMove feeds
 * SetPosition, the same path other callers use. Nothing is drawn until a position has been set.
 */
#include "platform/chart/cursor_tool.h"

#include <cmath>

#include "platform/chart/chart.h"

namespace qv::platform {

ChartCursorTool::ChartCursorTool(Chart* chart) : ChartTool(chart) {
  Pen.color = kBlue;
}

void ChartCursorTool::SetPosition(double x, double y) {
  x_ = x;
  y_ = y;
  placed_ = true;
  Changed();
  // The new position is stored before the handler runs. A handler that calls SetPosition on this
  // cursor enters it again, so it needs a condition of its own to stop.
  if (OnChange) OnChange(*this);
}

void ChartCursorTool::DrawOverSeries(QPainter& painter) {
  Chart* chart = ParentChart();
  if (!chart || !placed_ || !Pen.Draws()) return;
  const QRectF plot = chart->PlotRectF();
  const double px = chart->Axis(HorizAxis).ValueToPixel(x_);
  const double py = chart->Axis(VertAxis).ValueToPixel(y_);
  painter.setPen(Pen.ToQPen());
  if (Style == CursorStyle::Circle) {
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(px, py), Radius, Radius);
    return;
  }
  if (Style == CursorStyle::Rectangle) {
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(px - Radius, py - Radius, 2.0 * Radius, 2.0 * Radius));
    return;
  }
  // A positive Size gives arms of that length: 10 at pixel 200 runs from 190 to 210. Otherwise the
  // lines span the plot.
  const double s = Size;
  // Each test leaves out only the opposite single-line style, so a style that is neither
  // Horizontal nor Vertical gets both lines.
  if (Style != CursorStyle::Horizontal) {
    painter.drawLine(QPointF(px, s > 0 ? py - s : plot.top()),
                     QPointF(px, s > 0 ? py + s : plot.bottom()));
  }
  if (Style != CursorStyle::Vertical) {
    painter.drawLine(QPointF(s > 0 ? px - s : plot.left(), py),
                     QPointF(s > 0 ? px + s : plot.right(), py));
  }
}

QPointF ChartCursorTool::Pixel() const {
  const Chart* chart = ParentChart();
  if (!chart) return {};
  return {chart->Axis(HorizAxis).ValueToPixel(x_), chart->Axis(VertAxis).ValueToPixel(y_)};
}

bool ChartCursorTool::CircleContains(const QPointF& center, const QPointF& pixel) const {
  const double dx = pixel.x() - center.x(), dy = pixel.y() - center.y();
  // Comparing squares avoids a root. The rim counts as inside: with Radius 5 an offset of 3 and 4
  // gives 25, which passes here but fails in ShapeContains.
  return dx * dx + dy * dy <= static_cast<double>(Radius) * Radius;
}

bool ChartCursorTool::ShapeContains(const QPointF& center, const QPointF& pixel) const {
  const double dx = pixel.x() - center.x(), dy = pixel.y() - center.y(), r = Radius;
  // With Radius 5 an offset of 4 and 4 is inside the square but outside the circle, where 32
  // exceeds 25. Line styles use the circle too.
  if (Style == CursorStyle::Rectangle) return std::abs(dx) < r && std::abs(dy) < r;
  return dx * dx + dy * dy < r * r;
}

bool ChartCursorTool::MouseMove(const QMouseEvent& event) {
  Chart* chart = ParentChart();
  if (!chart || !FollowMouse) return false;
  const QPointF p = event.position();
  // Outside the plot the cursor keeps its last position.
  if (!chart->PlotRectF().contains(p)) return false;
  SetPosition(chart->Axis(HorizAxis).PixelToValue(p.x()),
              chart->Axis(VertAxis).PixelToValue(p.y()));
  return false;  // the chart's own mouse handling goes on
}

}  // namespace qv::platform
