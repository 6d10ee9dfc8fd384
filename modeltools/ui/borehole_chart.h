#pragma once

#include <QBrush>
#include <QColor>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

#include "modeltools/borehole_columns.h"
#include "platform/chart/chart.h"
#include "platform/chart/image_tool.h"
#include "platform/chart/line_series.h"
#include "sections/ui/layer_brush.h"

// The chart objects that show a borehole list on a section chart: a line series per
// logging curve, and per column a hidden two-point series spanning the column with an
// image tool painting its picture. The objects move to whichever chart draws the list.

namespace qv {

// What the drawing needs of the section it draws on.
struct BoreholeSection {
  std::function<double(double)> surface;            // surface height (depth axis) at a position
  bool topoShifts = false;                          // columns start at the surface (topography)
  arofintM palette;                                 // kind 1: the model section's colour table
  std::int32_t paramMode = 0;                       // the parameter shown (kind 3)
  std::function<std::int32_t(double)> valueColour;  // kind 3 of the shown parameter
};

class BoreholeChartObjects {
 public:
  ~BoreholeChartObjects() { Free(); }

  // Frees and recreates the objects of every borehole (RebuildBoreholeSeries).
  void Rebuild(const BoreholeList& list);
  // Frees every object.
  void Free();
  // Draws every borehole of `list` with xmin <= position <= xmax on `chart`
  // (DrawBoreholeLogs); sets each column's left and right.
  void Draw(platform::Chart& chart, BoreholeList& list, double xmin, double xmax,
            const BoreholeSection& section);
  // The layer hint of the lithological column under a chart pixel, "" where none. Sets
  // the borehole's hinted layer; `changed` tells whether it differs from the last one.
  QString HintAt(BoreholeList& list, const QPointF& pixel, bool* changed = nullptr);
  // Shows or hides every object, remembering the shown state (ShowBoreholeImages).
  void Show(bool show);
  // The column pictures are painted over the chart's series from now on, those of later
  // rebuilds too (MarkBoreholeImageTools): the geological editor shows the columns over
  // its bodies.
  void MarkImageTools();

  int Count() const { return static_cast<int>(items_.size()); }
  platform::LineSeries* Series(int i) const { return items_[static_cast<size_t>(i)].series; }
  platform::ChartImageTool* Picture(int i) const { return items_[static_cast<size_t>(i)].picture; }

 private:
  struct Item {
    QPointer<platform::LineSeries> series;
    QPointer<platform::ChartImageTool> picture;
    bool wasShown = true;
  };
  void PaintColumn(Item& item, carotagedata& b, complex range, const BoreholeSection& section);
  std::vector<Item> items_;
  bool picturesOverSeries_ = false;
};

QColor ToQColor(std::int32_t colour);

}  // namespace qv
