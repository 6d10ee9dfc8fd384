#pragma once

#include <QWidget>
#include <functional>

#include "engine/sp_points.h"

// "Self potential data": the self-potential readings along the line, the observed
// differences with their points, the calculated line and the integrated potential (off
// at first, its legend box brings it in). A double click recalculates. The main window
// fills the curves and gives the bottom axis the model section's range.
namespace qv {

namespace platform {
class Chart;
class LineSeries;
}  // namespace platform

class Tspfrm : public QWidget {
  Q_OBJECT

 public:
  explicit Tspfrm(QWidget* parent = nullptr);

  platform::Chart* Chart1 = nullptr;
  platform::LineSeries* Series1 = nullptr;  // observed, "dVo"
  platform::LineSeries* Series2 = nullptr;  // calculated, "dVc"
  platform::LineSeries* Series3 = nullptr;  // integrated potential, "Vo"

  // The main window's self-potential forward with drawing.
  std::function<void()> CalcSPonly;

  // `DrawdataSp`: the three curves anew from the points.
  void DrawdataSp(const SPPointList& points);
  // The horizontal scale and margins of the model section.
  void AlignWithSection(double xmin, double xmax, int marginLeft, int marginRight);
  void Chart1DblClick();
};

}  // namespace qv
