/*
 * Draws a band over the series between two values of one axis. BandRect converts the values to
 * pixels through the chart's axis at each call, so the band follows changes of scale, and
 * DrawOverSeries paints the result.
 */
#include "platform/chart/color_band_tool.h"

#include <algorithm>
#include <cmath>

#include "platform/chart/chart.h"

namespace qv::platform {

ChartColorBandTool::ChartColorBandTool(Chart* chart, AxisPosition axis)
    : ChartTool(chart), Axis(axis) {
  Brush.color = kBlue;
  Pen.color = kBlue;
}

void ChartColorBandTool::SetRange(double start, double end) {
  // The ends are stored as given; BandRect puts them in order. Assigning the fields directly asks
  // for no repaint.
  StartValue = start;
  EndValue = end;
  Changed();
}

QRectF ChartColorBandTool::BandRect() const {
  const Chart* chart = ParentChart();
  if (!chart || !std::isfinite(StartValue) || !std::isfinite(EndValue)) return {};
  const ChartAxis& axis = chart->Axis(Axis);
  const double a = axis.ValueToPixel(StartValue), b = axis.ValueToPixel(EndValue);
  if (!std::isfinite(a) || !std::isfinite(b)) return {};
  const QRectF plot = chart->PlotRectF();
  // Sorting the pixels handles both a reversed range and an axis whose pixels fall as values rise:
  // ends at 300 and 120 give a band from 120 to 300.
  const QRectF band =
      axis.Horizontal()
          ? QRectF(QPointF(std::min(a, b), plot.top()), QPointF(std::max(a, b), plot.bottom()))
          : QRectF(QPointF(plot.left(), std::min(a, b)), QPointF(plot.right(), std::max(a, b)));
  return band.intersected(plot);
}

void ChartColorBandTool::DrawOverSeries(QPainter& painter) {
  Chart* chart = ParentChart();
  if (!chart) return;
  const QRectF band = BandRect();
  const bool line = band.width() <= 0.0 || band.height() <= 0.0;
  if (band.isNull() && !line) return;
  painter.save();
  // The band is already cut to the plot; the clip also holds back the outer half of a thick edge
  // line.
  painter.setClipRect(chart->PlotRectF());
  // The opacity covers fill and edges alike: Transparency 50 gives 0.5.
  painter.setOpacity(1.0 - std::clamp(Transparency, 0, 100) / 100.0);
  if (!line && Brush.Fills()) painter.fillRect(band, Brush.ToQBrush());
  // The edges, so that a band of no width still shows where it is.
  if (Pen.Draws()) {
    painter.setPen(Pen.ToQPen());
    if (chart->Axis(Axis).Horizontal()) {
      painter.drawLine(band.topLeft(), band.bottomLeft());
      painter.drawLine(band.topRight(), band.bottomRight());
    } else {
      painter.drawLine(band.topLeft(), band.topRight());
      painter.drawLine(band.bottomLeft(), band.bottomRight());
    }
  }
  painter.restore();
}

}  // namespace qv::platform
