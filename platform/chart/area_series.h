#pragma once

#include "platform/chart/line_series.h"

// A line series with the area between its line and an origin filled: a distribution
// drawn as a filled curve. The fill is the brush, or the gradient when it is visible;
// the series transparency applies to the fill.
namespace qv::platform {

class AreaSeries : public LineSeries {
 public:
  explicit AreaSeries(Chart* chart = nullptr);

  const char* ClassName() const override { return "AreaSeries"; }
  std::unique_ptr<ChartSeries> NewOfSameClass() const override;

  // The fill reaches down (or up) to this value; without UseOrigin to the bottom of the
  // plot.
  bool UseOrigin = false;
  double Origin = 0.0;
  ChartBrush AreaBrush{kColorDefault, BrushStyle::Solid};  // "default": the series colour
  ChartGradient AreaGradient;  // spans the area's bounding box when visible

  void Draw(QPainter& painter) const override;

  // The filled polygons in pixels, one per unbroken run of points (for tests and
  // legends).
  std::vector<QPolygonF> AreaPolygons() const;
};

}  // namespace qv::platform
