/*
 * Draws one marker: it settles the brush and pen first, then picks the shape by style. The sizes
 * are half extents around the centre, so a horizSize of 4 spans 8 pixels, and since y grows
 * downwards, -h is the upper edge. The painter keeps the last pen and brush set here, so a caller
 * that draws on must set its own.
 */
#include "platform/chart/series_pointer.h"

#include <QPolygonF>

namespace qv::platform {

void DrawPointer(QPainter& painter, const SeriesPointer& pointer, const QPointF& c,
                 const QColor& fill) {
  if (!pointer.visible || pointer.style == PointerStyle::Nothing) return;
  const double w = pointer.horizSize, h = pointer.vertSize;
  QBrush brush = pointer.brush.ToQBrush();
  if (pointer.brush.Fills() && pointer.brush.color == kColorDefault) {
    brush.setColor(fill);
  }
  // Scales the alpha the colour already has instead of replacing it: an alpha of 0.5 with a
  // transparency of 40 becomes 0.3. The pen is not affected.
  if (pointer.transparency > 0 && brush.style() != Qt::NoBrush) {
    QColor color = brush.color();
    color.setAlphaF(color.alphaF() * (100 - pointer.transparency) / 100.0);
    brush.setColor(color);
  }
  QPen pen = pointer.pen.ToQPen();
  painter.setBrush(brush);
  painter.setPen(pen);
  switch (pointer.style) {
    case PointerStyle::Circle:
      painter.drawEllipse(c, w, h);
      break;
    case PointerStyle::Triangle:
      painter.drawPolygon(QPolygonF({c + QPointF(0, -h), c + QPointF(w, h), c + QPointF(-w, h)}));
      break;
    case PointerStyle::DownTriangle:
      painter.drawPolygon(QPolygonF({c + QPointF(0, h), c + QPointF(w, -h), c + QPointF(-w, -h)}));
      break;
    case PointerStyle::LeftTriangle:
      painter.drawPolygon(QPolygonF({c + QPointF(-w, 0), c + QPointF(w, -h), c + QPointF(w, h)}));
      break;
    case PointerStyle::RightTriangle:
      painter.drawPolygon(QPolygonF({c + QPointF(w, 0), c + QPointF(-w, -h), c + QPointF(-w, h)}));
      break;
    case PointerStyle::Diamond:
      painter.drawPolygon(QPolygonF(
          {c + QPointF(0, -h), c + QPointF(w, 0), c + QPointF(0, h), c + QPointF(-w, 0)}));
      break;
    case PointerStyle::Cross:
    case PointerStyle::DiagonalCross:
    case PointerStyle::Star: {
      // Line markers take the fill colour for their strokes when the pen is off.
      if (pen.style() == Qt::NoPen) pen = QPen(fill);
      painter.setPen(pen);
      // Star passes both this test and the next one, so it gets the upright and the diagonal
      // strokes.
      if (pointer.style != PointerStyle::DiagonalCross) {
        painter.drawLine(c + QPointF(-w, 0), c + QPointF(w, 0));
        painter.drawLine(c + QPointF(0, -h), c + QPointF(0, h));
      }
      if (pointer.style != PointerStyle::Cross) {
        painter.drawLine(c + QPointF(-w, -h), c + QPointF(w, h));
        painter.drawLine(c + QPointF(-w, h), c + QPointF(w, -h));
      }
      break;
    }
    case PointerStyle::SmallDot:
      // The dot is 2 wide whatever the pointer's size, and takes the point's colour even if the
      // pointer has its own brush or pen.
      painter.setPen(QPen(fill, 2));
      painter.drawPoint(c);
      break;
    // Rectangle is drawn here, as is a style value that has no case above; Nothing has already
    // returned at the top.
    default:
      painter.drawRect(QRectF(c.x() - w, c.y() - h, 2 * w, 2 * h));
      break;
  }
}

}  // namespace qv::platform
