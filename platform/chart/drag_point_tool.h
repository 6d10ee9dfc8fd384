#pragma once

#include <QPointer>
#include <functional>

#include "platform/chart/chart_tool.h"
#include "platform/chart/line_series.h"

// Drags one point of a line series up and down with the mouse (its x stays): a press on
// a point of the series picks it, moves give it the value of the series' vertical axis
// under the cursor, the release lets it go.
namespace qv::platform {

class ChartDragPointTool : public ChartTool {
 public:
  explicit ChartDragPointTool(Chart* chart = nullptr) : ChartTool(chart) {}

  QPointer<LineSeries> Series;
  // After every step: the point and its new value.
  std::function<void(int index, double y)> OnDrag;
  std::function<void()> OnRelease;

  int DraggedIndex() const { return index_; }

  bool MousePress(const QMouseEvent& event) override;
  bool MouseMove(const QMouseEvent& event) override;
  bool MouseRelease(const QMouseEvent& event) override;

 private:
  int index_ = -1;
};

}  // namespace qv::platform
