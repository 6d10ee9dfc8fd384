/*
 * Keeps arrows in axis values and converts them to pixels only when they are drawn, hit-tested or
 * marked. Draw and DrawLegendSymbol share DrawArrow, which works purely in pixels. The index
 * AddArrow returns is the one HitTest reports and MarkAnchor takes, and it holds until Clear
 * empties the list.
 */
#include "platform/chart/arrow_series.h"

#include <QLineF>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

#include "platform/chart/style_fields.h"

namespace qv::platform {

ArrowSeries::ArrowSeries(Chart* chart) : ChartSeries(chart) {
  ArrowPen.color = kColorDefault;
}

std::unique_ptr<ChartSeries> ArrowSeries::NewOfSameClass() const {
  return std::make_unique<ArrowSeries>();
}

int ArrowSeries::AddArrow(double x0, double y0, double x1, double y1, const QString& label,
                          ChartColor color) {
  arrows_.push_back({QPointF(x0, y0), QPointF(x1, y1), label, color});
  Changed();
  return Count() - 1;
}

void ArrowSeries::Clear() {
  arrows_.clear();
  Changed();
}

bool ArrowSeries::Extent(bool horizontal, bool positiveOnly, double& lo, double& hi) const {
  bool any = false;
  for (const Arrow& a : arrows_) {
    // Both ends count, so the range covers the whole arrow and not just its start.
    ExtendRange(horizontal ? a.start.x() : a.start.y(), positiveOnly, lo, hi, any);
    ExtendRange(horizontal ? a.end.x() : a.end.y(), positiveOnly, lo, hi, any);
  }
  return any;
}

void ArrowSeries::DrawArrow(QPainter& painter, const QPointF& a, const QPointF& b,
                            const QColor& color) const {
  QPen pen = ArrowPen.ToQPen(Color);
  pen.setColor(color);
  painter.setPen(pen);
  const QLineF line(a, b);
  const double length = line.length();
  // An arrow without length has no direction, and the division below needs a length above zero.
  if (length <= 0.0) return;
  const QPointF unit = (b - a) / length;
  const QPointF normal(-unit.y(), unit.x());
  // The head never outgrows the arrow: with HeadLength 10 and an arrow of 6 pixels the head is 6
  // long and its base falls on the start point.
  const double head = std::min<double>(HeadLength, length);
  const QPointF base = b - unit * head;
  // The shaft stops at the head so that a filled head keeps a sharp tip.
  painter.drawLine(a, FilledHead ? base : b);
  // The tip comes first, then the two rear corners; the open head below relies on this order. A
  // HeadWidth of 8 puts the corners 4 pixels to either side of the shaft.
  const QPolygonF tip({b, base + normal * (HeadWidth / 2.0), base - normal * (HeadWidth / 2.0)});
  if (FilledHead) {
    painter.setBrush(color);
    painter.drawPolygon(tip);
  } else {
    painter.drawLine(b, tip[1]);
    painter.drawLine(b, tip[2]);
  }
}

void ArrowSeries::Draw(QPainter& painter) const {
  if (!ArrowPen.Draws()) return;
  painter.setRenderHint(QPainter::Antialiasing, true);
  for (const Arrow& a : arrows_) {
    if (a.color == kColorNone) continue;
    DrawArrow(painter, ToPixel(a.start.x(), a.start.y()), ToPixel(a.end.x(), a.end.y()),
              SeriesQColor(a.color == kColorDefault ? Color : a.color));
  }
}

SeriesHit ArrowSeries::HitTest(const QPointF& pixel) const {
  // Runs backwards because later arrows are painted over earlier ones, so the topmost one wins.
  for (int i = Count() - 1; i >= 0; --i) {
    const QPointF a = ToPixel(Start(i).x(), Start(i).y()), b = ToPixel(End(i).x(), End(i).y());
    const QPointF d = b - a;
    const double length2 = QPointF::dotProduct(d, d);
    // t is the place along the shaft nearest to the pixel. For a = (0, 0), b = (10, 0) and pixel
    // (4, 2) it is 0.4 and the distance is 2, a hit. The clamp makes a pixel beyond an end measure
    // to that end; a zero-length arrow is tested as a point.
    double t = length2 > 0 ? QPointF::dotProduct(pixel - a, d) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    if (QLineF(pixel, a + t * d).length() <= 3.0) return {i, true};
  }
  return {};
}

void ArrowSeries::DrawLegendSymbol(QPainter& painter, const QRectF& rect) const {
  const double y = rect.center().y();
  DrawArrow(painter, QPointF(rect.left(), y), QPointF(rect.right(), y), SeriesQColor());
}

bool ArrowSeries::MarkAnchor(int index, QPointF& anchor) const {
  anchor = ToPixel(End(index).x(), End(index).y());
  return true;
}

void ArrowSeries::WriteClassStyle(std::vector<std::string>& f) const {
  using style_fields::Put;
  Put(f, ArrowPen);
  Put(f, HeadLength);
  Put(f, HeadWidth);
  Put(f, FilledHead);
}

bool ArrowSeries::ReadClassStyle(const std::vector<std::string>& f, size_t& pos) {
  using style_fields::Get;
  using style_fields::GetPixels;
  // Must read in the order WriteClassStyle writes, since the fields are told apart by position
  // alone.
  return Get(f, pos, ArrowPen) && GetPixels(f, pos, HeadLength) && GetPixels(f, pos, HeadWidth) &&
         Get(f, pos, FilledHead);
}

}  // namespace qv::platform
