#pragma once

#include <functional>

#include "platform/chart/chart_axis.h"
#include "platform/chart/chart_style.h"
#include "platform/chart/chart_tool.h"

// A cursor: a vertical and/or horizontal line through a point of the plot, which
// follows the mouse or sits at given axis values.
namespace qv::platform {

// Circle: a circle of Radius pixels round the point (a brush that follows the mouse);
// Rectangle: a square of half side Radius round it (a selector).
enum class CursorStyle { Vertical = 0, Horizontal = 1, Both = 2, Circle = 3, Rectangle = 4 };

class ChartCursorTool : public ChartTool {
 public:
  explicit ChartCursorTool(Chart* chart = nullptr);

  CursorStyle Style = CursorStyle::Both;
  ChartPen Pen;
  bool FollowMouse = true;
  // Half length of the lines in pixels; 0 draws them across the whole plot.
  int Size = 0;
  int Radius = 10;  // pixels, Circle style
  AxisPosition HorizAxis = AxisPosition::Bottom;
  AxisPosition VertAxis = AxisPosition::Left;

  double XValue() const { return x_; }
  double YValue() const { return y_; }
  void SetPosition(double x, double y);
  bool Placed() const { return placed_; }
  // The cursor's point in pixels of the last layout.
  QPointF Pixel() const;
  // Circle style: whether `pixel` lies within the radius of the cursor's point (on the
  // circle included).
  bool CircleContains(const QPointF& center, const QPointF& pixel) const;
  // Circle and Rectangle styles: whether `pixel` lies strictly inside the shape round
  // `center` (a point on its outline is outside).
  bool ShapeContains(const QPointF& center, const QPointF& pixel) const;

  // Called when the cursor moved.
  std::function<void(ChartCursorTool&)> OnChange;

  void DrawOverSeries(QPainter& painter) override;
  bool MouseMove(const QMouseEvent& event) override;

 private:
  double x_ = 0.0;
  double y_ = 0.0;
  bool placed_ = false;
};

}  // namespace qv::platform
