#pragma once

#include <QDialog>
#include <QToolButton>
#include <vector>

#include "numeric/arrays.h"
#include "platform/chart/chart.h"
#include "platform/chart/cursor_tool.h"
#include "platform/chart/line_series.h"
#include "presentation/topo_edit_points.h"

// "Topo editor": the elevations of the line's electrodes as points the user drags up
// and down, or selects with a circular brush (Alt held: the left button selects, the
// right one deselects, the wheel sizes the brush) and replaces by a linear or spline
// interpolation through the other points, or smooths. "Undo" brings back the points
// the window was shown with. The graphic topography command fills it (SetPoints),
// shows it modally and, after "Apply and close", takes Points() back.
namespace qv {

class Ttpedit : public QDialog {
  Q_OBJECT

 public:
  explicit Ttpedit(QWidget* parent = nullptr);

  platform::Chart* Chart1;
  platform::LineSeries* Series1;          // x along the line, y the elevation
  platform::ChartCursorTool* ChartTool1;  // the selection brush
  QToolButton* LinearButton;
  QToolButton* SplineButton;
  QToolButton* SmoothButton;
  QToolButton* UndoButton;
  QToolButton* ApplyButton;

  std::vector<TopoPoint> TopoBackup;
  int DraggedPoint = -1;

  // (x, elevation) per point, all unselected.
  void SetPoints(const arofcomplexM& points);
  arofcomplexM Points() const;
  std::vector<TopoPoint> CurrentPoints() const;
  bool Selected(int i) const;

  void LinearInterpolation();
  void SplineInterpolation();
  void Smoothing();
  void Undo();
  // The brush on or off (the Alt key).
  void SetBrushActive(bool active);

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Alt over the other controls of the window.
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  void ShowPoints(const std::vector<TopoPoint>& points);
  void ApplyOperation(bool (*operation)(std::vector<TopoPoint>&));
  void MouseDown(QMouseEvent& event);
  void MouseMove(QMouseEvent& event);
  void MouseUp(QMouseEvent& event);
  void DragTo(const QPointF& pixel);
};

}  // namespace qv
