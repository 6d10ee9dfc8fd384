#include <algorithm>
#include <cmath>

#include "platform/chart/chart.h"
#include "platform/chart/chart_text.h"

// The legend lists the series shown in it, each with its symbol and title (and with
// check boxes, also the inactive ones, so that they can be switched back on).
namespace qv::platform {
namespace {

constexpr double kPadding = 4.0;
constexpr double kSymbolWidth = 20.0;
constexpr double kCheckSize = 10.0;

QString EntryText(const ChartSeries* s, int index) {
  return s->Title.isEmpty() ? QStringLiteral("Series %1").arg(index + 1) : s->Title;
}

}  // namespace

std::vector<Chart::LegendEntry> Chart::LegendEntries(const QRectF& legendRect) const {
  std::vector<LegendEntry> entries;
  if (legendRect.isEmpty()) return entries;
  const double row = std::max(Legend.font.PixelHeight() * 1.3, kCheckSize + 2);
  double y = legendRect.top() + kPadding;
  for (ChartSeries* s : series_) {
    if (!s->ShowInLegend || (!s->Active && !Legend.checkBoxes)) continue;
    LegendEntry e{s, QRectF(legendRect.left(), y, legendRect.width(), row), QRectF()};
    if (Legend.checkBoxes)
      e.checkBox =
          QRectF(legendRect.left() + kPadding, y + (row - kCheckSize) / 2, kCheckSize, kCheckSize);
    entries.push_back(e);
    y += row;
  }
  return entries;
}

QSizeF Chart::LegendSize() const {
  if (!Legend.visible) return {};
  double width = 0.0;
  int rows = 0;
  for (int i = 0; i < SeriesCount(); ++i) {
    const ChartSeries* s = series_[static_cast<size_t>(i)];
    if (!s->ShowInLegend || (!s->Active && !Legend.checkBoxes)) continue;
    width = std::max(width, ChartTexts().TextSize(EntryText(s, i), Legend.font).width());
    ++rows;
  }
  if (rows == 0) return {};
  const double row = std::max(Legend.font.PixelHeight() * 1.3, kCheckSize + 2);
  double w = 2 * kPadding + kSymbolWidth + kPadding + width;
  if (Legend.checkBoxes) w += kCheckSize + kPadding;
  return {std::ceil(w), std::ceil(rows * row + 2 * kPadding)};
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
      if (e.series->Active) {
        const QRectF c = e.checkBox.adjusted(2, 2, -2, -2);
        painter.drawLine(QPointF(c.left(), c.center().y()), QPointF(c.center().x(), c.bottom()));
        painter.drawLine(QPointF(c.center().x(), c.bottom()), c.topRight());
      }
      x = e.checkBox.right() + kPadding;
    }
    const QRectF symbol(x, e.box.top() + 2, kSymbolWidth, e.box.height() - 4);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    e.series->DrawLegendSymbol(painter, symbol);
    painter.restore();
    const QString text = EntryText(e.series, IndexOfSeries(e.series));
    const QSizeF size = ChartTexts().TextSize(text, Legend.font);
    ChartTexts().DrawText(
        painter, QPointF(symbol.right() + kPadding, e.box.center().y() - size.height() / 2), text,
        Legend.font);
  }
  painter.restore();
}

}  // namespace qv::platform
