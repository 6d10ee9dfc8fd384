#pragma once

#include <QMouseEvent>
#include <QObject>
#include <QPainter>

// A tool adds drawing or mouse behaviour to a chart beside its series: a picture
// stretched under the series, a cursor. Like a series, a tool belongs to at most one
// chart, which deletes it.
namespace qv::platform {

class Chart;

class ChartTool : public QObject {
 public:
  explicit ChartTool(Chart* chart = nullptr);
  ~ChartTool() override;
  ChartTool(const ChartTool&) = delete;
  ChartTool& operator=(const ChartTool&) = delete;

  Chart* ParentChart() const { return chart_; }
  void SetChart(Chart* chart);

  bool Active = true;

  // Drawn after the grid and before the series (pictures under the data).
  virtual void DrawBehindSeries(QPainter&) {}
  // Drawn after the series and the axes.
  virtual void DrawOverSeries(QPainter&) {}
  // Mouse moves and presses over the chart; true when the tool took the event.
  virtual bool MouseMove(const QMouseEvent&) { return false; }
  virtual bool MousePress(const QMouseEvent&) { return false; }
  virtual bool MouseRelease(const QMouseEvent&) { return false; }

 protected:
  void Changed();

 private:
  friend class Chart;
  Chart* chart_ = nullptr;
};

}  // namespace qv::platform
