/*
 * Measures and draws chart text line by line, and keeps the process-wide choice of drawer. Callers
 * reach it through ChartTexts, so an installed drawer replaces both measuring and drawing
 * together.
 */
#include "platform/chart/chart_text.h"

#include <QFontMetricsF>
#include <QStringList>
#include <algorithm>

namespace qv::platform {
namespace {

const ChartTextDrawer kPlainDrawer;
const ChartTextDrawer* currentDrawer = nullptr;

}  // namespace

QSizeF ChartTextDrawer::TextSize(const QString& text, const ChartFont& font) const {
  const QFontMetricsF metrics(font.ToQFont());
  // Empty text still splits into one empty line, so its size is zero wide and one line high.
  const QStringList lines = text.split(QLatin1Char('\n'));
  double width = 0.0;
  for (const QString& line : lines) width = std::max(width, metrics.horizontalAdvance(line));
  return {width, metrics.height() * lines.size()};
}

void ChartTextDrawer::DrawText(QPainter& painter, const QPointF& topLeft, const QString& text,
                               const ChartFont& font) const {
  painter.save();
  painter.setFont(font.ToQFont());
  painter.setPen(ToQColor(font.color));
  const QFontMetricsF metrics(painter.font());
  // The first baseline lies one ascent below the top, which keeps the drawing within the height
  // TextSize reports.
  double y = topLeft.y() + metrics.ascent();
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    painter.drawText(QPointF(topLeft.x(), y), line);
    y += metrics.height();
  }
  painter.restore();
}

const ChartTextDrawer& ChartTexts() {
  return currentDrawer ? *currentDrawer : kPlainDrawer;
}

const ChartTextDrawer* SetChartTextDrawer(const ChartTextDrawer* drawer) {
  // A null result means the plain drawer was in force; passing the result back restores the
  // earlier state.
  const ChartTextDrawer* previous = currentDrawer;
  currentDrawer = drawer;
  return previous;
}

}  // namespace qv::platform
