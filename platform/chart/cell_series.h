#pragma once

#include <QPolygonF>
#include <vector>

#include "platform/chart/chart_series.h"

// Filled cells of one colour each: rectangles of a grid, quadrilaterals of a mesh
// under topography, triangles of a triangulation. Corners are in axis values.
namespace qv::platform {

class ColorCellSeries : public ChartSeries {
 public:
  explicit ColorCellSeries(Chart* chart = nullptr);

  const char* ClassName() const override { return "ColorCellSeries"; }
  std::unique_ptr<ChartSeries> NewOfSameClass() const override;

  ChartPen CellPen;  // outlines of the cells (the mesh); hidden by default

  int AddCell(double x0, double y0, double x1, double y1, ChartColor color);
  int AddTriangle(const QPointF& a, const QPointF& b, const QPointF& c, ChartColor color);
  // Any polygon of three or more corners.
  int AddPolygonCell(const QPolygonF& corners, ChartColor color);
  const QPolygonF& Corners(int i) const { return cells_.at(static_cast<size_t>(i)).corners; }
  ChartColor CellColor(int i) const { return cells_.at(static_cast<size_t>(i)).color; }
  void SetCellColor(int i, ChartColor color);

  int Count() const override { return static_cast<int>(cells_.size()); }
  void Clear() override;
  bool Extent(bool horizontal, bool positiveOnly, double& lo, double& hi) const override;
  void Draw(QPainter& painter) const override;
  SeriesHit HitTest(const QPointF& pixel) const override;

  void WriteClassStyle(std::vector<std::string>& fields) const override;
  bool ReadClassStyle(const std::vector<std::string>& fields, size_t& pos) override;
  size_t ClassStyleFieldCount() const override { return 1; }

 protected:
  bool MarkAnchor(int index, QPointF& anchor) const override;

 private:
  QPolygonF PixelCorners(int i) const;
  struct Cell {
    QPolygonF corners;
    ChartColor color;
  };
  std::vector<Cell> cells_;
};

}  // namespace qv::platform
