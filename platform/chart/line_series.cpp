/*
 * Stores points in parallel vectors, turns them into lines, error gates and markers, and answers
 * extent and mouse queries about them. AddXY, Delete and Clear change x, y, colour, label and the
 * extra value lists together, so one index names the same point in all of them. Draw and HitTest
 * share Shown and the rule for the colour "none", so skipped points get no marker or line and
 * cannot be hit. WriteClassStyle and ReadClassStyle carry the look as a list of fields known only
 * by their order.
 */
#include "platform/chart/line_series.h"

#include <QLineF>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

#include "platform/chart/chart.h"
#include "platform/chart/style_fields.h"

namespace qv::platform {
namespace {

bool Finite(double x, double y) {
  return std::isfinite(x) && std::isfinite(y);
}

double DistanceToSegment(const QPointF& p, const QPointF& a, const QPointF& b) {
  const QPointF ab = b - a;
  const double length2 = QPointF::dotProduct(ab, ab);
  // Two equal end points would divide by zero, so t stays 0 and the distance to a is used.
  // Clamping t keeps the nearest point on the segment: for a = (0, 0), b = (10, 0) and p = (13,
  // 4), t goes from 1.3 to 1 and the distance is 5.
  double t = length2 > 0 ? QPointF::dotProduct(p - a, ab) / length2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  return QLineF(p, a + t * ab).length();
}

const QString kStdError = QStringLiteral("StdError");

}  // namespace

LineSeries::LineSeries(Chart* chart) : ChartSeries(chart) {
  LinePen.color = kColorDefault;
  ErrorPen.color = kColorDefault;
  Pointer.visible = false;
}

std::unique_ptr<ChartSeries> LineSeries::NewOfSameClass() const {
  return std::make_unique<LineSeries>();
}

// The x order takes precedence when both orders are ascending. upper_bound puts an equal value
// after those present: adding 2 to 1, 2, 3 gives position 2. The search relies on the values being
// sorted already.
size_t LineSeries::InsertPosition(double x, double y) const {
  if (XOrder == ValueOrder::Ascending)
    return static_cast<size_t>(std::upper_bound(x_.begin(), x_.end(), x) - x_.begin());
  if (YOrder == ValueOrder::Ascending)
    return static_cast<size_t>(std::upper_bound(y_.begin(), y_.end(), y) - y_.begin());
  return x_.size();
}

int LineSeries::AddXY(double x, double y, const QString& label, ChartColor color) {
  const size_t at = InsertPosition(x, y);
  x_.insert(x_.begin() + at, x);
  y_.insert(y_.begin() + at, y);
  colors_.insert(colors_.begin() + at, color);
  labels_.insert(labels_.begin() + at, label);
  for (ValueListData& list : lists_) list.values.insert(list.values.begin() + at, 0.0);
  Changed();
  return static_cast<int>(at);
}

void LineSeries::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  const size_t i = static_cast<size_t>(index);
  x_.erase(x_.begin() + i);
  y_.erase(y_.begin() + i);
  colors_.erase(colors_.begin() + i);
  labels_.erase(labels_.begin() + i);
  for (ValueListData& list : lists_) list.values.erase(list.values.begin() + i);
  Changed();
}

void LineSeries::Clear() {
  x_.clear();
  y_.clear();
  colors_.clear();
  labels_.clear();
  for (ValueListData& list : lists_) list.values.clear();
  Changed();
}

// Writes in place without sorting again, so the point keeps its index; callers that later add
// points in ascending order must keep the ordered values sorted themselves. at() throws for an
// index out of range.
void LineSeries::SetXY(int i, double x, double y) {
  x_.at(static_cast<size_t>(i)) = x;
  y_.at(static_cast<size_t>(i)) = y;
  Changed();
}

void LineSeries::SetLabel(int i, const QString& label) {
  labels_.at(static_cast<size_t>(i)) = label;
  Changed();
}

void LineSeries::SetPointColor(int i, ChartColor color) {
  colors_.at(static_cast<size_t>(i)) = color;
  Changed();
}

