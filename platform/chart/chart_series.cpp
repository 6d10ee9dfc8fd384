/*
 * Gives a series its shared behaviour: joining and leaving a chart, asking for repaints,
 * converting between axis values and pixels, and painting point marks. Conversions go through the
 * two chart axes chosen by HorizAxis and VertAxis. DrawMarks walks the points, asks the
 * overridable MarkAnchor and MarkText for place and content, and hands the result to DrawMark.
 * Repaint requests meet in Changed, which stays silent while updating_ is above zero.
 */
#include "platform/chart/chart_series.h"

#include <QFontMetricsF>
#include <QStringList>
#include <cmath>

#include "platform/chart/axis_ticks.h"
#include "platform/chart/chart.h"

namespace qv::platform {

ChartSeries::ChartSeries(Chart* chart) {
  Marks.font.name = QStringLiteral("Small Fonts");
  Marks.font.size = 7;
  Marks.frame.color = kGray;
  Marks.arrow.color = kGray;
  // The derived part of the object does not exist yet, so Attach must not rely on overridden
  // virtual methods of the series.
  if (chart) SetChart(chart);
}

ChartSeries::~ChartSeries() {
  if (chart_) chart_->Detach(this);
}

// Detach runs while chart_ still names the old chart, and Attach runs once chart_ and the QObject
// parent name the new one. Calling it with the current chart does nothing.
void ChartSeries::SetChart(Chart* chart) {
  if (chart == chart_) return;
  if (chart_) chart_->Detach(this);
  chart_ = chart;
  setParent(chart);
  if (chart_) chart_->Attach(this);
}

void ChartSeries::EndUpdate() {
  // Updates nest: after two BeginUpdate calls only the second EndUpdate repaints. A surplus
  // EndUpdate is ignored, so the counter cannot go negative.
  if (updating_ > 0 && --updating_ == 0) Changed();
}

void ChartSeries::Changed() {
  if (updating_ == 0 && chart_) chart_->Invalidate();
}

const ChartAxis* ChartSeries::HorizontalAxis() const {
  return chart_ ? &chart_->Axis(HorizAxis) : nullptr;
}

const ChartAxis* ChartSeries::VerticalAxis() const {
  return chart_ ? &chart_->Axis(VertAxis) : nullptr;
}

double ChartSeries::XToPixel(double x) const {
  const ChartAxis* a = HorizontalAxis();
  // Without a chart the value passes through unchanged, as in the other three conversions.
  return a ? a->ValueToPixel(x) : x;
}

double ChartSeries::YToPixel(double y) const {
  const ChartAxis* a = VerticalAxis();
  return a ? a->ValueToPixel(y) : y;
}

double ChartSeries::PixelToX(double px) const {
  const ChartAxis* a = HorizontalAxis();
  return a ? a->PixelToValue(px) : px;
}

double ChartSeries::PixelToY(double py) const {
  const ChartAxis* a = VerticalAxis();
  return a ? a->PixelToValue(py) : py;
}

QColor ChartSeries::SeriesQColor(ChartColor color) const {
  QColor c = ToQColor(color, Color);
  // A fully transparent colour stays so; otherwise its alpha is replaced, not multiplied.
  // Transparency 30 gives alpha 0.7, and 100 or more gives 0.
  if (c.alpha() != 0 && Transparency > 0)
    c.setAlphaF(std::clamp(100 - Transparency, 0, 100) / 100.0);
  return c;
}

void ChartSeries::DrawLegendSymbol(QPainter& painter, const QRectF& rect) const {
  const double side = std::min(rect.width(), rect.height()) - 2;
  const QRectF box(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
  painter.setPen(QPen(Qt::black));
  painter.setBrush(SeriesQColor());
  painter.drawRect(box);
}

QString ChartSeries::MarkText(int index) const {
  const QString label = PointLabel(index);
  // LabelOrValue falls back to the number for an unlabelled point, while Label returns the empty
  // text, for which DrawMark draws nothing.
  if (Marks.style == MarkStyle::Label ||
      (Marks.style == MarkStyle::LabelOrValue && !label.isEmpty()))
    return label;
  const double v = MarkValue(index);
  const double magnitude = std::abs(v);
  // Smaller numbers get more decimals: 250 has none, 12.5 has two, 0.03 has four. Zero has none.
  const int decimals = magnitude >= 100 || magnitude == 0 ? 0 : (magnitude >= 1 ? 2 : 4);
  return QString::fromStdString(FormatTickValue(v, decimals));
}

bool ChartSeries::MarkDrawn(int index) const {
  // Counting starts at point 0, so drawEvery 3 marks points 0, 3 and 6. The lower bound of 1
  // prevents a division by zero.
  return Marks.visible && index % std::max(Marks.drawEvery, 1) == 0;
}

void ChartSeries::DrawMarks(QPainter& painter) const {
  const int n = Count();
  for (int i = 0; i < n; ++i) {
    QPointF anchor;
    if (MarkDrawn(i) && MarkAnchor(i, anchor)) DrawMark(painter, anchor, MarkText(i));
  }
}

void ChartSeries::DrawMark(QPainter& painter, const QPointF& anchor, const QString& text) const {
  if (text.isEmpty()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  const QPointF start = anchor - QPointF(0, Marks.distance);
  // The box hangs on this point even when the callout line is not drawn, so hiding the arrow does
  // not move the text.
  const QPointF end = start - QPointF(0, Marks.arrowLength);
  if (Marks.arrowLength > 0 && Marks.arrow.Draws()) {
    painter.setPen(Marks.arrow.ToQPen());
    painter.drawLine(start, end);
    if (Marks.arrowHeadSize > 0) {
      const double h = Marks.arrowHeadSize;
      painter.setBrush(ToQColor(Marks.arrow.color));
      // The tip sits at the callout's lower end and points down to the data point; the base lies h
      // pixels above it.
      painter.drawPolygon(
          QPolygonF({start, start + QPointF(-h / 2, -h), start + QPointF(h / 2, -h)}));
    }
  }
  const QFont font = Marks.font.ToQFont();
  const QFontMetricsF metrics(font);
  QStringList lines = Marks.multiLine ? text.split(QLatin1Char('\n'))
                                      : QStringList{QString(text).replace(QLatin1Char('\n'), ' ')};
  double width = 0.0;
  for (const QString& line : lines) width = std::max(width, metrics.horizontalAdvance(line));
  const double w = width + 2 * Marks.margin;
  const double h = metrics.height() * lines.size() + 2 * Marks.margin;
  // From here the origin is the callout's upper end, so a rotation turns the box about that point.
  // Qt rotates clockwise for positive angles, hence the minus sign.
  painter.translate(end);
  if (Marks.angle != 0) painter.rotate(-Marks.angle);
  // An upright box stands centred above the origin. A turned one starts at the origin and is
  // centred across its text direction, so at 90 degrees it runs upward from the callout.
  const QRectF box = Marks.angle == 0 ? QRectF(-w / 2, -h, w, h) : QRectF(0, -h / 2, w, h);
  DrawMarkBox(painter, box);
  painter.setFont(font);
  painter.setPen(ToQColor(Marks.font.color));
  // drawText takes the baseline, so the first line starts one ascent below the inner top edge.
  double y = box.top() + Marks.margin + metrics.ascent();
  for (const QString& line : lines) {
    painter.drawText(QPointF(box.left() + Marks.margin, y), line);
    y += metrics.height();
  }
  painter.restore();
}

void ChartSeries::DrawMarkBox(QPainter& painter, const QRectF& box) const {
  if (Marks.transparent) return;
  // The shadow goes first so that the box's fill covers all but its offset edge.
  if (Marks.shadow.visible)
    painter.fillRect(box.translated(Marks.shadow.size, Marks.shadow.size),
                     ToQColor(Marks.shadow.color));
  painter.setPen(Marks.frame.ToQPen());
  painter.setBrush(Marks.brush.ToQBrush());
  if (Marks.roundFrame)
    painter.drawRoundedRect(box, 3, 3);
  else
    painter.drawRect(box);
}

void ChartSeries::WriteClassStyle(std::vector<std::string>&) const {}

// The base has no fields of its own, so it leaves the position untouched, in step with a
// ClassStyleFieldCount of 0.
bool ChartSeries::ReadClassStyle(const std::vector<std::string>&, size_t&) {
  return true;
}

}  // namespace qv::platform
