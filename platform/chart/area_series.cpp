/*
 * Fills the region between a line and a horizontal base. Draw asks AreaPolygons for one closed
 * pixel polygon per unbroken run of points, fills them with the gradient or the brush, and then
 * lets LineSeries::Draw put the line on top. The polygons are rebuilt from the points on each
 * call, so they follow the current scaling.
 */
#include "platform/chart/area_series.h"

#include <algorithm>
#include <cmath>

#include "platform/chart/chart.h"

namespace qv::platform {

AreaSeries::AreaSeries(Chart* chart) : LineSeries(chart) {
  Pointer.visible = false;
}

std::unique_ptr<ChartSeries> AreaSeries::NewOfSameClass() const {
  return std::make_unique<AreaSeries>();
}

std::vector<QPolygonF> AreaSeries::AreaPolygons() const {
  std::vector<QPolygonF> polygons;
  const Chart* chart = ParentChart();
  if (!chart) return polygons;
  const double base = UseOrigin ? YToPixel(Origin) : chart->PlotRectF().bottom();
  QPolygonF run;
  auto flush = [&] {
    // A single point spans no area and is dropped. The base corners run from the last x back to
    // the first, so the outline closes without crossing itself.
    if (run.size() >= 2) {
      run.append(QPointF(run.last().x(), base));
      run.append(QPointF(run.first().x(), base));
      polygons.push_back(run);
    }
    run.clear();
  };
  for (int i = 0; i < Count(); ++i) {
    if (!std::isfinite(X(i)) || !std::isfinite(Y(i))) {
      flush();
      continue;
    }
    run.append(ToPixel(X(i), Y(i)));
    // The point is appended before the cut, so one coloured kColorNone still ends the area at its
    // own position, and the next point starts a new run.
    if (PointColor(i) == kColorNone) flush();
  }
  flush();
  return polygons;
}

void AreaSeries::Draw(QPainter& painter) const {
  const std::vector<QPolygonF> polygons = AreaPolygons();
  if (AreaGradient.visible || AreaBrush.Fills()) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    // A transparency of 30 gives an opacity of 0.7; restore() ends it before the line is drawn.
    painter.setOpacity(std::clamp(100 - Transparency, 0, 100) / 100.0);
    for (const QPolygonF& polygon : polygons) {
      if (AreaGradient.visible) {
        painter.setBrush(AreaGradient.ToQBrush(polygon.boundingRect()));
      } else {
        QBrush brush = AreaBrush.ToQBrush(Color);
        brush.setColor(ToQColor(AreaBrush.color == kColorDefault ? Color : AreaBrush.color));
        painter.setBrush(brush);
      }
      painter.drawPolygon(polygon);
    }
    painter.restore();
  }
  LineSeries::Draw(painter);
}

}  // namespace qv::platform
