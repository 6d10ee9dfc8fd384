/*
 * Keeps a list of polygons and polylines in axis values and converts them to pixels anew for
 * drawing, labelling and hit testing. List order is drawing order, so later shapes cover earlier
 * ones and HitTest searches backwards. Adding, deleting and clearing report through Changed; edits
 * made directly through Shape(index) do not.
 */
#include "platform/chart/shape_series.h"

#include <QFontMetricsF>
#include <QLineF>
#include <algorithm>

#include "platform/chart/style_fields.h"

namespace qv::platform {

ShapeSeries::ShapeSeries(Chart* chart) : ChartSeries(chart) {
  Marks.transparent = true;
}

// The new series belongs to no chart and has no shapes; SeriesStyleFromText uses such a one to try
// out a style text.
std::unique_ptr<ChartSeries> ShapeSeries::NewOfSameClass() const {
  return std::make_unique<ShapeSeries>();
}

// Copies the default brush and pen, so later changes to them leave existing shapes alone. The
// identifier counter is not set back by Delete or Clear: after adding ids 0, 1 and 2 and deleting
// the first, id 1 is at index 0 and the next shape gets id 3.
int ShapeSeries::AddShape(const QPolygonF& points, ChartColor color, const QString& text) {
  ChartShape shape;
  shape.id = nextId_++;
  shape.points = points;
  shape.color = color;
  shape.brush = DefaultBrush;
  shape.pen = DefaultPen;
  shape.text = text;
  shapes_.push_back(shape);
  Changed();
  return Count() - 1;
}

int ShapeSeries::IndexOfId(int id) const {
  for (int i = 0; i < Count(); ++i)
    if (Shape(i).id == id) return i;
  return -1;
}

// An index out of range is ignored without a change report, whereas Shape(index) throws on it.
void ShapeSeries::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  shapes_.erase(shapes_.begin() + index);
  Changed();
}

void ShapeSeries::Clear() {
  shapes_.clear();
  Changed();
}

// `any` is carried through all shapes, so the range grows over the whole series rather than
// restarting per shape. Without any shapes the result is false.
bool ShapeSeries::Extent(bool horizontal, bool positiveOnly, double& lo, double& hi) const {
  bool any = false;
  for (const ChartShape& s : shapes_)
    for (const QPointF& p : s.points)
      ExtendRange(horizontal ? p.x() : p.y(), positiveOnly, lo, hi, any);
  return any;
}

QPolygonF ShapeSeries::PixelPoints(int index) const {
  QPolygonF pixels;
  for (const QPointF& p : Shape(index).points) pixels << ToPixel(p.x(), p.y());
  return pixels;
}

void ShapeSeries::Draw(QPainter& painter) const {
  painter.setRenderHint(QPainter::Antialiasing, true);
  for (int i = 0; i < Count(); ++i) {
    const ChartShape& s = Shape(i);
    // Defaults resolve in two steps: a default shape colour becomes the series colour, and a
    // default pen or brush then takes the result.
    const ChartColor color = s.color == kColorDefault ? Color : s.color;
    const QPolygonF pixels = PixelPoints(i);
    painter.setPen(s.pen.ToQPen(color));
    if (!s.closed) {
      painter.setBrush(Qt::NoBrush);
      painter.drawPolyline(pixels);
      continue;
    }
    if (s.gradient.visible) {
      // The gradient spans the shape's box in pixels, so it stretches with the shape when the axes
      // change.
      painter.setBrush(s.gradient.ToQBrush(pixels.boundingRect()));
    } else {
      QBrush brush = s.brush.ToQBrush(color);
      if (brush.style() != Qt::NoBrush)
        brush.setColor(SeriesQColor(s.brush.color == kColorDefault ? color : s.brush.color));
      painter.setBrush(brush);
    }
    // The same fill rule as in HitTest, so a hole left by a self-crossing outline is neither
    // painted nor hit.
    painter.drawPolygon(pixels, Qt::OddEvenFill);
  }
}

void ShapeSeries::DrawMarks(QPainter& painter) const {
  // Shape texts sit in the middle of their shape, without a callout.
  const QFont font = Marks.font.ToQFont();
  const QFontMetricsF metrics(font);
  for (int i = 0; i < Count(); ++i) {
    const QString& text = Shape(i).text;
    // A label of blanks (a body without a caption) gets no empty box either.
    if (text.trimmed().isEmpty() || !MarkDrawn(i)) continue;
    // The middle of the bounding box in pixels, which for a concave shape can lie outside its
    // outline.
    const QPointF c = PixelPoints(i).boundingRect().center();
    const double w = metrics.horizontalAdvance(text) + 2 * Marks.margin;
    const double h = metrics.height() + 2 * Marks.margin;
    const QRectF box(c.x() - w / 2, c.y() - h / 2, w, h);
    painter.setRenderHint(QPainter::Antialiasing, true);
    DrawMarkBox(painter, box);
    painter.setFont(font);
    painter.setPen(ToQColor(Marks.font.color));
    // drawText takes the start of the baseline, not the top, so the ascent is added: a box top of
    // 100, a margin of 3 and an ascent of 12 put the baseline at 115.
    painter.drawText(
        QPointF(box.left() + Marks.margin, box.top() + Marks.margin + metrics.ascent()), text);
  }
}

// Runs from the last shape to the first so that the topmost one wins. Closed shapes are hit by
// their inside, open ones within 3 pixels of a segment; an open shape of a single point has no
// segment and cannot be hit.
SeriesHit ShapeSeries::HitTest(const QPointF& pixel) const {
  for (int i = Count() - 1; i >= 0; --i) {
    const QPolygonF pixels = PixelPoints(i);
    if (Shape(i).closed) {
      if (pixels.containsPoint(pixel, Qt::OddEvenFill)) return {i, false};
      continue;
    }
    for (int k = 1; k < pixels.size(); ++k) {
      const QLineF segment(pixels[k - 1], pixels[k]);
      const QPointF d = segment.p2() - segment.p1();
      const double length2 = QPointF::dotProduct(d, d);
      // `t` is the place of the pixel's projection along the segment, with 0 standing in for a
      // segment of no length. Clamping keeps it between the ends: for a segment from (0, 0) to
      // (10, 0) and a pixel at (14, 0), 1.4 becomes 1 and the distance is 4, a miss, although the
      // pixel lies on the extended line.
      double t = length2 > 0 ? QPointF::dotProduct(pixel - segment.p1(), d) / length2 : 0.0;
      t = std::clamp(t, 0.0, 1.0);
      if (QLineF(pixel, segment.p1() + t * d).length() <= 3.0) return {i, true};
    }
  }
  return {};
}

// Two fields, as ClassStyleFieldCount states, in the order ReadClassStyle takes them. They are the
// defaults for new shapes; brushes and pens of existing shapes are not part of the style.
void ShapeSeries::WriteClassStyle(std::vector<std::string>& f) const {
  style_fields::Put(f, DefaultBrush);
  style_fields::Put(f, DefaultPen);
}

bool ShapeSeries::ReadClassStyle(const std::vector<std::string>& f, size_t& pos) {
  return style_fields::Get(f, pos, DefaultBrush) && style_fields::Get(f, pos, DefaultPen);
}

}  // namespace qv::platform
