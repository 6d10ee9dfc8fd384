#pragma once

#include <QPolygonF>
#include <QString>
#include <vector>

#include "platform/chart/chart_series.h"

// Polygons and polylines with their own fill, outline, gradient and text: the bodies
// of the polygon editor, outlines, blanking areas. Each shape keeps the identifier it
// got when it was added, also when shapes before it are deleted.
namespace qv::platform {

struct ChartShape {
  int id = 0;
  QPolygonF points;  // axis values
  ChartColor color = kColorDefault;
  ChartBrush brush{kColorDefault, BrushStyle::Solid};  // "default": the shape colour
  ChartPen pen;
  ChartGradient gradient;  // fills the shape instead of the brush when visible
  QString text;            // drawn at the centre when the marks are visible
  bool closed = true;      // false: an open polyline
};

class ShapeSeries : public ChartSeries {
 public:
  explicit ShapeSeries(Chart* chart = nullptr);

  const char* ClassName() const override { return "ShapeSeries"; }
  std::unique_ptr<ChartSeries> NewOfSameClass() const override;

  // Brush and pen that new shapes take.
  ChartBrush DefaultBrush{kColorDefault, BrushStyle::Solid};
  ChartPen DefaultPen;

  // Adds a shape and returns its index; its identifier is Shape(index).id.
  int AddShape(const QPolygonF& points, ChartColor color, const QString& text = {});
  ChartShape& Shape(int index) { return shapes_.at(static_cast<size_t>(index)); }
  const ChartShape& Shape(int index) const { return shapes_.at(static_cast<size_t>(index)); }
  // The index of the shape with identifier `id`, or -1.
  int IndexOfId(int id) const;
  void Delete(int index);

  int Count() const override { return static_cast<int>(shapes_.size()); }
  void Clear() override;
  bool Extent(bool horizontal, bool positiveOnly, double& lo, double& hi) const override;
  void Draw(QPainter& painter) const override;
  void DrawMarks(QPainter& painter) const override;
  SeriesHit HitTest(const QPointF& pixel) const override;

  void WriteClassStyle(std::vector<std::string>& fields) const override;
  bool ReadClassStyle(const std::vector<std::string>& fields, size_t& pos) override;
  size_t ClassStyleFieldCount() const override { return 2; }

 protected:
  QString PointLabel(int index) const override { return Shape(index).text; }

 private:
  QPolygonF PixelPoints(int index) const;
  std::vector<ChartShape> shapes_;
  int nextId_ = 0;
};

}  // namespace qv::platform
