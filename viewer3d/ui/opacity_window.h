#pragma once

#include <QDialog>
#include <functional>
#include <vector>

#include "numeric/interpolation.h"

namespace qv {

namespace platform {
class AreaSeries;
class Chart;
class ChartDragPointTool;
class LineSeries;
}  // namespace platform

// "Opacity vs parameter value": the histogram of the active parameter and the opacity
// curve of the 3D view, whose points are dragged up and down (with Ctrl a whole side
// follows); a right click without Shift makes the curve flat at the clicked opacity.
// Every change goes straight into the curve; releasing the mouse calls Changed.
class Tgipstrans : public QDialog {
  Q_OBJECT

 public:
  explicit Tgipstrans(arofXYPairM& curve, QWidget* parent = nullptr);

  // Fills the chart: the histogram's bins (one per curve point) and the curve.
  void Fill(const std::vector<int>& histogram, bool logarithmic);
  // The 3D view's colour of a value, for the band under the histogram.
  std::function<QColor(double value)> ValueColorOf;
  // After a mouse release: the viewer repaints.
  std::function<void()> Changed;

  void ChartTool1DragPoint(int index, double opacity);
  void Chart1MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, double opacity);

  platform::Chart* Chart1 = nullptr;
  platform::AreaSeries* Series1 = nullptr;
  platform::LineSeries* Series2 = nullptr;
  platform::ChartDragPointTool* ChartTool1 = nullptr;

 private:
  void ShowCurve();
  arofXYPairM& curve_;
  Qt::KeyboardModifiers pressShift_;
};

}  // namespace qv
