/*
 * Lays the chart out for the given bounds and paints it in layers, later ones covering earlier
 * ones. The grid, axis and title painters read the plot rectangle, title rectangle and axis scales
 * which that layout stores, so they need it to have run for the same bounds. Hooks, tools and
 * series run between save and restore, which keeps their pens, clips and transforms from reaching
 * the next layer. Positions along an axis come from its ValueToPixel, positions across it from the
 * plot edge and an outward distance.
 */
#include <QFontMetricsF>
#include <cmath>

#include "platform/chart/chart.h"
#include "platform/chart/chart_text.h"

// Painting order: panel, plot background, grid and axes (AxisBehind), pictures of the
// tools, the before-series hook, series (clipped to the plot), frame, grid and axes (not
// AxisBehind), marks, tools over the series, title, legend, after-draw hook.
namespace qv::platform {
namespace {

// The layout reserves room for axes with a gap of the same size; a different value here would push
// labels and titles out of their space.
constexpr double kGap = 3.0;

}  // namespace

void Chart::Draw(QPainter& painter, const QRect& bounds) {
  // Replaces the stored layout, so a caller drawing for other bounds than the widget's has to lay
  // the chart out again afterwards.
  UpdateLayout(bounds);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  if (BackColor != kColorNone) painter.fillRect(bounds, ToQColor(BackColor));
  if (BackWall.Fills()) painter.fillRect(plotRect_, BackWall.ToQBrush());
  // Runs once per drawing, before or after the series depending on AxisBehind. The grid goes first
  // so that axis lines and ticks lie over it.
  auto gridAndAxes = [&] {
    DrawGrid(painter);
    for (const ChartAxis& axis : axes_)
      if (AxisShown(axis.Position())) DrawAxis(painter, axis);
  };
  if (AxisBehind) gridAndAxes();

  for (ChartTool* tool : tools_) {
    if (!tool->Active) continue;
    painter.save();
    painter.setClipRect(plotRect_);
    tool->DrawBehindSeries(painter);
    painter.restore();
  }
  // No plot clip is set here, so the hook can also paint in the margins.
  if (OnBeforeDrawSeries) {
    painter.save();
    OnBeforeDrawSeries(painter);
    painter.restore();
  }
  for (ChartSeries* s : SeriesInDrawingOrder()) {
    if (!s->Active) continue;
    painter.save();
    // The pixel column at the right edge begins at that coordinate: with the plot ending at 250, a
    // clip ending there would cut off a line drawn on 250, so the clip runs to 251. The bottom
    // edge is alike.
    painter.setClipRect(plotRect_.adjusted(-0.5, -0.5, 1.0, 1.0));
    s->Draw(painter);
    painter.restore();
  }

  if (PlotFrame.Draws()) {
    painter.setPen(PlotFrame.ToQPen());
    // Without this, drawRect would fill the plot with the current brush and cover the series.
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(plotRect_);
  }
  if (!AxisBehind) gridAndAxes();

  // Marks get a pass of their own so that no series paints over the marks of another.
  for (ChartSeries* s : series_) {
    if (!s->Active || !s->Marks.visible) continue;
    painter.save();
    if (s->Marks.clip) painter.setClipRect(plotRect_);
    s->DrawMarks(painter);
    painter.restore();
  }
  for (ChartTool* tool : tools_) {
    if (!tool->Active) continue;
    painter.save();
    painter.setClipRect(plotRect_);
    tool->DrawOverSeries(painter);
    painter.restore();
  }
  DrawTitle(painter);
  DrawLegend(painter);
  painter.restore();

  // Runs after the outer restore, so the hook sees the painter as the caller passed it, without
  // the render hint set above.
  if (OnAfterDraw) {
    painter.save();
    OnAfterDraw(painter);
    painter.restore();
  }
}

void Chart::DrawGrid(QPainter& painter) const {
  for (const ChartAxis& axis : axes_) {
    if (!AxisShown(axis.Position()) || !axis.Grid.Draws()) continue;
    painter.setPen(axis.Grid.ToQPen());
    for (double v : axis.TickValues()) {
      // Rounded just as DrawAxis rounds its ticks, so that a grid line and its tick meet on the
      // same pixel.
      const double p = std::round(axis.ValueToPixel(v));
      if (axis.Horizontal()) {
        // Lines on the plot's edge are left out along with those beyond it: with the left edge at
        // 50, a line at 50 is skipped and one at 51 is drawn.
        if (p <= plotRect_.left() || p >= plotRect_.right()) continue;
        painter.drawLine(QPointF(p, plotRect_.top()), QPointF(p, plotRect_.bottom()));
      } else {
        if (p <= plotRect_.top() || p >= plotRect_.bottom()) continue;
        painter.drawLine(QPointF(plotRect_.left(), p), QPointF(plotRect_.right(), p));
      }
    }
  }
}

// Works outward from the plot edge through line, ticks, labels and title, with `offset` holding
// the distance already used. The steps must match AxisSpace, which reserved the room.
void Chart::DrawAxis(QPainter& painter, const ChartAxis& axis) const {
  const AxisPosition pos = axis.Position();
  const bool horizontal = axis.Horizontal();
  // The edge of the plot the axis sits on, and the outward direction.
  double edge = 0.0, out = 1.0;
  switch (pos) {
    case AxisPosition::Left:
      edge = plotRect_.left(), out = -1.0;
      break;
    case AxisPosition::Right:
      edge = plotRect_.right(), out = 1.0;
      break;
    case AxisPosition::Top:
      edge = plotRect_.top(), out = -1.0;
      break;
    case AxisPosition::Bottom:
      edge = plotRect_.bottom(), out = 1.0;
      break;
  }
  // `along` is a pixel position on the axis, `across` a distance away from the plot. For a left
  // axis at 50, point(120, 4) is (46, 120); for a bottom axis at 300 it is (120, 304).
  auto point = [&](double along, double across) {
    return horizontal ? QPointF(along, edge + out * across) : QPointF(edge + out * across, along);
  };
  // The start pixel may be the larger one, hence min and max. Half a pixel of slack keeps values
  // at the very ends from being dropped by rounding.
  const double lo = std::min(axis.PixelStart(), axis.PixelEnd()) - 0.5;
  const double hi = std::max(axis.PixelStart(), axis.PixelEnd()) + 0.5;

  if (axis.AxisLine.Draws()) {
    painter.setPen(axis.AxisLine.ToQPen());
    painter.drawLine(point(axis.PixelStart(), 0), point(axis.PixelEnd(), 0));
  }
  auto ticks = [&](const std::vector<double>& values, const AxisTickStyle& style) {
    if (!style.visible || !style.pen.Draws()) return;
    painter.setPen(style.pen.ToQPen());
    for (double v : values) {
      const double p = std::round(axis.ValueToPixel(v));
      if (p < lo || p > hi) continue;
      painter.drawLine(point(p, 0), point(p, style.length));
    }
  };
  // Minor ticks come first so that major ones cover them where both fall on one pixel.
  ticks(axis.MinorTickValues(), axis.MinorTicks);
  ticks(axis.TickValues(), axis.Ticks);

  // Only the major tick length counts here, as in AxisSpace; longer minor ticks would reach into
  // the labels.
  double offset = axis.Ticks.visible ? axis.Ticks.length : 0.0;
  if (axis.Labels.visible) {
    const QFont font = axis.Labels.font.ToQFont();
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(ToQColor(axis.Labels.font.color));
    const double at = offset + kGap;
    for (double v : axis.TickValues()) {
      const double p = axis.ValueToPixel(v);
      if (p < lo || p > hi) continue;
      const QString text = axis.LabelText(v);
      const double w = metrics.horizontalAdvance(text);
      QPointF baseline;
      // drawText takes the baseline, not the top. Beside a vertical axis, a font of height 16 and
      // ascent 12 centred on 100 spans 92 to 108, with its baseline at 104.
      switch (pos) {
        case AxisPosition::Left:
          baseline = {edge - at - w, p - metrics.height() / 2 + metrics.ascent()};
          break;
        case AxisPosition::Right:
          baseline = {edge + at, p - metrics.height() / 2 + metrics.ascent()};
          break;
        case AxisPosition::Top:
          baseline = {p - w / 2, edge - at - metrics.descent()};
          break;
        case AxisPosition::Bottom:
          baseline = {p - w / 2, edge + at + metrics.ascent()};
          break;
      }
      painter.drawText(baseline, text);
    }
    // Advances by the extent the layout reserved rather than by the widths measured here.
    offset = at + axis.LabelExtent();
  }

  if (axis.Title.visible && !axis.Title.text.isEmpty() && axis.Title.inAxisPosition != 0) {
    // Inside the plot, level, in the corner the position names.
    const QSizeF size = ChartTexts().TextSize(axis.Title.text, axis.Title.font);
    const double inset = kGap + 1.0;
    // Position 1 is the top left corner, 2 the top right and 3 the bottom right. AxisSpace
    // reserves nothing for these titles.
    const bool right = axis.Title.inAxisPosition >= 2;
    const bool bottom = axis.Title.inAxisPosition == 3;
    const QPointF at(right ? plotRect_.right() - inset - size.width() : plotRect_.left() + inset,
                     bottom ? plotRect_.bottom() - inset - size.height() : plotRect_.top() + inset);
    // A title longer than the plot is wide stays inside it.
    painter.save();
    painter.setClipRect(plotRect_, Qt::IntersectClip);
    ChartTexts().DrawText(painter, at, axis.Title.text, axis.Title.font);
    painter.restore();
  } else if (axis.Title.visible && !axis.Title.text.isEmpty()) {
    const QSizeF size = ChartTexts().TextSize(axis.Title.text, axis.Title.font);
    const double mid = (axis.PixelStart() + axis.PixelEnd()) / 2.0;
    const double at = offset + kGap;
    painter.save();
    switch (pos) {
      case AxisPosition::Left:
        // After the turn the text runs upwards from the origin and its height extends to the
        // right, so the origin is the lower left corner of the turned title.
        painter.translate(edge - at - size.height(), mid + size.width() / 2);
        painter.rotate(-90);
        break;
      case AxisPosition::Right:
        // Here the text runs downwards and its height extends to the left, so the origin is the
        // upper right corner.
        painter.translate(edge + at + size.height(), mid - size.width() / 2);
        painter.rotate(90);
        break;
      case AxisPosition::Top:
        painter.translate(mid - size.width() / 2, edge - at - size.height());
        break;
      case AxisPosition::Bottom:
        painter.translate(mid - size.width() / 2, edge + at);
        break;
    }
    ChartTexts().DrawText(painter, QPointF(0, 0), axis.Title.text, axis.Title.font);
    painter.restore();
  }
}

void Chart::DrawTitle(QPainter& painter) const {
  // The layout leaves this rectangle empty when the title is hidden or has no text.
  if (titleRect_.isEmpty()) return;
  const QSizeF size = ChartTexts().TextSize(Title.text, Title.font);
  ChartTexts().DrawText(painter,
                        QPointF(titleRect_.center().x() - size.width() / 2, titleRect_.top()),
                        Title.text, Title.font);
}

}  // namespace qv::platform
