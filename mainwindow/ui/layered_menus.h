#pragma once

#include <QObject>
#include <memory>
#include <string>

#include "layered/layered_inversion_types.h"

// The layered mode of the main window: the "Mesh mode" and "Layered mode" buttons of the
// tool bar, the "Layered" menu (building the layered model, putting it on the mesh and
// back, its boundaries as a-priori lines, the inversion and drawing switches, layers
// files) and the "Seismic data" submenu of "Options" (first arrivals, "SRT plot", the
// refraction switches).
class QAction;
class QMenu;
class QToolBar;
class QToolButton;

namespace qv {

class TMainForm;
class Tkmpvset;
class Tseisfrm;
class SeismicWindowHost;
class LayeredEngineHost;
class LayeredInversion;
class MethodCalculators;
class TPolygonModeMenus;

class TLayeredMenus : public QObject {
  Q_OBJECT

 public:
  explicit TLayeredMenus(TMainForm& form);
  ~TLayeredMenus() override;

  // The mode buttons; the current mode's button is down ("flat"). A polygon-modelling
  // mode clears both (SetFlat(nullptr)).
  QToolButton* SpeedButton21 = nullptr;  // "Mesh mode"
  QToolButton* SpeedButton22 = nullptr;  // "Layered mode"

  QMenu* Layered1 = nullptr;  // "Layered", shown in layered mode only
  QAction* Modelconstructor1 = nullptr;
  QAction* Savetomesh1 = nullptr;
  QAction* Loadfrommesh1 = nullptr;
  QAction* Setboundariesasapriori1 = nullptr;
  QAction* Invertrhoeta1 = nullptr;
  QAction* Invertgeometry1 = nullptr;
  QAction* Drawlabels1 = nullptr;
  QAction* ransparent1 = nullptr;
  QAction* Editmode1 = nullptr;
  QAction* Savelayers1 = nullptr;
  QAction* Loadlayers1 = nullptr;

  QMenu* Seismic1 = nullptr;  // Options > "Seismic data"
  QAction* Loaddata2 = nullptr;
  QAction* ShowSRTplot1 = nullptr;
  QAction* InvertSRTdata1 = nullptr;
  QAction* SetweightofSRT1 = nullptr;

  // The view kind in force when layered mode was switched on.
  int SavedModelType = 1;
  // "Edit mode" of the layers (not kept with the project).
  bool EditMode = false;

  // Puts the mode buttons on the tool bar.
  void AddModeButtons(QToolBar* bar);
  bool MeshModeFlat() const;
  // An open "SRT plot" draws the present velocity model and traveltimes.
  void RedrawSRTPlot();
  bool LayeredModeFlat() const;
  void SetFlat(QToolButton* button);

  void SpeedButton21Click();
  void SpeedButton22Click();
  // Layered mode on, or off (with `restore` the mesh grids kept at switching on come
  // back, with the view kind and title of the mesh model).
  void turnlaymode(bool on, bool restore);

  // Polygon modelling switches layered mode off (with restore) when it starts or ends;
  // its mode button then rules, or "Mesh mode" when it ended.
  void ConnectPolygonModelling(TPolygonModeMenus& polygons);

  // A new data set: layered mode ends without bringing the kept mesh back, and both
  // layered models are emptied.
  void NewDataSet();

  void Modelconstructor1Click();
  // "Model constructor" in layered mode: the section's layers in the "Settings" window,
  // shown modally, and its layers back into the section.
  void RunLayeredConstructor();
  // The window's layers equal to the section's (after an undo or redo).
  void LayersToConstructor();
  void Savetomesh1Click();
  void Loadfrommesh1Click();
  void Setboundariesasapriori1Click();
  void Savelayers1Click();
  void Loadlayers1Click();
  // The ticks from the state, before a menu shows.
  void SyncTicks();

  // A layers file beside the main window: one view per parameter the file holds, on
  // the file's own nodes.
  void LoadLayersAsImport(const std::string& fileName);

  void Seismic1Click();
  void Loaddata2Click();
  void ShowSRTplot1Click();
  void SetweightofSRT1Click();

  // The program's layered-model constructor, tied to the model section.
  Tkmpvset& Constructor();

  // The exports of the layered model shown (layered_model_exports.cpp): "Grid file
  // [*.dat]" writes the sample grid and, under the name with ".bln", the layer outlines;
  // "Export model to CAD (DXF)" the drawing; "Export to Excel" > "Model" the workbook of
  // boundary nodes. Each reports what it could not write, naming the file.
  bool SaveLayeredGridFiles(const std::string& fileName);
  bool ExportLayeredDXF(const std::string& fileName);
  bool ExportLayeredSheet(const std::string& fileName);
  Tseisfrm& SeismicWindow();

  // The "Forward problem" and "Inversion" of the layered model (RunCalculation of the
  // form's layered menus); a press of "Inversion" while the layered inversion runs
  // asks it to stop.
  static void (*RunLayeredCalculation)(TMainForm& form, bool inversion);
  void RunCalculation(bool inversion);
  // The engine host of the layered calculations (made at the first run).
  LayeredEngineHost& EngineHost();
  // The TEM, MT and gravity/magnetic calculators of the layered calculations.
  MethodCalculators& MethodCalculatorsOf();
  // The layered calculation tied to the window's state and data for a run.
  LayeredInversion& PrepareCalculation();
  // The responses of the layered model for the given methods only (the TDEM, MT and
  // gravity/magnetic windows' own recalculation in layered mode); false when none was
  // made.
  bool CalcLayeredMethod(LayeredMethods which);

 private:
  TMainForm& form_;
  Tkmpvset* ownConstructor_ = nullptr;
  std::unique_ptr<SeismicWindowHost> seismicHost_;
  std::unique_ptr<LayeredEngineHost> engineHost_;
  std::unique_ptr<MethodCalculators> calculators_;
  Tseisfrm* seismic_ = nullptr;
  QToolButton* flat_ = nullptr;  // the button of the mode in force
  void KeepMeshGrids();
  // The mode buttons leave polygon modelling for the view of the current view kind.
  void LeavePolygonModelling();
};

}  // namespace qv
