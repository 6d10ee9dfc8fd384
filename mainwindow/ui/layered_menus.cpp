// The main window's layered mode, its "Layered" menu and the "Seismic data" submenu.

#include "mainwindow/ui/layered_menus.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <filesystem>

#include "engine/res_forward_invers.h"
#include "layered/first_arrival_table.h"
#include "layered/ui/layered_settings_window.h"
#include "mainwindow/layered_method_calculators.h"
#include "mainwindow/layers_load.h"
#include "mainwindow/ui/boundary_menus.h"
#include "mainwindow/ui/element_toolbox_link.h"
#include "mainwindow/ui/layered_engine_host.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/menu_tracking.h"
#include "mainwindow/ui/polygon_mode_menus.h"
#include "mainwindow/ui/raw_import_menus.h"
#include "mainwindow/ui/seismic_window_link.h"
#include "mainwindow/ui/window_registry.h"
#include "methods/layers_file.h"
#include "methods/ui/srt_plot_window.h"
#include "methods/vs_file.h"
#include "modeltools/borehole_file.h"
#include "modeltools/ui/imported_model_form.h"
#include "modeltools/ui/polygon_chart.h"
#include "numeric/array_helpers.h"
#include "numeric/number_text.h"
#include "platform/file_replace.h"
#include "platform/messages.h"
#include "platform/private_folder.h"
#include "presentation/ui/summary_plots.h"
#include "sections/ui/model_section.h"

