/*
 * Outlines the inversion blocks over a chart's plot area, from the top row down and from left to
 * right, converting node positions to pixels through the chart's own axes.
 */
#include "mainwindow/ui/inversion_grid_overlay.h"

#include <QPen>
#include <QPolygonF>
#include <algorithm>

#include "platform/chart/chart.h"
#include "sections/model_section_data.h"

namespace qv {

void DrawInversionGridOverlay(QPainter& painter, const platform::Chart& chart,
                              const ModelSectionData& s, const Points& groups, bool grouping) {
  // Cells lie between nodes, so n nodes bound n - 1 columns, and the last index gives one more as
  // a count. The smaller number keeps node reads in range.
  const int columns = std::min<int>(s.LastColumn + 1, s.XNodes.Length() - 1);
  const int rows = std::min<int>(s.LastRow + 1, s.ZNodes.Length() - 1);
  if (columns <= 0 || rows <= 0) return;
  const bool grouped = grouping && groups.Length() == rows;
  auto point = [&](int node, int row) {
    return QPointF(chart.BottomAxis().ValueToPixel(s.XNodes[node]),
                   chart.LeftAxis().ValueToPixel(s.NodeZ(node, row)));
  };
  painter.save();
  painter.setClipRect(chart.PlotRectF());
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(QPen(Qt::black, 1.5));
  painter.setBrush(Qt::NoBrush);
  for (int top = 0; top < rows;) {
    int bottom = top;
    if (grouped)
      while (bottom + 1 < rows && groups[bottom + 1].y == groups[top].y) ++bottom;
    // At least 1, or a width of 0 would never move left onward.
    const int width = grouped ? std::max(groups[top].x, 1) : 1;
    for (int left = 0; left < columns; left += width) {
      // Ten columns at width 4 give 0-4, 4-8 and a narrower 8-10.
      const int right = std::min(left + width, columns);
      // The block follows the surface: its outline runs along the nodes.
      QPolygonF outline;
      for (int i = left; i <= right; ++i) outline << point(i, top);
      for (int i = right; i >= left; --i) outline << point(i, bottom + 1);
      painter.drawPolygon(outline);
    }
    top = bottom + 1;
  }
  painter.restore();
}

}  // namespace qv
