#pragma once

#include <QWidget>
#include <array>

#include "platform/chart/chart.h"
#include "platform/chart/line_series.h"

// "Inversion progress plot": the terms of the inversion's goal function against the
// iteration, drawn while an inversion runs with "Display process". The program keeps
// one window for its whole run (prfrm); the calculation reaches it through the three
// progress calls of its host (engine/calc_host.h), which the window's operations
// below serve one to one.
namespace qv {

class Tprfrm : public QWidget {
  Q_OBJECT

 public:
  explicit Tprfrm(QWidget* parent = nullptr);
  ~Tprfrm() override;

  // The series in their fixed order (what the goal function draws into series k):
  // 0 main data, 1 main model term, 2 second method's data, 3 its model term,
  // 4 cross-gradient or image coupling, 5 layered term, 6 TDEM data, 7 MT data.
  static constexpr int kSeriesCount = 8;

  platform::Chart* Chart2;
  platform::LineSeries* LineSeries1;
  platform::LineSeries* LineSeries2;
  platform::LineSeries* LineSeries3;
  platform::LineSeries* LineSeries4;
  platform::LineSeries* LineSeries5;
  platform::LineSeries* Series1;
  platform::LineSeries* Series2;
  platform::LineSeries* Series3;

  // Series k of the table above (nullptr outside 0 .. 7).
  platform::LineSeries* SeriesAt(int k) const;

  // The first iteration of a run: every series emptied, the iteration axis set to 1 ..
  // `iterations`, the window shown.
  void StartProgressPlot(int iterations);
  // One point (iteration, value) of term k; other k are ignored.
  void AddProgressPoint(int k, double iteration, double value);
  // Repaints; withLegend (first iteration) shows in the legend exactly the series that
  // hold points.
  void RefreshProgressPlot(bool withLegend);

 private:
  // The creation event: the logarithmic value axis and the series titles.
  void FormCreate();

  std::array<platform::LineSeries*, kSeriesCount> series_{};
};

// The program's window (nullptr before it is created and after it is gone).
extern Tprfrm* prfrm;

}  // namespace qv
