/*
 * Each repaint runs the same chain: DrawOverSeries checks that the grid still matches the section,
 * finds the cell under the cursor, turns its sensitivity into a half-size and converts the corners
 * to pixels. The result stays in lastSquare_, which is cleared before each new try, so a failed
 * step leaves no square. With Keep set, the stored pixels are drawn again without a lookup.
 */
#include "mainwindow/ui/resolution_cursor.h"

#include <QPainter>
#include <cmath>

#include "platform/chart/chart.h"
#include "sections/model_section_data.h"

namespace qv {

ResolutionCursorTool::ResolutionCursorTool(const ModelSectionData& section, SensitivityGrid grid,
                                           platform::Chart* chart)
    : platform::ChartCursorTool(chart), section_(section), grid_(std::move(grid)) {
  Active = false;
  Pen.color = platform::kBlack;
}

bool ResolutionCursorTool::GridFitsSection() const {
  if (!grid_) return false;
  const ararofdoubleM& grid = grid_();
  const int columns = section_.XNodes.Length() - 1;
  const int rows = section_.ZNodes.Length() - 1;
  if (columns < 1 || rows < 1 || grid.Length() != columns) return false;
  for (int c = 0; c < columns; ++c)
    if (grid[c].Length() != rows) return false;
  return true;
}

bool ResolutionCursorTool::HalfSize(double s, double& half) {
  // Written as "not above 0" so that NaN fails too. A sensitivity of 9 gives 1.5 / 3 = 0.5, and
  // 0.25 gives 1.5 / 0.5 = 3.
  if (!(s > 0.0) || !std::isfinite(s) || s == NoValue) return false;
  half = 1.5 / std::sqrt(s);
  return std::isfinite(half);
}

bool ResolutionCursorTool::CellUnder(double x, double z, int& column, int& row) const {
  const arofdoubleM& xNodes = section_.XNodes;
  const arofdoubleM& zNodes = section_.ZNodes;
  if (xNodes.Length() < 2 || zNodes.Length() < 2) return false;
  if (x < xNodes[0] || x > xNodes[xNodes.High()]) return false;
  // A point on an inner node belongs to the cell before it: with nodes 0, 1, 2, x = 1 gives column
  // 0 and x = 1.5 column 1. The column must be known first, because the depth is measured from the
  // surface there.
  column = 0;
  while (column < xNodes.Length() - 2 && x > xNodes[column + 1]) ++column;
  const double depth = section_.DepthFromZ(column, z);
  if (depth < zNodes[0] || depth > zNodes[zNodes.High()]) return false;
  row = 0;
  while (row < zNodes.Length() - 2 && depth > zNodes[row + 1]) ++row;
  return true;
}

void ResolutionCursorTool::DrawOverSeries(QPainter& painter) {
  platform::Chart* chart = ParentChart();
  if (!chart) return;
  if (!GridFitsSection()) {
    Active = false;
    lastSquare_ = {};
    return;
  }
  if (!Keep) {
    lastSquare_ = {};
    int column = -1, row = -1;
    double half = 0.0;
    if (!Placed() || !CellUnder(XValue(), YValue(), column, row)) return;
    if (!HalfSize(grid_()[column][row], half)) return;
    const platform::ChartAxis& h = chart->Axis(HorizAxis);
    const platform::ChartAxis& v = chart->Axis(VertAxis);
    // An axis may run in either pixel direction, so the corners are put in order before isEmpty is
    // asked.
    lastSquare_ = QRectF(QPointF(h.ValueToPixel(XValue() - half), v.ValueToPixel(YValue() - half)),
                         QPointF(h.ValueToPixel(XValue() + half), v.ValueToPixel(YValue() + half)))
                      .normalized();
  }
  if (lastSquare_.isEmpty()) return;
  painter.save();
  painter.setPen(Pen.ToQPen());
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(lastSquare_);
  painter.restore();
}

}  // namespace qv
