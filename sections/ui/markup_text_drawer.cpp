#include "sections/ui/markup_text_drawer.h"

#include <QImage>

#include "sections/ui/html_text.h"

namespace qv {
namespace {

void UseFont(QPainter& painter, const platform::ChartFont& font) {
  painter.setFont(font.ToQFont());
  painter.setPen(platform::ToQColor(font.color));
}

// The box the text covers when its first baseline is at y = 0.
QRect Bounds(const QString& text, const platform::ChartFont& font) {
  QImage scratch(1, 1, QImage::Format_RGB32);
  QPainter painter(&scratch);
  UseFont(painter, font);
  return HtmlTextDraw(painter, 0, 0, false, text);
}

}  // namespace

QSizeF MarkupTextDrawer::TextSize(const QString& text, const platform::ChartFont& font) const {
  try {
    return Bounds(text, font).size();
  } catch (const HtmlMarkupError&) {
    return ChartTextDrawer::TextSize(text, font);
  }
}

void MarkupTextDrawer::DrawText(QPainter& painter, const QPointF& topLeft, const QString& text,
                                const platform::ChartFont& font) const {
  QRect box;
  try {
    box = Bounds(text, font);
  } catch (const HtmlMarkupError&) {
    ChartTextDrawer::DrawText(painter, topLeft, text, font);
    return;
  }
  // The same text passed measuring, so drawing it raises nothing either.
  painter.save();
  UseFont(painter, font);
  painter.translate(topLeft - QPointF(box.topLeft()));
  HtmlTextDraw(painter, 0, 0, true, text);
  painter.restore();
}

}  // namespace qv
