#pragma once

#include <QColor>
#include <QPainter>
#include <QPointF>

#include "platform/chart/chart_style.h"

// The marker drawn at each point of a point or line series.
namespace qv::platform {

enum class PointerStyle {
  Rectangle = 0,
  Circle = 1,
  Triangle = 2,
  DownTriangle = 3,
  Cross = 4,
  DiagonalCross = 5,
  Star = 6,
  Diamond = 7,
  SmallDot = 8,
  Nothing = 9,
  LeftTriangle = 10,
  RightTriangle = 11
};

struct SeriesPointer {
  bool visible = true;
  PointerStyle style = PointerStyle::Rectangle;
  int horizSize = 4;                                   // half width in pixels
  int vertSize = 4;                                    // half height in pixels
  ChartBrush brush{kColorDefault, BrushStyle::Solid};  // "default": the point's colour
  ChartPen pen;
  // The automatic axes leave room for the pointers at the ends of the range.
  bool inflateMargins = true;
  int transparency = 0;  // percent
};

// Draws `pointer` centred on `centre`, filled with `fill` where its brush colour is
// "default".
void DrawPointer(QPainter& painter, const SeriesPointer& pointer, const QPointF& centre,
                 const QColor& fill);

}  // namespace qv::platform
