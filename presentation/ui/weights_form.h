#pragma once

#include <QDialog>
#include <QToolButton>
#include <vector>

#include "platform/chart/chart.h"
#include "platform/chart/color_line_tool.h"
#include "platform/chart/line_series.h"
#include "presentation/weight_points.h"

// "Set weights": every reading as its voltage against its inverse geometric factor on
// logarithmic axes, each with the error bar of its weight, and a threshold line the user
// drags; "apply" draws new weights from the threshold. The command fills WeightPoints,
// shows the window modally and, after OK, writes the new weights back.
namespace qv {

class Tweifrm : public QDialog {
  Q_OBJECT

 public:
  explicit Tweifrm(QWidget* parent = nullptr);

  std::vector<WeightPoint> WeightPoints;
  int WeightPlotMode = 0;  // 0: V against 1/G; 1: the axes swapped
  double Thresholds[2] = {0.0, 0.0};

  QToolButton* ModeButtons[2];
  QToolButton* ApplyButton;
  QToolButton* OkButton;
  platform::Chart* Chart1;
  platform::PointSeries* Series1;
  platform::ChartColorLineTool* ChartTool1;

  // Mode 0 and the thresholds from the data; run when the window is shown.
  void PrepareWeights();
  void DrawWeights();
  void ApplyThreshold();
  void SwitchMode(int mode);
  void LineDropped();

 protected:
  void showEvent(QShowEvent* event) override;
};

}  // namespace qv