int LineSeries::AddValueList(const QString& name) {
  lists_.push_back({name, std::vector<double>(x_.size(), 0.0)});
  return static_cast<int>(lists_.size()) - 1;
}

int LineSeries::FindValueList(const QString& name, int from) const {
  for (int i = std::max(from, 0); i < ValueListCount(); ++i)
    if (lists_[static_cast<size_t>(i)].name == name) return i;
  return -1;
}

double LineSeries::Value(int list, int point) const {
  return lists_.at(static_cast<size_t>(list)).values.at(static_cast<size_t>(point));
}

void LineSeries::SetValue(int list, int point, double value) {
  lists_.at(static_cast<size_t>(list)).values.at(static_cast<size_t>(point)) = value;
  Changed();
}

bool LineSeries::ErrorBounds(int i, double& upper, double& lower) const {
  const int a = FindValueList(kStdError);
  // The search resumes after the first match, so the second list of the same name supplies the
  // lower bound; a single list gives no bounds.
  const int b = a < 0 ? -1 : FindValueList(kStdError, a + 1);
  if (b < 0 || i < 0 || i >= Count()) return false;
  upper = Value(a, i);
  lower = Value(b, i);
  return std::isfinite(upper) && std::isfinite(lower);
}

bool LineSeries::Extent(bool horizontal, bool positiveOnly, double& lo, double& hi) const {
  bool any = false;
  for (int i = 0; i < Count(); ++i) {
    // A point with a non-finite x or y counts for neither axis, nor do its error bounds. SkipList
    // is not consulted, so skipped points still widen the range.
    if (!Finite(X(i), Y(i))) continue;
    if (horizontal) {
      ExtendRange(X(i), positiveOnly, lo, hi, any);
      continue;
    }
    ExtendRange(Y(i), positiveOnly, lo, hi, any);
    double upper, lower;
    if (ErrorGates && ErrorBounds(i, upper, lower)) {
      ExtendRange(upper, positiveOnly, lo, hi, any);
      ExtendRange(lower, positiveOnly, lo, hi, any);
    }
  }
  return any;
}

QColor LineSeries::PointQColor(int i) const {
  const ChartColor c = PointColor(i);
  // The colour "none" only breaks the line, so the marker falls back to the default colour.
  return SeriesQColor(c == kColorNone ? kColorDefault : c);
}

bool LineSeries::Shown(int i, int skipList) const {
  if (!Finite(X(i), Y(i))) return false;
  return skipList < 0 || Value(skipList, i) == 0.0;
}