namespace qv {

namespace {

// Default target of RunLayeredCalculation: passes the request on to the form's layered menus and
// does nothing while the form has none.
void RunLayered(TMainForm& form, bool inversion) {
  if (form.LayeredMenus1) form.LayeredMenus1->RunCalculation(inversion);
}

// The unit follows from the path of the running executable, not from a setting. Loadlayers1Click
// and LoadLayersAsImport both ask here, so a layers file gets the same unit by either route.
bool ProgramInKilometres() {
  return ProgramWorksInKilometres(QCoreApplication::applicationFilePath().toStdString());
}

// The file dialog of these commands; an empty name: cancelled.
std::string AskFile(TMainForm& form, const char* filters, bool save) {
  // The dialog is reached through a hook that may be unset; an unset hook gives the same empty
  // name as a cancelled dialog, so callers need one test for both.
  TMainForm::ModelFileDialog dialog{filters, 1, {}, save};
  if (!TMainForm::RunModelFileDialog || !TMainForm::RunModelFileDialog(form, dialog)) return {};
  return dialog.fileName;
}

// Whether the import windows can draw the layers: boundaries of one node count (at
// least two, the top one ascending) and values at every layer's parameter nodes.
bool DrawableLayers(const alayers& layers) {
  // Layer 0 is the reference for the checks below, so it has to exist and have two nodes before it
  // is read.
  if (layers.IsEmpty() || layers[0].Boundary.Length() < 2) return false;
  const arofcomplexM& top = layers[0].Boundary;
  // Written as a negated "greater than", so equal neighbours and NaN are refused too: nodes at 0,
  // 5, 5 fail at the third.
  for (int j = 1; j < top.Length(); ++j)
    if (!(top[j].re > top[j - 1].re)) return false;
  // Values[0] is tested because LoadLayersAsImport has already moved the parameter to be drawn
  // into that slot. The x order is checked on the top boundary alone; the other boundaries are
  // compared by node count.
  for (const layer& l : layers)
    if (l.Boundary.Length() != top.Length() || l.Values[0].IsEmpty() ||
        l.Values[0].Length() != l.ParNodeCount)
      return false;
  return true;
}

}  // namespace

// A replaceable entry point: whoever starts a layered run calls through this pointer, and
// RunLayered is what it holds from program start.
void (*TLayeredMenus::RunLayeredCalculation)(TMainForm&, bool) = &RunLayered;

// Builds the buttons and menus and ties them to the state. The Qt parent is the form, which
// deletes this object; the slots connected here rely on form_ being alive.
TLayeredMenus::TLayeredMenus(TMainForm& form) : QObject(&form), form_(form) {
  setObjectName("LayeredMenus1");
  SpeedButton21 = new QToolButton(&form_);
  SpeedButton21->setObjectName("SpeedButton21");
  SpeedButton21->setText("Mesh mode");
  SpeedButton21->setToolTip("Mesh mode");
  SpeedButton22 = new QToolButton(&form_);
  SpeedButton22->setObjectName("SpeedButton22");
  SpeedButton22->setText("Layered mode");
  SpeedButton22->setToolTip("Layered mode");
  for (QToolButton* b : {SpeedButton21, SpeedButton22}) b->setCheckable(true);
  connect(SpeedButton21, &QToolButton::clicked, this, [this] { SpeedButton21Click(); });
  connect(SpeedButton22, &QToolButton::clicked, this, [this] { SpeedButton22Click(); });
  // Marks mesh mode as the one in force without going through turnlaymode, so nothing is restored
  // or redrawn during construction.
  SetFlat(SpeedButton21);

  QMenuBar* bar = form_.menuBar();
  Layered1 = BarMenu(bar, "Layered1", "Layered");
  Modelconstructor1 = AddItem(Layered1, "Modelconstructor1", "Model constructor");
  Savetomesh1 = AddItem(Layered1, "Savetomesh1", "Save to mesh");
  Loadfrommesh1 = AddItem(Layered1, "Loadfrommesh1", "Load from mesh");
  Setboundariesasapriori1 =
      AddItem(Layered1, "Setboundariesasapriori1", "Set boundaries as apriori");
  Invertrhoeta1 = AddItem(Layered1, "Invertrhoeta1", "Invert rho&&IP", true);
  Invertgeometry1 = AddItem(Layered1, "Invertgeometry1", "Invert boundaries", true);
  Drawlabels1 = AddItem(Layered1, "Drawlabels1", "Draw labels", true);
  ransparent1 = AddItem(Layered1, "ransparent1", "Transparent", true);
  Editmode1 = AddItem(Layered1, "Editmode1", "Edit mode", true);
  Savelayers1 = AddItem(Layered1, "Savelayers1", "Save layers");
  Loadlayers1 = AddItem(Layered1, "Loadlayers1", "Load layers");
  // Hidden until turnlaymode(true, ...) shows it; turnlaymode(false, ...) hides it again.
  Layered1->menuAction()->setVisible(false);
  connect(Layered1, &QMenu::aboutToShow, this, [this] { SyncTicks(); });
  connect(Modelconstructor1, &QAction::triggered, this, [this] { Modelconstructor1Click(); });
  connect(Savetomesh1, &QAction::triggered, this, [this] { Savetomesh1Click(); });
  connect(Loadfrommesh1, &QAction::triggered, this, [this] { Loadfrommesh1Click(); });
  connect(Setboundariesasapriori1, &QAction::triggered, this,
          [this] { Setboundariesasapriori1Click(); });
  connect(Savelayers1, &QAction::triggered, this, [this] { Savelayers1Click(); });
  connect(Loadlayers1, &QAction::triggered, this, [this] { Loadlayers1Click(); });
  // Makes an action flip a bool of the program's state. The slot keeps a reference to that bool,
  // so it must outlive the connection; those passed below are members of the form's state or of
  // this object. The check mark is then set from the bool through SyncTicks, so Qt's own toggling
  // of the action cannot drift from the state.
  auto toggle = [this](QAction* action, bool& tick, bool redraw) {
    connect(action, &QAction::triggered, this, [this, &tick, redraw] {
      tick = !tick;
      SyncTicks();
      if (redraw) {
        form_.TModelSection2d1->RepaintImage();
        form_.TModelSection2d1->update();
      }
    });
  };
  // The inversion switches pass false because they change nothing in the picture; the labels,
  // transparency and edit mode switches pass true and repaint the section.
  toggle(Invertrhoeta1, form_.kept.display.ticks.Invertrhoeta1, false);
  toggle(Invertgeometry1, form_.methods.refraction.Invertgeometry1, false);
  toggle(Drawlabels1, form_.kept.display.ticks.Drawlabels1, true);
  toggle(ransparent1, form_.kept.display.ticks.ransparent1, true);
  toggle(Editmode1, EditMode, true);

  QMenu* options = BarMenu(bar, "Options1", "Options");
  Seismic1 = SubMenu(options, "Seismic1", "Seismic data");
  Loaddata2 = AddItem(Seismic1, "Loaddata2", "Load SRT data", true);
  ShowSRTplot1 = AddItem(Seismic1, "ShowSRTplot1", "Show SRT plot");
  InvertSRTdata1 = AddItem(Seismic1, "InvertSRTdata1", "Invert SRT data", true);
  SetweightofSRT1 = AddItem(Seismic1, "SetweightofSRT1", "Set weight of SRT");
  // Decided at each opening of "Options": while polygon modelling has cleared both mode buttons,
  // neither test holds and the submenu is hidden.
  connect(options, &QMenu::aboutToShow, this,
          [this] { Seismic1->menuAction()->setVisible(MeshModeFlat() || LayeredModeFlat()); });
  connect(Seismic1, &QMenu::aboutToShow, this, [this] { Seismic1Click(); });
  connect(Loaddata2, &QAction::triggered, this, [this] { Loaddata2Click(); });
  connect(ShowSRTplot1, &QAction::triggered, this, [this] { ShowSRTplot1Click(); });
  // This connection must stay ahead of the next one on the same action: Qt runs slots in the order
  // they were connected, so the message below tests the tick after it has flipped.
  toggle(InvertSRTdata1, form_.methods.refraction.InvertSRTdata1, false);
  connect(InvertSRTdata1, &QAction::triggered, this, [this] {
    // The tick is the layered inversion's; a mesh-mode run takes the picks as its
    // cross-gradient partner.
    if (form_.methods.refraction.InvertSRTdata1 && MeshModeFlat() && !form_.kept.menus.Seismic2)
      platform::ShowMessage(
          "In mesh mode the first arrivals join the inversion as the cross-gradient partner of "
          "the resistivity: tick Options > Inversion > Cross-gradient > \"Seismic data\". "
          "\"Invert SRT data\" adds them to the layered inversion.");
  });
  connect(SetweightofSRT1, &QAction::triggered, this, [this] { SetweightofSRT1Click(); });
}

TLayeredMenus::~TLayeredMenus() = default;

void TLayeredMenus::AddModeButtons(QToolBar* bar) {
  for (QToolButton* b : {SpeedButton21, SpeedButton22}) bar->addWidget(b);
}

// Both mode tests compare with flat_, so after SetFlat(nullptr) neither mesh nor layered mode is
// reported.
bool TLayeredMenus::MeshModeFlat() const {
  return flat_ == SpeedButton21;
}

bool TLayeredMenus::LayeredModeFlat() const {
  return flat_ == SpeedButton22;
}

// The button a click toggled shows the mode again that is in force.
void TLayeredMenus::SetFlat(QToolButton* button) {
  // Records the mode and makes the buttons agree with it; switching the section itself is
  // turnlaymode's work. setChecked does not emit clicked, so the click handlers are not entered
  // again from here.
  flat_ = button;
  for (QToolButton* b : {SpeedButton21, SpeedButton22}) b->setChecked(b == button);
}

// setChecked emits toggled but not triggered, so refreshing the ticks does not run the slots that
// flip the state.
void TLayeredMenus::SyncTicks() {
  Invertrhoeta1->setChecked(form_.kept.display.ticks.Invertrhoeta1);
  Invertgeometry1->setChecked(form_.methods.refraction.Invertgeometry1);
  Drawlabels1->setChecked(form_.kept.display.ticks.Drawlabels1);
  ransparent1->setChecked(form_.kept.display.ticks.ransparent1);
  Editmode1->setChecked(EditMode);
  InvertSRTdata1->setChecked(form_.methods.refraction.InvertSRTdata1);
}

Tkmpvset& TLayeredMenus::Constructor() {
  // Looked up at every call: a registered constructor window takes precedence, and the private
  // one, made on first need and owned by the form, serves while there is none.
  Tkmpvset* constructor = qobject_cast<Tkmpvset*>(ProgramWindow("Tkmpvset"));
  if (!constructor) {
    if (!ownConstructor_) ownConstructor_ = new Tkmpvset(&form_);
    constructor = ownConstructor_;
  }
  // The section pointer and the context are refreshed at each call, so callers should fetch the
  // constructor through this method instead of keeping a reference across changes of data or
  // parameter. The kept mesh grids are not part of this; Loadfrommesh1Click supplies them.
  LayeredModelForm& model = constructor->Model;
  model.Section = form_.TModelSection2d1;
  model.Context.HasIP = form_.raw.HasIP;
  model.Context.HasSRT = form_.flags.HasSRT;
  // Densities and susceptibilities of the layers are edited with gravity or magnetic data.
  model.Context.GravitySurvey = form_.methods.gravityMagnetic.GravitySurvey;
  model.Context.MagneticSurvey = form_.methods.gravityMagnetic.MagneticSurvey;
  model.Context.ParamMode = form_.view.ParamMode;
  return *constructor;
}

void TLayeredMenus::SpeedButton21Click() {
  // The click has already toggled the checkable button, so a refused or repeated click must still
  // go through SetFlat to put the check marks back.
  if ((!form_.flags.HasData && !form_.flags.SurveyReady) || MeshModeFlat()) {
    SetFlat(LayeredModeFlat() ? SpeedButton22 : SpeedButton21);
    return;
  }
  form_.StoreSectionScales();
  // Polygon modelling is left first, because its hook from ConnectPolygonModelling can itself end
  // layered mode and set the buttons. The test on the next line then sees whether anything is left
  // to switch off.
  LeavePolygonModelling();
  if (LayeredModeFlat()) turnlaymode(false, true);
  // Set after turnlaymode, since the condition above reads the old mode from flat_.
  SetFlat(SpeedButton21);
  AttachElementToolbox(form_);
}

void TLayeredMenus::SpeedButton22Click() {
  // A second click on the pressed button would leave it unchecked; SetFlat presses it again
  // without rebuilding the mode.
  if (LayeredModeFlat()) {
    SetFlat(SpeedButton22);
    return;
  }
  form_.StoreSectionScales();
  // Must come before turnlaymode(true, false): ending polygon modelling can run the hook that
  // switches layered mode off, which would undo a switch made earlier.
  LeavePolygonModelling();
  turnlaymode(true, false);
  SetFlat(SpeedButton22);
  AttachElementToolbox(form_);
}

void TLayeredMenus::LeavePolygonModelling() {
  TPolygonModeMenus* polygons = form_.PolygonModeMenus1;
  // Does nothing unless the polygon chart is in view, so both mode buttons can call it
  // unconditionally.
  if (!polygons || !form_.PolygonChartVisible) return;
  // The widget to return to is chosen before the mode ends: the model section for view kind 1,
  // PseudoSection2d3 for the others.
  polygons->SetModelView(form_.display.ModelType == 1
                             ? static_cast<QWidget*>(form_.TModelSection2d1)
                             : static_cast<QWidget*>(form_.PseudoSection2d3));
  polygons->SetPolygonModelingMode(false);
  if (polygons->SpeedButton9) polygons->SpeedButton9->setChecked(false);
}

void TLayeredMenus::ConnectPolygonModelling(TPolygonModeMenus& polygons) {
  // The hook is stored in the same object it refers to, so that reference stays valid as long as
  // the hook exists; this object must also be alive when it is called.
  polygons.turnlaymode = [this, &polygons] {
    // Either sign of layered mode is enough, the pressed button or the section's own flag, because
    // the two are set at different moments.
    if (LayeredModeFlat() || form_.TModelSection2d1->LayeredMode) turnlaymode(false, true);
    // Bringing the mesh view kind back must not cover the polygon chart.
    if (form_.PolygonChartVisible && polygons.PolygonChart1)
      form_.ModelPane->setCurrentWidget(polygons.PolygonChart1);
    // With the chart in view both buttons are released; otherwise polygon modelling has ended and
    // mesh mode takes over.
    SetFlat(form_.PolygonChartVisible ? nullptr : SpeedButton21);
  };
}

// The mesh grids by parameter: resistivity and polarizability, whichever is active.
void TLayeredMenus::KeepMeshGrids() {
  TTModelSection2d& section = *form_.TModelSection2d1;
  // The section holds the active parameter in ValueLayers[0] and the other one in OtherValues, so
  // ParamMode decides which is which: with ParamMode 1 the active grid goes to PolygonEta and the
  // other to PolygonRho. Copies are kept, so later changes to the section's grids leave them
  // alone.
  const ararofdoubleM active =
      section.ValueLayers.IsEmpty() ? ararofdoubleM() : CopyDoubleMatrix(section.ValueLayers[0]);
  const ararofdoubleM other = CopyDoubleMatrix(section.OtherValues);
  const bool ip = form_.view.ParamMode == 1;
  form_.kept.PolygonRho = ip ? other : active;
  form_.kept.PolygonEta = ip ? active : other;
}

// Switches the section, the menus and the view, but not the mode buttons: callers use SetFlat
// afterwards. Switching on keeps the mesh grids and makes sure there are layers; switching off
// with restore puts those grids back.
void TLayeredMenus::turnlaymode(bool on, bool restore) {
  TTModelSection2d& section = *form_.TModelSection2d1;
  QMenu* model = BarMenu(form_.menuBar(), "Model1", "Model");
  const bool ip = form_.view.ParamMode == 1;
  if (on) {
    Layered1->menuAction()->setVisible(true);
    section.Title.text = ip ? "Polarizability layered-section" : "Resistivity layered-section";
    // Read before Smoothsection1Click runs, so that it is the user's view kind from before the
    // switch; the way back chooses between block and contour section by it.
    SavedModelType = form_.display.ModelType;
    if (!(form_.display.ModelType == 1 && section.SmoothMode)) form_.Smoothsection1Click();
    // The grids are kept before any layers are built, so they hold the mesh model that
    // turnlaymode(false, true) brings back.
    KeepMeshGrids();
    model->menuAction()->setEnabled(false);
    // Layers already in the section are reused, so leaving and re-entering the mode keeps the
    // user's layered model. A first model is built only when there is none.
    if (section.Layers.IsEmpty()) {
      Tkmpvset& constructor = Constructor();
      constructor.ApplyLayerMode();
      constructor.BuildLayers();
      section.Layers = CopyLayers(constructor.Model.Layers);
    }
    // Set once the section has its layers and before the refresh, so the redraw already finds the
    // layered model in place.
    section.LayeredMode = true;
    section.Title.text = ip ? "Polarizability layered-section" : "Resistivity layered-section";
    form_.RefreshModelView();
    // The layers the mode starts from are a state undo comes back to.
    section.SaveHistoryState();
    return;
  }
  Layered1->menuAction()->setVisible(false);
  model->menuAction()->setEnabled(true);
  section.LayeredMode = false;
  // Without restore the method ends here, with the menus switched back but the grids, view kind
  // and title left as they are; NewDataSet relies on this.
  if (!restore) return;
  // The parameter is the one active now, not the one at switching on. If the user went from
  // resistivity to polarizability in between, the kept PolygonEta becomes the active grid and
  // PolygonRho the other.
  const ararofdoubleM& active = ip ? form_.kept.PolygonEta : form_.kept.PolygonRho;
  const ararofdoubleM& other = ip ? form_.kept.PolygonRho : form_.kept.PolygonEta;
  // A kept grid goes back only if its outer length still matches the section's. With 40 kept and
  // 50 present the section's grid stays as it is. The two grids are tested separately.
  if (!section.ValueLayers.IsEmpty() && active.Length() == section.ValueLayers[0].Length())
    section.ValueLayers[0] = CopyDoubleMatrix(active);
  if (other.Length() == section.OtherValues.Length()) section.OtherValues = CopyDoubleMatrix(other);
  if (SavedModelType == 1)
    form_.Blocksection1Click();
  else
    form_.Contoursection1Click();
  section.Title.text =
      QString::fromStdString(ip ? form_.LocalText("IDS_25", "Polarizability block-section")
                                : form_.LocalText("IDS_13", "Resistivity block-section"));
  form_.RefreshModelView();
}

void TLayeredMenus::NewDataSet() {
  // The kept grids belong to the previous data, so they must not be restored onto the new mesh.
  if (LayeredModeFlat() || form_.TModelSection2d1->LayeredMode) turnlaymode(false, false);
  // Conditional, so that buttons cleared by polygon modelling stay cleared.
  if (LayeredModeFlat()) SetFlat(SpeedButton21);
  // Emptying the section's layers also makes the next turnlaymode(true, ...) build a fresh model,
  // as it builds only when this array is empty.
  form_.TModelSection2d1->Layers = alayers();
  Constructor().Model.Layers = alayers();
}

void TLayeredMenus::Modelconstructor1Click() {
  form_.Newmodel2Click();
}

void TLayeredMenus::RunLayeredConstructor() {
  Tkmpvset& constructor = Constructor();
  TTModelSection2d& section = *form_.TModelSection2d1;
  LayeredModelForm& model = constructor.Model;
  // A window that holds no layers yet shows the parameter in force.
  if (model.Layers.IsEmpty()) model.ComboIndex = form_.view.ParamMode;
  LayersToConstructor();
  TMainForm::RunModelToolDialog(constructor);
  // "Build" handed its model to the section already; a closed window keeps the layers.
  if (!constructor.Model.Layers.IsEmpty()) section.Layers = CopyLayers(constructor.Model.Layers);
  form_.RefreshModelView();
}

void TLayeredMenus::LayersToConstructor() {
  Tkmpvset& constructor = Constructor();
  LayeredModelForm& model = constructor.Model;
  // The section is the source here and the window's own layers are replaced by a copy, even when
  // the section has none.
  model.Layers = CopyLayers(form_.TModelSection2d1->Layers);
  if (model.Layers.IsEmpty()) return;
  // A negative GridKind means no grid has been chosen yet; the parameter index is then used, held
  // within 0 to 4, so -1 becomes 0 and 7 becomes 4.
  constructor.FillLayerGrid(model.GridKind >= 0 ? model.GridKind
                                                : std::clamp(model.ComboIndex, 0, 4));
}

void TLayeredMenus::Savetomesh1Click() {
  Tkmpvset& constructor = Constructor();
  // SaveToMesh works on the constructor's model, so the layers on screen are handed over first;
  // otherwise an older set could be written.
  constructor.Model.Layers = CopyLayers(form_.TModelSection2d1->Layers);
  constructor.Model.SaveToMesh();
  // The grids kept at switching on are replaced by the ones just written. Without this, leaving
  // layered mode would restore the old mesh and lose the saved layers.
  KeepMeshGrids();
  form_.RefreshModelView();
  // The section still shows the layers: the status bar says where they went.
  form_.ShowStatus(7, "The layers are in the mesh cells: the mesh mode shows them.");
}

void TLayeredMenus::Loadfrommesh1Click() {
  Tkmpvset& constructor = Constructor();
  constructor.Model.Layers = CopyLayers(form_.TModelSection2d1->Layers);
  // The values come from the kept grids, not from what the section shows now; they date from
  // switching the mode on or from the last "Save to mesh".
  constructor.Model.Context.PolygonRho = form_.kept.PolygonRho;
  constructor.Model.Context.PolygonEta = form_.kept.PolygonEta;
  if (!constructor.Model.LoadFromMesh()) {
    platform::ShowMessage(
        "Load from mesh: the mesh model kept when the layered mode began does "
        "not fit the mesh (or there are no layers to take its values), so the "
        "layers were left as they were.",
        platform::MessageKind::Warning);
    return;
  }
  form_.RefreshModelView();
  form_.ShowStatus(7, "The layers took their values from the mesh cells.");
}

void TLayeredMenus::Setboundariesasapriori1Click() {
  TBoundaryMenus& tool = *form_.BoundaryMenus1;
  // The series objects are owned through raw pointers, so each is deleted before its pointer is
  // removed. The new boundaries replace the earlier ones; they are not added to them.
  while (!tool.BoundaryLines.empty()) {
    delete tool.BoundaryLines.back();
    tool.BoundaryLines.pop_back();
  }
  if (form_.BoundaryDrawSeries) form_.BoundaryDrawSeries->Clear();
  DynArray<BoundaryLine> lines;
  const alayers& layers = form_.TModelSection2d1->Layers;
  // Starts at 1 because layer 0's boundary is the top of the model, not an interface between
  // layers: three layers give two lines, and one layer gives an empty list.
  for (int l = 1; l < layers.Length(); ++l) {
    BoundaryLine line;
    line.points = arofcomplexM(layers[l].Boundary.Length());
    for (int j = 0; j < line.points.Length(); ++j) line.points[j] = layers[l].Boundary[j];
    lines.Append(line);
  }
  // The state is filled first, then SyncBoundarySeries brings the menu's series into line with it.
  form_.boundaries.Lines = lines;
  tool.SyncBoundarySeries();
  form_.ShowStatus(7, std::to_string(lines.Length()) +
                          " layer boundaries are the a-priori boundaries of the mesh inversion.");
}

void TLayeredMenus::Savelayers1Click() {
  std::string fileName = AskFile(form_, "Layers data (*.lay)", true);
  if (fileName.empty()) return;
  // Forces the suffix, replacing whatever follows the last dot: "model" becomes "model.lay" and
  // "line.1" becomes "line.lay".
  fileName = std::filesystem::path(fileName).replace_extension(".lay").string();
  const TTModelSection2d& section = *form_.TModelSection2d1;
  LayersFileScene scene;
  scene.ProgramFileName =
      std::filesystem::path(QCoreApplication::applicationFilePath().toStdString())
          .filename()
          .string();
  scene.MeshX = section.XNodes;
  scene.SurfaceZ = section.SurfaceDepth;
  scene.BottomValue = section.ZMax;
  // Stored with the opposite sign; LoadLayersAsImport negates it again. A reference elevation of
  // -120 is handed over as 120.
  scene.TopoShift = -section.ReferenceElevation;
  // Each point is flattened to two numbers, re then im, so n points give 2n entries and the order
  // within a pair matters.
  for (int i = 0; i < form_.raw.GeoCoords.Length(); ++i) {
    scene.GeoCoords.push_back(form_.raw.GeoCoords[i].re);
    scene.GeoCoords.push_back(form_.raw.GeoCoords[i].im);
  }
  scene.HasIP = form_.raw.HasIP;
  scene.HasSRT = form_.flags.HasSRT;
  scene.GravitySurvey = form_.methods.gravityMagnetic.GravitySurvey;
  scene.MagneticSurvey = form_.methods.gravityMagnetic.MagneticSurvey;
  platform::WriteFileReplacing(fileName, LayersFileText(section.Layers, scene));
}

void TLayeredMenus::Loadlayers1Click() {
  TTModelSection2d& section = *form_.TModelSection2d1;
  LayersTemplate geometry;
  // Asked before the file dialog: a section without a usable layered model is refused with the
  // returned text, sparing the user the choice of a file. An empty text means the model will do.
  const std::string noModel = LayersTemplateOf(section.Layers, geometry);
  if (!noModel.empty()) {
    platform::ShowMessage(noModel);
    return;
  }
  const std::string fileName = AskFile(form_, "Layers data (*.lay)", false);
  if (fileName.empty()) return;
  const LayersFileContent file = ParseLayersFile(fileName, 2);
  if (!file.Recognised) return;
  if (!file.Error.empty()) {
    platform::ShowMessage(file.Error, platform::MessageKind::Error);
    return;
  }
  // Cancelling the prompt counts as "0", so the load goes on without a shift; it does not cancel
  // the command.
  const std::string typed = platform::InputBox("Set coordinates shift", "", "0").value_or("0");
  const double shift = StrToValue(typed);
  if (shift == NoValue) {
    platform::ShowMessage("The coordinates shift \"" + typed +
                          "\" is not a number; the layers were not loaded.");
    return;
  }
  // The returned text is the reason for a refusal; empty means the layers were loaded, and the
  // redraw below is reached only then.
  const std::string refused =
      LoadLayersIntoModel(Constructor().Model, file, fileName, shift, ProgramInKilometres());
  if (!refused.empty()) {
    platform::ShowMessage(refused, platform::MessageKind::Error);
    return;
  }
  section.RepaintImage();
  form_.RefreshModelView();
}

void TLayeredMenus::LoadLayersAsImport(const std::string& fileName) {
  const LayersImport file = ReadLayersFile(fileName, ProgramInKilometres());
  if (!file.Error.empty()) {
    platform::ShowMessage(file.Error, platform::MessageKind::Error);
    return;
  }
  const TTModelSection2d& main = *form_.TModelSection2d1;
  const QString caption = QFileInfo(QString::fromStdString(fileName)).fileName();
  // Opens one read-only window for each parameter the file names; slots with an empty name are
  // skipped.
  for (int slot = 0; slot < LayerParameterKinds; ++slot) {
    const std::string& name = file.SlotNames[slot];
    if (name.empty()) continue;
    // A fresh copy for each parameter, as the loop below overwrites slot 0 and the next parameter
    // must start from the file's own values.
    alayers layers = CopyLayers(file.Layers);
    for (layer& l : layers) {
      // The chosen parameter is moved to slot 0, the one checked and drawn here. The fixed flags
      // and the node count are resized with it so that the three stay in step.
      l.Values[0] = l.Values[slot].Clone();
      l.ValueFixed[0] = arofboolM(l.Values[0].Length(), false);
      l.ParNodeCount = l.Values[0].Length();
    }
    if (!DrawableLayers(layers)) {
      platform::ShowMessage("The layers file " + fileName + " has layers without " + name +
                                " values or boundaries of unequal nodes; it is not shown for " +
                                name + ".",
                            platform::MessageKind::Warning);
      // Skips this parameter alone; the others in the file can still get their windows.
      continue;
    }
    TImpform* window = form_.NewImportedModelWindow(caption);
    TTModelSection2d& s = *window->TModelSection2d1;
    s.MarginTop = 30;
    s.ColorBarTitle = LayersImportLabel(name);
    // Resistivity is the one parameter given scale mode 1; the others get 0.
    s.ScaleMode = name == "rho" ? 1 : 0;
    if (name == "eta") s.DisplayFactor = form_.display.IPUnitFactor;
    // The main window's palette is copied first, and the tick positions, colour table and lookup
    // are then rebuilt from it for this view.
    main.Palette.AssignTo(s.Palette);
    s.Palette.EnsureTickPositions();
    s.Palette.ColorTable = s.Palette.BuildColorTable(s.ColorTableHigh);
    s.BuildColorLookup();
    s.ReferenceElevation = -file.TopoShift;
    // Elevations on the vertical axis, as the file's shift gives them.
    s.LeftAxis().LabelOffset = file.TopoShift;
    const arofcomplexM& top = layers[0].Boundary;
    arofdoubleM xNodes(top.Length());
    arofcomplexM surface(top.Length());
    double highest = top[0].im;
    for (int j = 0; j < top.Length(); ++j) {
      xNodes[j] = top[j].re;
      // The vertical coordinate grows downwards, so the surface elevation is the negated sum of
      // shift and coordinate: a shift of 100 and a top node at -5 give -95.
      surface[j] = complex{top[j].re, -file.TopoShift - top[j].im};
      // The smallest coordinate is the highest point of the top boundary; the mesh depth is
      // measured from there.
      highest = std::min(highest, top[j].im);
    }
    // With the bottom at 60 and the highest node at -5 the depth is 65, and the mesh gets levels
    // at 0, 32.5 and 65. This coarse mesh is just a frame, since the view draws the layers.
    const double depth = file.Bottom - highest;
    s.SetMesh(xNodes, arofdoubleM{0.0, depth / 2, depth}, surface, 1.0);
    s.Layers = layers;
    // The colours span the file's values of this parameter.
    double low = layers[0].Values[0][0], high = low;
    // Reading the first value as the starting range is valid because DrawableLayers has refused
    // layers without values.
    for (const layer& l : layers)
      for (double v : l.Values[0]) {
        low = std::min(low, v);
        high = std::max(high, v);
      }
    // If all values are equal there is no span to colour, and the scale is left as it was.
    if (low < high) s.SetScaleAroundHalfspace(1, 1.0, high, low);
    s.SmoothMode = true;
    s.LayeredMode = true;
    s.ReadOnly = true;
    s.ImportedLayers = true;
    s.RepaintImage();
    window->show();
  }
  form_.RawImportMenus1->FollowMainSectionAxes();
}

void TLayeredMenus::Seismic1Click() {
  // The tick shows whether first arrivals are loaded, so it is derived from the survey at each
  // opening and not kept as a switch.
  Loaddata2->setChecked(!form_.methods.refraction.SeismicSurvey.IsEmpty());
}

void TLayeredMenus::Loaddata2Click() {
  if (!form_.flags.HasData) return;
  const std::string chosen = AskFile(form_, "All files (*)", false);
  if (!chosen.empty()) {
    std::string ext = std::filesystem::path(chosen).extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The suffix is compared in lower case and "vs" may stand anywhere in it, so ".VS" and ".vsx"
    // both go through the conversion. That yields the name of a table in the private folder, or an
    // empty name when there is none to read.
    const std::string table = ext.find("vs") != std::string::npos
                                  ? ImportVsFile(chosen, platform::PrivateFolder())
                                  : chosen;
    const TTModelSection2d& section = *form_.TModelSection2d1;
    // Two mesh nodes are the least that give the first and last x between which the reader places
    // the arrivals.
    if (!table.empty() && section.XNodes.Length() >= 2) {
      WindowFirstArrivalPlacement placement(form_);
      if (ReadFirstArrivalTable(table, section.XNodes[0], section.XNodes.back(), section.ZMax,
                                form_.methods.refraction, placement))
        form_.flags.HasSRT = true;
    }
  }
  // Also reached after a cancelled dialog or an unread file: data loaded earlier keep their flag,
  // and their plot is shown.
  if (form_.flags.HasSRT) ShowSRTplot1Click();
}

void TLayeredMenus::RedrawSRTPlot() {
  // Uses the pointer directly instead of SeismicWindow(), so a redraw does not create or open the
  // plot.
  if (!seismic_ || !seismic_->isVisible() || !form_.flags.HasSRT) return;
  // A run with "Background V off" shows the velocity change, others the velocities.
  const ResForwardInvers* calc = form_.ForwardInvers.get();
  // The difference is drawn only if a calculation exists, ran with the background off and has
  // filled its grid; otherwise the velocities are shown.
  const bool change = calc && calc->BackgroundVelocityOff && !calc->AnomalousVelocityGrid.IsEmpty();
  // The velocity section belongs to mesh mode; in layered mode just the arrivals are redrawn.
  if (MeshModeFlat())
    seismic_->DrawSection(change ? sectkind::VelocityDifference : sectkind::Velocity);
  seismic_->DrawSRTData();
}

Tseisfrm& TLayeredMenus::SeismicWindow() {
  if (!seismic_) {
    // The host is made first because the window is constructed on a reference to it, and it is
    // held as a member so that it stays alive after this call.
    seismicHost_ = MakeSeismicWindowHost(form_);
    seismic_ = new Tseisfrm(*seismicHost_, &form_);
    // The form is the window's parent, so this flag is needed to keep it a separate top-level
    // window instead of a widget inside the form.
    seismic_->setWindowFlag(Qt::Window, true);
    if (seismic_->PseudoSection2d1)
      BindToolboxOnActivation(form_, *seismic_, *seismic_->PseudoSection2d1);
  }
  return *seismic_;
}

void TLayeredMenus::ShowSRTplot1Click() {
  if (!form_.flags.HasSRT) return;
  Tseisfrm& window = SeismicWindow();
  QSplitter& split = *window.abcBiSplit1;
  // At least 2, so that each half gets a pixel even before the splitter has a height. A height of
  // 301 is divided into 150 and 151.
  const int whole = std::max(2, split.height());
  if (MeshModeFlat()) {
    split.setSizes({whole / 2, whole - whole / 2});
    // In Qt, handle 1 is the bar between the first two panes; handle 0 is a hidden one.
    if (QSplitterHandle* handle = split.handle(1)) handle->setEnabled(true);
    window.DrawSection(sectkind::Velocity);
  } else {
    // Layered mode draws no velocity section here: the first pane takes the whole height and the
    // bar is disabled, so the empty pane cannot be dragged open.
    split.setSizes({whole, 0});
    if (QSplitterHandle* handle = split.handle(1)) handle->setEnabled(false);
  }
  // The time curves line up with the model section above them.
  const platform::ChartAxis& bottom = form_.TModelSection2d1->BottomAxis();
  // Automatic scaling is switched off so that the fixed limits hold when the data are drawn. They
  // are copied at this moment; a later change of the section's axis is not followed from here.
  window.Chart1->BottomAxis().SetAutomatic(false);
  window.Chart1->BottomAxis().SetMinMax(bottom.Minimum(), bottom.Maximum());
  window.DrawSRTData();
  window.show();
}

void TLayeredMenus::SetweightofSRT1Click() {
  double& weight = form_.joint.WeightSRT;
  const std::string proposed = FormatValue(weight, 0, true);
  // A cancelled prompt returns the proposed text, so it takes the same path as confirming the
  // value unchanged.
  const std::string typed =
      platform::InputBox("Set weight for SRT data", "", proposed).value_or(proposed);
  const double value = StrToValue(typed);
  if (value == NoValue) {
    platform::ShowMessage("The weight \"" + typed +
                          "\" is not a number; the weight of the SRT data stays " + proposed + ".");
    return;
  }
  weight = value;
}

}  // namespace qv
