/*
 * Keeps a list of texts with axis positions and draws each one in a box placed by Alignment.
 * TextRect turns an item's position into that pixel box, and both Draw and HitTest go through it,
 * so a click is tested against the place where the text is drawn. Changes to the list end in
 * Changed().
 */
#include "platform/chart/text_series.h"

#include "platform/chart/chart_text.h"
#include "platform/chart/style_fields.h"

namespace qv::platform {

TextSeries::TextSeries(Chart* chart) : ChartSeries(chart) {
  ShowInLegend = false;
}

std::unique_ptr<ChartSeries> TextSeries::NewOfSameClass() const {
  return std::make_unique<TextSeries>();
}

int TextSeries::AddText(double x, double y, const QString& text, ChartColor color) {
  items_.push_back({QPointF(x, y), text, color});
  Changed();
  return Count() - 1;
}

void TextSeries::Clear() {
  items_.clear();
  Changed();
}

bool TextSeries::Extent(bool horizontal, bool positiveOnly, double& lo, double& hi) const {
  bool any = false;
  for (const Item& item : items_)
    ExtendRange(horizontal ? item.position.x() : item.position.y(), positiveOnly, lo, hi, any);
  return any;
}

ChartFont TextSeries::ItemFont(int i) const {
  ChartFont font = Font;
  const ChartColor c = items_.at(static_cast<size_t>(i)).color;
  if (c != kColorDefault) font.color = c;
  return font;
}

QRectF TextSeries::TextRect(int i) const {
  const Item& item = items_.at(static_cast<size_t>(i));
  // Measuring with Font is enough, since ItemFont changes only the colour.
  const QSizeF size = ChartTexts().TextSize(item.text, Font);
  const QPointF p = ToPixel(item.position.x(), item.position.y());
  // Without centre, right or bottom flags p is the top left corner of the box. A 40 by 10 text at
  // pixel (100, 50) with AlignHCenter and AlignBottom gets left 80 and top 40, so it sits above
  // its point.
  double left = p.x(), top = p.y();
  if (Alignment & Qt::AlignHCenter) left -= size.width() / 2;
  if (Alignment & Qt::AlignRight) left -= size.width();
  if (Alignment & Qt::AlignVCenter) top -= size.height() / 2;
  if (Alignment & Qt::AlignBottom) top -= size.height();
  return QRectF(QPointF(left, top), size);
}

void TextSeries::Draw(QPainter& painter) const {
  painter.setRenderHint(QPainter::Antialiasing, true);
  for (int i = 0; i < Count(); ++i) {
    if (items_[static_cast<size_t>(i)].color == kColorNone) continue;
    ChartTexts().DrawText(painter, TextRect(i).topLeft(), Text(i), ItemFont(i));
  }
}

SeriesHit TextSeries::HitTest(const QPointF& pixel) const {
  // Later texts are drawn over earlier ones, so the search runs backwards and the topmost wins.
  for (int i = Count() - 1; i >= 0; --i)
    if (TextRect(i).contains(pixel)) return {i, false};
  return {};
}

void TextSeries::WriteClassStyle(std::vector<std::string>& f) const {
  style_fields::Put(f, Font);
  style_fields::Put(f, static_cast<int>(Alignment));
}

bool TextSeries::ReadClassStyle(const std::vector<std::string>& f, size_t& pos) {
  int alignment = 0;
  // The fields must be read in the order in which WriteClassStyle puts them.
  if (!style_fields::Get(f, pos, Font) || !style_fields::Get(f, pos, alignment)) return false;
  Alignment = Qt::Alignment(alignment);
  return true;
}

}  // namespace qv::platform
