/*
 * Chooses the series the legend lists, measures its box, and draws the rows with an optional
 * scroll bar. The layout calls LegendSize first and stores the row count and rectangle; the entry,
 * scroll and drawing methods then work from these and from Legend.firstItem, the first row in
 * view. Row indexes count listed series only, so they differ from series indexes once a series is
 * left out.
 */
#include <algorithm>
#include <cmath>

#include "platform/chart/chart.h"
#include "platform/chart/chart_text.h"

// The legend lists the series shown in it, each with its symbol and title (and with
// check boxes, also the inactive ones, so that they can be switched back on).
namespace qv::platform {
namespace {

// LegendSize adds these up for the width and height, and LegendEntries and DrawLegend place things
// by them, so a new element must be counted in both.
constexpr double kPadding = 4.0;
constexpr double kSymbolWidth = 20.0;
constexpr double kCheckSize = 10.0;
constexpr double kScrollWidth = 8.0;

// The number is the place among all series, not among the listed ones, so a default name stays the
// same when another series is hidden. Measuring and drawing must pass the same index.
QString EntryText(const ChartSeries* s, int index) {
  return s->Title.isEmpty() ? QStringLiteral("Series %1").arg(index + 1) : s->Title;
}

}  // namespace

bool Chart::ListedInLegend(const ChartSeries* s) const {
  return s->ShowInLegend && (s->Active || Legend.checkBoxes);
}

int Chart::LegendItemCount() const {
  int n = 0;
  for (const ChartSeries* s : series_) n += ListedInLegend(s);
  return n;
}

// Gives -1 for a series that is not listed or not in the chart.
int Chart::LegendIndexOf(const ChartSeries* series) const {
  int n = 0;
  for (const ChartSeries* s : series_) {
    if (!ListedInLegend(s)) continue;
    if (s == series) return n;
    ++n;
  }
  return -1;
}

// With firstItem 2 and three rows, indexes 2 to 4 are in view.
bool Chart::LegendShows(const ChartSeries* series) const {
  const int index = LegendIndexOf(series);
  return index >= 0 && !legendRect_.isEmpty() && index >= Legend.firstItem &&
         index < Legend.firstItem + legendRows_;
}

void Chart::ScrollLegendTo(int first) {
  const int items = LegendItemCount();
  // Without a row count all items are taken to fit, which makes 0 the only position. With 10 items
  // and 4 rows the last position is 6.
  const int rows = legendRows_ > 0 ? legendRows_ : items;
  first = std::clamp(first, 0, std::max(0, items - rows));
  if (first == Legend.firstItem) return;
  Legend.firstItem = first;
  Invalidate();
}

std::vector<Chart::LegendEntry> Chart::LegendEntries(const QRectF& legendRect) const {
  std::vector<LegendEntry> entries;
  if (legendRect.isEmpty()) return entries;
  // Must equal the row height in LegendSize, or the rows would not fill the box. The lower bound
  // leaves room for the check box.
  const double row = std::max(Legend.font.PixelHeight() * 1.3, kCheckSize + 2);
  double y = legendRect.top() + kPadding;
  const double width = legendRect.width() - (LegendScrollBar().isEmpty() ? 0.0 : kScrollWidth);
  int listed = 0;
  for (ChartSeries* s : series_) {
    if (!ListedInLegend(s)) continue;
    // Counted before the test for rows in view, since firstItem refers to all listed series; `y`
    // advances only for rows that are returned.
    const int index = listed++;
    if (index < Legend.firstItem || index >= Legend.firstItem + legendRows_) continue;
    LegendEntry e{s, QRectF(legendRect.left(), y, width, row), QRectF()};
    if (Legend.checkBoxes)
      e.checkBox =
          QRectF(legendRect.left() + kPadding, y + (row - kCheckSize) / 2, kCheckSize, kCheckSize);
    entries.push_back(e);
    y += row;
  }
  return entries;
}

// A `room` of zero or less means no height limit. With rows of 15.6, ten items need 164 pixels; a
// room of 100 leaves 92 inside the padding, so `rows` becomes 5 and the height 86.
QSizeF Chart::LegendSize(double room, int& rows) const {
  rows = 0;
  if (!Legend.visible) return {};
  double width = 0.0;
  int items = 0;
  for (int i = 0; i < SeriesCount(); ++i) {
    const ChartSeries* s = series_[static_cast<size_t>(i)];
    if (!ListedInLegend(s)) continue;
    // Rows scrolled out of view are measured too, so the width stays the same while scrolling.
    width = std::max(width, ChartTexts().TextSize(EntryText(s, i), Legend.font).width());
    ++items;
  }
  if (items == 0) return {};
  const double row = std::max(Legend.font.PixelHeight() * 1.3, kCheckSize + 2);
  rows = items;
  // At least one row is kept, even where the room is too small for it.
  if (room > 0 && rows * row + 2 * kPadding > room)
    rows = std::max(1, static_cast<int>(std::floor((room - 2 * kPadding) / row)));
  double w = 2 * kPadding + kSymbolWidth + kPadding + width;
  if (Legend.checkBoxes) w += kCheckSize + kPadding;
  if (rows < items) w += kScrollWidth;
  return {std::ceil(w), std::ceil(rows * row + 2 * kPadding)};
}

QRectF Chart::LegendScrollBar() const {
  const int items = LegendItemCount();
  if (legendRect_.isEmpty() || legendRows_ >= items) return {};
  return QRectF(legendRect_.right() - kScrollWidth, legendRect_.top(), kScrollWidth,
                legendRect_.height());
}

QRectF Chart::LegendScrollThumb() const {
  const QRectF bar = LegendScrollBar();
  const int items = LegendItemCount();
  if (bar.isEmpty() || items == 0) return {};
  // Each item has an equal share of the bar. For a height of 86, ten items and five rows, a share
  // is 8.6; at firstItem 5 the thumb starts at 43 and ends at the bottom.
  const double step = bar.height() / items;
  return QRectF(bar.left() + 1, bar.top() + Legend.firstItem * step, bar.width() - 2,
                std::max(4.0, legendRows_ * step));
}

void Chart::DrawLegend(QPainter& painter) const {
  if (!Legend.visible || legendRect_.isEmpty()) return;
  painter.save();
  if (Legend.shadow.visible)
    painter.fillRect(legendRect_.translated(Legend.shadow.size, Legend.shadow.size),
                     ToQColor(Legend.shadow.color));
  painter.setPen(Legend.frame.ToQPen());
  painter.setBrush(Legend.brush.ToQBrush());
  painter.drawRect(legendRect_);
  for (const LegendEntry& e : LegendEntries(legendRect_)) {
    double x = e.box.left() + kPadding;
    if (Legend.checkBoxes) {
      painter.setPen(QPen(Qt::black));
      painter.setBrush(Qt::white);
      painter.drawRect(e.checkBox);
      // The tick is two strokes, down to the middle of the bottom edge and up to the top right
      // corner.
      if (e.series->Active) {
        const QRectF c = e.checkBox.adjusted(2, 2, -2, -2);
        painter.drawLine(QPointF(c.left(), c.center().y()), QPointF(c.center().x(), c.bottom()));
        painter.drawLine(QPointF(c.center().x(), c.bottom()), c.topRight());
      }
      x = e.checkBox.right() + kPadding;
    }
    const QRectF symbol(x, e.box.top() + 2, kSymbolWidth, e.box.height() - 4);
    painter.save();
    // Smoothing is limited to the symbol; the restore below returns to the former setting for the
    // text and next check box.
    painter.setRenderHint(QPainter::Antialiasing, true);
    e.series->DrawLegendSymbol(painter, symbol);
    painter.restore();
    const QString text = EntryText(e.series, IndexOfSeries(e.series));
    const QSizeF size = ChartTexts().TextSize(text, Legend.font);
    ChartTexts().DrawText(
        painter, QPointF(symbol.right() + kPadding, e.box.center().y() - size.height() / 2), text,
        Legend.font);
  }
  if (const QRectF bar = LegendScrollBar(); !bar.isEmpty()) {
    painter.setPen(Legend.frame.ToQPen());
    painter.setBrush(Qt::white);
    painter.drawRect(bar);
    painter.fillRect(LegendScrollThumb(), QColor(192, 192, 192));
  }
  painter.restore();
}

}  // namespace qv::platform
