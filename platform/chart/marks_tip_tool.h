#pragma once

#include <QPointF>
#include <QString>
#include <QTimer>
#include <functional>

#include "platform/chart/chart_tool.h"

// A tooltip for the point under the mouse: once the mouse has rested for Delay
// milliseconds over a chart, the point of the series under it (if any) is looked up and
// its text shown. The owner may rewrite the text.
namespace qv::platform {

class ChartSeries;

class ChartMarksTipTool : public ChartTool {
 public:
  explicit ChartMarksTipTool(Chart* chart = nullptr);

  int Delay = 300;  // milliseconds

  // The text for the point `index` of `series` (nullptr and -1 where the mouse is over
  // no point); `text` comes as the tool made it (the point's mark text).
  std::function<void(ChartMarksTipTool&, ChartSeries* series, int index, QString& text)> OnGetText;

  // The text for the mouse at `pixel` of the chart; empty where there is nothing to tell.
  QString TextAt(const QPointF& pixel);

  bool MouseMove(const QMouseEvent& event) override;

 private:
  void ShowTip();
  QTimer timer_;
  QPointF pixel_;
};

}  // namespace qv::platform
