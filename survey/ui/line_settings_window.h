#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "dataio/map_service.h"
#include "dataprep/line_plan.h"

class QAction;
class QMenu;
class QMouseEvent;
class QSpinBox;
class QToolBar;

namespace qv {

namespace platform {
class Chart;
class ChartImageTool;
class ChartMarksTipTool;
class LineSeries;
class PointSeries;
}  // namespace platform

class MapBackground;
class Tutmfrm;

// "Line settings": the plan of points with plan coordinates, on which the user draws the
// profile line (the first line of the plan). Points attached to it are projected on it;
// the caller then takes their positions along it.
class TFormsurv : public QDialog, public LineSettingsWindow {
  Q_OBJECT
 public:
  explicit TFormsurv(QWidget* parent = nullptr);
  ~TFormsurv() override;

  // ---- LineSettingsWindow
  LinePlan& Plan() override { return plan_; }
  void SetPlanAxes(double labelFactor, std::string_view verticalTitle,
                   std::string_view horizontalTitle) override;
  void FitPlotToData() override;
  int ShowModal() override;

  void RedrawPlan();
  // The plan's axes in 1:1 or best-fitting mode.
  void ApplyScaleMode();
  bool OneToOne() const { return oneToOne_; }
  void SetOneToOne(bool on);

  // ---- The commands, as the buttons run them
  void SetDrawingMode(bool on);  // the new-line button
  bool DrawingMode() const { return drawing_; }
  // A click on the plan at a pixel of the chart.
  void PlanClick(const QPointF& pixel, Qt::MouseButton button);
  void PlanMouseMove(const QPointF& pixel);
  void GotoInterpretation();  // "Goto Interpretation mode"
  void AttachAllPoints();     // the selection-rectangle button
  void RemoveLine();          // "Remove line"
  void SetLineCoordinates();  // the menu's "Set line coordinates"
  void InvertLine();          // the menu's "Invert line "
  void PointToPointLine();    // the menu's "Point to point"
  void TransformBLToUtm();    // "Transform BL coordinates to rectangular XY"
  void ShowLocationsTable();  // "Set coordinates in table"
  // Lays a picture (".bmp", or the picture a ".sec" file names) or a drawing (".dxf")
  // behind the plan; a file that cannot be used is reported and changes nothing.
  bool LoadBackground(const std::string& fileName);
  void HideBackground();
  // "Cursor to near point": new nodes snap to the nearest point.
  bool SnapToPoints() const;
  // The marks tip of point `index`: its x, y and label.
  QString MarksTipText(int index) const;
  // Ends a drag of node `index` (all lines' nodes counted in order) at (x, y).
  void MoveNode(int index, double x, double y);

  // Modal dialogs (the rectangle dialog, "Locations", "UTM zone"); tests replace it.
  static std::function<void(QDialog&)> RunDialog;
  // For the aerial map: the service, the program's zone and its zone dialog, and where
  // the place name and the centre of a loaded map go.
  MapService Service;
  std::int32_t* UtmZone = nullptr;
  Tutmfrm* ZoneDialog = nullptr;
  std::function<void(const std::string& place, const std::string& centre)> OnMapPlace;

  platform::Chart* Chart1 = nullptr;
  platform::PointSeries* PointsSeries = nullptr;
  platform::LineSeries* NodesSeries = nullptr;
  platform::PointSeries* ProjectedSeries = nullptr;
  platform::LineSeries* RubberSeries = nullptr;
  platform::LineSeries* SpareSeries = nullptr;
  platform::ChartMarksTipTool* MarksTip = nullptr;
  QToolBar* ToolBar = nullptr;
  QAction* NewLineButton = nullptr;
  QAction* AttachButton = nullptr;
  QAction* RemoveLineButton = nullptr;
  QAction* GotoButton = nullptr;
  QAction* TransformButton = nullptr;  // hidden unless a caller shows it
  QAction* TableButton = nullptr;      // hidden unless a caller shows it
  QAction* ScaleButton = nullptr;
  QAction* BackgroundButton = nullptr;
  QAction* MapButton = nullptr;
  QMenu* LineMenu = nullptr;  // the new-line button's right-click menu
  QAction* SetLineCoordinatesItem = nullptr;
  QAction* SnapItem = nullptr;
  QAction* InvertLineItem = nullptr;
  QAction* PointToPointItem = nullptr;
  QSpinBox* ActiveLineEdit = nullptr;  // hidden; 1-based, 0 without a line
  platform::ChartImageTool* Background() const { return background_; }
  // The point the nearest-point marker rings (outside drawing mode); -1 for none.
  int NearestPoint() const { return nearest_; }

 protected:
  void done(int result) override;
  void showEvent(QShowEvent* event) override;

 private:
  void Refit();
  void UpdateAndRedraw();
  void AppendNode(double x, double y);
  void EndDrawing();  // drawing mode off, without touching the lines
  void EnsureBackground();
  // The node series' running index of a pixel on a node; -1 when none.
  int NodeAt(const QPointF& pixel) const;
  int PointAt(const QPointF& pixel) const;
  // The point nearest to a pixel on the screen (the first one of a tie); -1 for none.
  int NearestTo(const QPointF& pixel) const;

  LinePlan plan_;
  bool drawing_ = false;
  bool oneToOne_ = true;
  double xMin_ = 0, xMax_ = 1, yMin_ = 0, yMax_ = 1;
  int dragNode_ = -1;
  int nearest_ = -1;
  platform::ChartImageTool* background_ = nullptr;
  platform::PointSeries* corners_ = nullptr;
  std::unique_ptr<MapBackground> map_;
};

}  // namespace qv
