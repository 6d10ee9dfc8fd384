#pragma once

#include <QDialog>
#include <QToolButton>
#include <vector>

#include "platform/chart/area_series.h"
#include "platform/chart/chart.h"
#include "platform/chart/cursor_tool.h"
#include "platform/chart/line_series.h"
#include "presentation/isoline_levels.h"

// "Set isolines": over the value axis of the model, where its values change most
// between neighbouring cells (red area), how they are distributed (blue), the colour
// levels of the contour view (black lines) and the user's isolines (red lines). A left
// click adds an isoline (or moves the one on the same level), a right click removes the
// nearest one; "Equidistance between lines" respaces the levels so that the isolines
// fall on levels. The command fills the statistics and the levels, shows the window
// modally and after "Apply" reads IsolineLevels and GetLevelColorIndexes().
namespace qv {

class Tcntfrm : public QDialog {
  Q_OBJECT

 public:
  explicit Tcntfrm(QWidget* parent = nullptr);

  bool IsolineLog = false;
  std::vector<double> IsolineLevels;
  std::vector<double> IsolineLevelsBackup;
  std::vector<double> UserIsolines;
  IsolineStatistics Statistics;  // LevelWeights and ValueHistogram

  platform::Chart* Chart1;
  platform::AreaSeries* Series1;  // LevelWeights
  platform::LineSeries* Series2;  // IsolineLevels
  platform::LineSeries* Series3;  // UserIsolines
  platform::LineSeries* Series4;  // ValueHistogram
  platform::ChartCursorTool* ChartTool1;
  QToolButton* EquidistanceButton;
  QToolButton* RemoveAllButton;
  QToolButton* ApplyButton;

  void DrawLevelHistogram();
  void DrawUserIsolines();
  std::vector<int> GetLevelColorIndexes();
  void Equidistance();
  void RemoveAllIsolines();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void MouseDown(QMouseEvent& event);
};

}  // namespace qv
