#pragma once

#include <QPainter>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include "platform/chart/chart_style.h"

// How the chart writes its titles, axis titles, legend entries and text series.
// Plain text by default; the section displays install a drawer that understands the
// program's mini-markup ("<B>", "<FONT ...>", "<font name=symbol>r"), which lives
// above this layer.
namespace qv::platform {

class ChartTextDrawer {
 public:
  virtual ~ChartTextDrawer() = default;
  // The size of the drawn text in chart pixels.
  virtual QSizeF TextSize(const QString& text, const ChartFont& font) const;
  // Draws `text` with the top-left corner of its box at `topLeft`.
  virtual void DrawText(QPainter& painter, const QPointF& topLeft, const QString& text,
                        const ChartFont& font) const;
};

// The drawer in force (the plain one unless another was installed).
const ChartTextDrawer& ChartTexts();
// Installs a drawer (not owned; it must outlive its use) and returns the previous one;
// nullptr restores the plain drawer.
const ChartTextDrawer* SetChartTextDrawer(const ChartTextDrawer* drawer);

}  // namespace qv::platform
