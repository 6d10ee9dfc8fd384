#pragma once

#include <QObject>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "numeric/arrays.h"

class QAction;
class QMenu;
class QMouseEvent;
class QPainter;
class QToolButton;
class QWidget;

// Polygon modelling in the main window: the polygon chart in the model pane in place of
// the model view, the tool window of polygon tools, the "Modeling" menu, the colour
// bar beside the chart and the values carried between the polygons and the cells.
namespace qv {

class TMainForm;
class TPolygonChart;
class PolygonChartEditing;
struct PolygonModel;
struct PolygonRaster;
class TPolygonModeMenus : public QObject {
  Q_OBJECT

 public:
  explicit TPolygonModeMenus(TMainForm& form);
  ~TPolygonModeMenus() override;

  TPolygonChart* PolygonChart1 = nullptr;    // in the model pane's stack
  QWidget* abcToolWindow2 = nullptr;         // the polygon tools
  QToolButton* SpeedButton9 = nullptr;       // "Polygonal forward modeling"
  QToolButton* abcToolbarButton7 = nullptr;  // "Zoom mode"
  QToolButton* abcToolbarButton9 = nullptr;  // "Add intermediate nodes"
  // The edit-mode buttons SpeedButton10 .. SpeedButton19 by their number - 10.
  std::array<QToolButton*, 10> EditButtons{};

  QMenu* Modeling1 = nullptr;
  QAction* Exitfrommodelingmode1 = nullptr;
  QAction* Setvaluestobackground1 = nullptr;    // "Set values to mesh"
  QAction* Getvaluesfrombackground1 = nullptr;  // "Get values from mesh"
  QAction* Savepolygons1 = nullptr;
  QAction* Loadpolygons1 = nullptr;
  QAction* Removebackground1 = nullptr;  // "Show background"
  QAction* Removebackground2 = nullptr;  // "Remove background"
  QAction* DisplayColorScale1 = nullptr;
  QAction* ColorsfromColorScale1 = nullptr;
  QAction* Removeallpolygons1 = nullptr;

  PolygonChartEditing& Editing() { return *editing_; }

  // ---- Entering and leaving
  void SetPolygonModelingMode(bool on);
  void SpeedButton9Click();
  void Exitfrommodelingmode1Click();
  // The layered mode's switch-off with restore; the layered mode's own code sets it.
  std::function<void()> turnlaymode;
  // The view polygon modelling returns to when it is left.
  void SetModelView(QWidget* view) { modelView_ = view; }

  // ---- Tool window and menu
  void EditButtonToggled(int code, bool down);
  void abcToolbarButton7Click();
  void abcToolbarButton9Click();
  void Removebackground1Click();
  void Removebackground2Click();
  void DisplayColorScale1Click();
  void ColorsfromColorScale1Click();
  void Removeallpolygons1Click();
  // "Remove all polygons" for a model that replaced the one the polygons were drawn on
  // (topography, MOD2D load): one undo state, and nothing while no polygon model was
  // ever made.
  void RemovePolygonsOfOldModel();
  // After a new mesh or layered model: the chart's box takes the model's x range and its
  // largest column depth, or the polygons are removed when they do not fit it.
  void FitToModel();
  void Getvaluesfrombackground1Click();
  void Setvaluestobackground1Click();
  void Savepolygons1Click();
  void Loadpolygons1Click();
  // Undo (left) or redo (right) of the polygon model, or the end of an edit under way.
  void UndoButtonDown(bool right);

  // ---- Values between polygons and cells (the calculation's callers)
  void FillMeshFromPolygons();
  void PolygonValuesFromMesh();
  // Numbers the cells by polygon [row][column] and gives the calculation object their
  // bounds.
  ararofintM RasterizePolygonsToMesh();
  void RecolorPolygonsFromScale();

  // ---- Chart events
  void agetcol(TPolygonChart& chart);
  void aaam();
  void DrawColorBar(QPainter& painter);
  void PolygonChart1BeforeDrawSeries(QPainter& painter);
  void PolygonChart1Resize();
  void PolygonChart1MouseDown(QMouseEvent& event);

  // ---- DXF: the polygon model as a drawing; false when nothing was written
  bool ExportToDXF(const std::string& fileName);
  // ---- "Grid file [*.dat]": the polygon model sampled on the mesh; false (after a
  // message naming the file) when nothing was written
  bool SavePolygonGrid(const std::string& fileName);

  // ---- Project: the chart's model to the kept state and back
  void StorePolygonModel(PolygonModel& target) const;
  // The chart reset to the kept model's box, then its groups and nodes; false (the reset
  // frame kept) when the kept model has no frame or a ring points past its nodes.
  bool RestorePolygonModel(const PolygonModel& source);
  // Both, with the chart's settings line of the display block.
  void StoreIntoState();
  void RestoreFromState();

 private:
  void BuildChart();
  void BuildToolWindow();
  void BuildMenu();
  void SaveMeshGrids();
  void RestoreMeshGrids();
  void ResetModelFromView();
  int ValueParam() const;
  void ApplyPolygonTransparency();

  TMainForm& form_;
  std::unique_ptr<PolygonChartEditing> editing_;
  QWidget* modelView_ = nullptr;  // the view the polygon chart stands in for
  bool placedToolWindow_ = false;
  bool colorBarHooked_ = false;
};

}  // namespace qv
