/*
 * Stores coloured polygons in axis values and paints them as filled cells. Rectangles and
 * triangles are reduced to corner lists and pass through AddPolygonCell, so the rest of the class
 * knows only polygons. PixelCorners converts a cell whenever it is drawn, hit-tested or marked,
 * and the stored corners stay untouched when the scaling changes.
 */
#include "platform/chart/cell_series.h"

#include "platform/chart/style_fields.h"

namespace qv::platform {

ColorCellSeries::ColorCellSeries(Chart* chart) : ChartSeries(chart) {
  CellPen.visible = false;
  // Takes effect once the outline is made visible.
  CellPen.color = kGray;
}

std::unique_ptr<ChartSeries> ColorCellSeries::NewOfSameClass() const {
  return std::make_unique<ColorCellSeries>();
}

int ColorCellSeries::AddCell(double x0, double y0, double x1, double y1, ChartColor color) {
  // The corners go round the rectangle in turn; a diagonal order would give a bow tie. Swapped
  // limits, such as x0 above x1, still describe the same cell.
  return AddPolygonCell(QPolygonF({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}), color);
}

int ColorCellSeries::AddTriangle(const QPointF& a, const QPointF& b, const QPointF& c,
                                 ChartColor color) {
  return AddPolygonCell(QPolygonF({a, b, c}), color);
}

int ColorCellSeries::AddPolygonCell(const QPolygonF& corners, ChartColor color) {
  cells_.push_back({corners, color});
  Changed();
  return Count() - 1;
}

void ColorCellSeries::SetCellColor(int i, ChartColor color) {
  // at() throws for a bad index before anything is changed or reported.
  cells_.at(static_cast<size_t>(i)).color = color;
  Changed();
}

void ColorCellSeries::Clear() {
  cells_.clear();
  Changed();
}

bool ColorCellSeries::Extent(bool horizontal, bool positiveOnly, double& lo, double& hi) const {
  bool any = false;
  // Cells coloured kColorNone count too, so hiding one does not shift the axis range.
  for (const Cell& c : cells_)
    for (const QPointF& p : c.corners)
      ExtendRange(horizontal ? p.x() : p.y(), positiveOnly, lo, hi, any);
  return any;
}

QPolygonF ColorCellSeries::PixelCorners(int i) const {
  QPolygonF pixels;
  for (const QPointF& p : Corners(i)) pixels << ToPixel(p.x(), p.y());
  return pixels;
}

void ColorCellSeries::Draw(QPainter& painter) const {
  // No smoothing: neighbouring cells must meet without a seam.
  painter.setRenderHint(QPainter::Antialiasing, false);
  const QPen outline = CellPen.ToQPen();
  for (int i = 0; i < Count(); ++i) {
    const ChartColor color = CellColor(i);
    // Skips the outline as well as the fill.
    if (color == kColorNone) continue;
    painter.setPen(outline);
    painter.setBrush(SeriesQColor(color));
    painter.drawPolygon(PixelCorners(i));
  }
}

SeriesHit ColorCellSeries::HitTest(const QPointF& pixel) const {
  // Later cells are painted over earlier ones and are tried first; a kColorNone cell lets the hit
  // through to a cell beneath it.
  for (int i = Count() - 1; i >= 0; --i)
    if (CellColor(i) != kColorNone && PixelCorners(i).containsPoint(pixel, Qt::OddEvenFill))
      return {i, false};
  return {};
}

bool ColorCellSeries::MarkAnchor(int index, QPointF& anchor) const {
  // The middle of the bounding box, not the centroid: pixel corners (0, 0), (10, 0) and (0, 10)
  // give (5, 5), on the long side of the triangle.
  anchor = PixelCorners(index).boundingRect().center();
  return true;
}

void ColorCellSeries::WriteClassStyle(std::vector<std::string>& f) const {
  style_fields::Put(f, CellPen);
}

bool ColorCellSeries::ReadClassStyle(const std::vector<std::string>& f, size_t& pos) {
  return style_fields::Get(f, pos, CellPen);
}

}  // namespace qv::platform