void LineSeries::Draw(QPainter& painter) const {
  const int n = Count();
  const int skip = SkipListIndex();
  painter.setRenderHint(QPainter::Antialiasing, true);
  std::vector<QPointF> pixels(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) pixels[static_cast<size_t>(i)] = ToPixel(X(i), Y(i));

  if (LineVisible && LinePen.Draws()) {
    const QPen basePen = LinePen.ToQPen(Color);
    // Runs of segments in one colour are drawn as one polyline, so dashes flow on.
    QPolygonF run;
    QColor runColor;
    auto flush = [&]() {
      if (run.size() >= 2) {
        QPen pen = basePen;
        pen.setColor(runColor);
        painter.setPen(pen);
        painter.drawPolyline(run);
      }
      run.clear();
    };
    for (int i = 1; i < n; ++i) {
      const size_t a = static_cast<size_t>(i - 1), b = static_cast<size_t>(i);
      if (colors_[a] == kColorNone || !Shown(i - 1, skip) || !Shown(i, skip)) {
        flush();
        continue;
      }
      QColor color = SeriesQColor(LinePen.color == kColorDefault ? Color : LinePen.color);
      if (ColorEachLine && colors_[b] != kColorDefault && colors_[b] != kColorNone)
        color = SeriesQColor(colors_[b]);
      // A colour change ends the run, and the next one starts at the shared point so that the
      // pieces touch. With ColorEachLine on and only P2 of P0 to P3 red, the runs are P0-P1, then
      // P1-P2 in red, then P2-P3.
      if (!run.isEmpty() && color != runColor) flush();
      if (run.isEmpty()) {
        run << pixels[a];
        runColor = color;
      }
      if (Stairs || InvertedStairs) {
        // For a = (10, 50) and b = (30, 20) the corner is (30, 50), or (10, 20) when inverted;
        // InvertedStairs wins if both are set.
        run << (InvertedStairs ? QPointF(pixels[a].x(), pixels[b].y())
                               : QPointF(pixels[b].x(), pixels[a].y()));
      }
      run << pixels[b];
    }
    flush();
  }

  if (ErrorGates && ErrorPen.Draws()) {
    QPen pen = ErrorPen.ToQPen(Color);
    painter.setPen(pen);
    const double half = ErrorWidth / 2.0;
    for (int i = 0; i < n; ++i) {
      double upper, lower;
      if (!ErrorBounds(i, upper, lower) || !std::isfinite(X(i))) continue;
      const double x = pixels[static_cast<size_t>(i)].x();
      const double y1 = YToPixel(upper), y2 = YToPixel(lower);
      painter.drawLine(QPointF(x, y1), QPointF(x, y2));
      painter.drawLine(QPointF(x - half, y1), QPointF(x + half, y1));
      painter.drawLine(QPointF(x - half, y2), QPointF(x + half, y2));
    }
  }

  if (Pointer.visible && ParentChart()) {
    const double mx = Pointer.horizSize + 2.0, my = Pointer.vertSize + 2.0;
    const QRectF plot = ParentChart()->PlotRectF();
    // The clip is widened by the marker size so that markers at the plot's edge are drawn whole;
    // the test in the loop drops points whose centres lie more than a pixel outside.
    painter.setClipRect(plot.adjusted(-mx, -my, mx, my));
    const QRectF inside = plot.adjusted(-1, -1, 1, 1);
    for (int i = 0; i < n; ++i) {
      if (!Shown(i, skip)) continue;
      const QPointF p = pixels[static_cast<size_t>(i)];
      if (!inside.contains(p)) continue;
      if (OnPointerStyle) {
        // A copy for each point keeps the callback's changes from reaching the next point.
        SeriesPointer pointer = Pointer;
        OnPointerStyle(i, pointer);
        DrawPointer(painter, pointer, p, PointQColor(i));
      } else {
        DrawPointer(painter, Pointer, p, PointQColor(i));
      }
    }
  }
}

SeriesHit LineSeries::HitTest(const QPointF& pixel) const {
  const int n = Count();
  const double tolerance = std::max(ClickTolerance, 1);
  const bool markers = Pointer.visible && Pointer.style != PointerStyle::Nothing;
  const int skip = SkipListIndex();
  // Runs backwards because later points are drawn on top. Points are tried before lines, so a
  // marker wins over the segment it sits on.
  for (int i = n - 1; i >= 0; --i) {
    if (!Shown(i, skip)) continue;
    const QPointF p = ToPixel(X(i), Y(i));
    // With markers shown the target is their size plus one pixel: a horizSize of 4 accepts up to 5
    // pixels to either side.
    const double hw = markers ? Pointer.horizSize + 1.0 : tolerance;
    const double hh = markers ? Pointer.vertSize + 1.0 : tolerance;
    if (std::abs(pixel.x() - p.x()) <= hw && std::abs(pixel.y() - p.y()) <= hh) return {i, false};
  }
  if (LineVisible) {
    for (int i = 1; i < n; ++i) {
      if (colors_[static_cast<size_t>(i - 1)] == kColorNone) continue;
      if (!Shown(i - 1, skip) || !Shown(i, skip)) continue;
      const QPointF a = ToPixel(X(i - 1), Y(i - 1)), b = ToPixel(X(i), Y(i));
      // The index is that of the segment's start point, with onLine set so that callers can tell
      // it from a hit on the point itself.
      if (DistanceToSegment(pixel, a, b) <= tolerance) return {i - 1, true};
    }
  }
  return {};
}

