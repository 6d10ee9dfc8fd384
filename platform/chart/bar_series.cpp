/*
 * Draws each value as a rectangle standing on Origin. BarWidth derives one width from the x values
 * of the whole list, so adding a bar can narrow all the others. Extent and BarRect both use that
 * width, which keeps the axis range and the rectangles in agreement, and drawing, hit testing and
 * marks all take their geometry from BarRect.
 */
#include "platform/chart/bar_series.h"

#include <algorithm>
#include <cmath>

#include "platform/chart/style_fields.h"

namespace qv::platform {

BarSeries::BarSeries(Chart* chart) : ChartSeries(chart) {}

std::unique_ptr<ChartSeries> BarSeries::NewOfSameClass() const {
  return std::make_unique<BarSeries>();
}

int BarSeries::AddBar(double x, double y, const QString& label, ChartColor color) {
  bars_.push_back({x, y, label, color});
  Changed();
  return Count() - 1;
}

void BarSeries::Clear() {
  bars_.clear();
  Changed();
}

double BarSeries::BarWidth() const {
  // Bars may be added in any x order, so a copy is sorted; the list itself must keep its order
  // because callers hold indices into it.
  std::vector<double> xs;
  for (const Bar& b : bars_)
    if (std::isfinite(b.x)) xs.push_back(b.x);
  std::sort(xs.begin(), xs.end());
  double spacing = 0.0;
  for (size_t i = 1; i < xs.size(); ++i) {
    const double d = xs[i] - xs[i - 1];
    // Bars sharing an x have distance 0 and are passed over, or the width would collapse. For x
    // values 1, 2 and 4 the spacing is 1, and 70 percent gives a width of 0.7.
    if (d > 0 && (spacing == 0.0 || d < spacing)) spacing = d;
  }
  // A single bar, or bars all at one x, have no spacing to measure.
  if (spacing == 0.0) spacing = 1.0;
  return spacing * std::clamp(BarWidthPercent, 1, 100) / 100.0;
}

bool BarSeries::Extent(bool horizontal, bool positiveOnly, double& lo, double& hi) const {
  bool any = false;
  const double half = BarWidth() / 2.0;
  for (const Bar& b : bars_) {
    if (!std::isfinite(b.x) || !std::isfinite(b.y)) continue;
    if (horizontal) {
      // Both edges count, so the outermost bars are not cut in half: a bar at 1 with width 0.7
      // needs 0.65 to 1.35.
      ExtendRange(b.x - half, positiveOnly, lo, hi, any);
      ExtendRange(b.x + half, positiveOnly, lo, hi, any);
    } else {
      ExtendRange(b.y, positiveOnly, lo, hi, any);
      // The foot of the bars belongs to the vertical range, even when all values lie far from
      // Origin.
      ExtendRange(Origin, positiveOnly, lo, hi, any);
    }
  }
  return any;
}

QRectF BarSeries::BarRect(int i) const {
  const Bar& b = bars_.at(static_cast<size_t>(i));
  const double half = BarWidth() / 2.0;
  // A value below Origin would give a rectangle of negative height; normalized() swaps the edges
  // so that top() and contains() behave as usual.
  return QRectF(ToPixel(b.x - half, b.y), ToPixel(b.x + half, Origin)).normalized();
}

void BarSeries::Draw(QPainter& painter) const {
  painter.setRenderHint(QPainter::Antialiasing, false);
  for (int i = 0; i < Count(); ++i) {
    const Bar& b = bars_[static_cast<size_t>(i)];
    if (!std::isfinite(b.x) || !std::isfinite(b.y) || b.color == kColorNone) continue;
    const QRectF r = BarRect(i);
    const ChartColor color = b.color == kColorDefault ? Color : b.color;
    if (Gradient.visible) {
      painter.setBrush(Gradient.ToQBrush(r));
    } else {
      QBrush brush = BarBrush.ToQBrush(color);
      // The colour falls back in two steps: a default brush takes the bar's colour, and a default
      // bar colour has already been replaced by that of the series.
      if (brush.style() != Qt::NoBrush)
        brush.setColor(SeriesQColor(BarBrush.color == kColorDefault ? color : BarBrush.color));
      painter.setBrush(brush);
    }
    painter.setPen(BarPen.ToQPen(color));
    painter.drawRect(r);
  }
}

SeriesHit BarSeries::HitTest(const QPointF& pixel) const {
  // The last bar drawn lies on top and is tried first. The margin of one pixel lets a bar of
  // almost no height still be hit.
  for (int i = Count() - 1; i >= 0; --i)
    if (BarRect(i).adjusted(-1, -1, 1, 1).contains(pixel)) return {i, false};
  return {};
}

bool BarSeries::MarkAnchor(int index, QPointF& anchor) const {
  const QRectF r = BarRect(index);
  // Values equal to Origin count as upward and are marked at the top edge.
  const bool up = Y(index) >= Origin;
  anchor = QPointF(r.center().x(), up ? r.top() : r.bottom());
  return std::isfinite(Y(index));
}

void BarSeries::WriteClassStyle(std::vector<std::string>& f) const {
  using style_fields::Put;
  Put(f, BarWidthPercent);
  Put(f, BarPen);
  Put(f, BarBrush);
  Put(f, Gradient);
}

bool BarSeries::ReadClassStyle(const std::vector<std::string>& f, size_t& pos) {
  using style_fields::Get;
  // The order must be that of WriteClassStyle.
  return style_fields::GetPercent(f, pos, BarWidthPercent) && Get(f, pos, BarPen) &&
         Get(f, pos, BarBrush) && Get(f, pos, Gradient);
}

}  // namespace qv::platform
