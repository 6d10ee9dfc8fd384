#pragma once

#include "platform/chart/chart_text.h"

// Chart titles, axis titles and legend entries written in the program's mini-markup
// (html_text.h). The program installs one for all charts at start:
//   static const MarkupTextDrawer drawer;
//   platform::SetChartTextDrawer(&drawer);
// A text whose markup the renderer refuses is written as it stands.
namespace qv {

class MarkupTextDrawer : public platform::ChartTextDrawer {
 public:
  QSizeF TextSize(const QString& text, const platform::ChartFont& font) const override;
  void DrawText(QPainter& painter, const QPointF& topLeft, const QString& text,
                const platform::ChartFont& font) const override;
};

}  // namespace qv