int LineSeries::AxisMarginPixels() const {
  if (!Pointer.visible || !Pointer.inflateMargins || Pointer.style == PointerStyle::Nothing)
    return 0;
  return std::max(Pointer.horizSize, Pointer.vertSize) + 1;
}

bool LineSeries::MarkAnchor(int index, QPointF& anchor) const {
  if (!Finite(X(index), Y(index))) return false;
  anchor = ToPixel(X(index), Y(index));
  // Pixel y grows downwards, so this lifts the anchor to the marker's top.
  if (Pointer.visible) anchor.ry() -= Pointer.vertSize;
  return true;
}

void LineSeries::DrawLegendSymbol(QPainter& painter, const QRectF& rect) const {
  const double y = rect.center().y();
  if (LineVisible && LinePen.Draws()) {
    QPen pen = LinePen.ToQPen(Color);
    pen.setColor(SeriesQColor(LinePen.color));
    painter.setPen(pen);
    painter.drawLine(QPointF(rect.left(), y), QPointF(rect.right(), y));
  }
  if (Pointer.visible) {
    SeriesPointer small = Pointer;
    // Sizes are capped at half the height to fit the legend: a rectangle 12 pixels high allows at
    // most 6.
    small.horizSize = std::min(small.horizSize, static_cast<int>(rect.height() / 2));
    small.vertSize = std::min(small.vertSize, static_cast<int>(rect.height() / 2));
    DrawPointer(painter, small, rect.center(), SeriesQColor());
  }
}

void LineSeries::WriteClassStyle(std::vector<std::string>& f) const {
  using style_fields::Put;
  // ReadClassStyle reads by position, so a field added here needs the same place there and a
  // matching ClassStyleFieldCount. ErrorGates and SkipList are not part of the style.
  Put(f, LineVisible);
  Put(f, LinePen);
  Put(f, ColorEachLine);
  Put(f, Stairs);
  Put(f, InvertedStairs);
  Put(f, Pointer.visible);
  Put(f, static_cast<int>(Pointer.style));
  Put(f, Pointer.horizSize);
  Put(f, Pointer.vertSize);
  Put(f, Pointer.brush);
  Put(f, Pointer.pen);
  Put(f, Pointer.inflateMargins);
  Put(f, Pointer.transparency);
  Put(f, ErrorPen);
  Put(f, ErrorWidth);
  Put(f, static_cast<int>(XOrder));
  Put(f, static_cast<int>(YOrder));
  Put(f, ClickTolerance);
}

bool LineSeries::ReadClassStyle(const std::vector<std::string>& f, size_t& pos) {
  using style_fields::Get;
  using style_fields::GetEnum;
  using style_fields::GetPercent;
  using style_fields::GetPixels;
  // The chain stops at the first field that fails, and the fields read before it keep their new
  // values.
  return Get(f, pos, LineVisible) && Get(f, pos, LinePen) && Get(f, pos, ColorEachLine) &&
         Get(f, pos, Stairs) && Get(f, pos, InvertedStairs) && Get(f, pos, Pointer.visible) &&
         GetEnum(f, pos, Pointer.style, 11) && GetPixels(f, pos, Pointer.horizSize) &&
         GetPixels(f, pos, Pointer.vertSize) && Get(f, pos, Pointer.brush) &&
         Get(f, pos, Pointer.pen) && Get(f, pos, Pointer.inflateMargins) &&
         GetPercent(f, pos, Pointer.transparency) && Get(f, pos, ErrorPen) &&
         GetPixels(f, pos, ErrorWidth) && GetEnum(f, pos, XOrder, 1) &&
         GetEnum(f, pos, YOrder, 1) && GetPixels(f, pos, ClickTolerance);
}

PointSeries::PointSeries(Chart* chart) : LineSeries(chart) {
  // Set after the base constructor has run, because that one hides the pointer; with the line off,
  // HitTest finds points only.
  LineVisible = false;
  Pointer.visible = true;
}

std::unique_ptr<ChartSeries> PointSeries::NewOfSameClass() const {
  return std::make_unique<PointSeries>();
}

}  // namespace qv::platform
