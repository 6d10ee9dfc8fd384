// The main menu and the display commands of the main window.

#include <QAction>
#include <QDesktopServices>
#include <QMenu>
#include <QMenuBar>
#include <QUrl>
#include <filesystem>

#include "mainwindow/program_files.h"
#include "mainwindow/ui/boundary_menus.h"
#include "mainwindow/ui/buffer_menus.h"
#include "mainwindow/ui/coupling_menus.h"
#include "mainwindow/ui/cutting_menus.h"
#include "mainwindow/ui/data_edit_menus.h"
#include "mainwindow/ui/data_editor_link.h"
#include "mainwindow/ui/display_option_menus.h"
#include "mainwindow/ui/electrode_label_menus.h"
#include "mainwindow/ui/geology_menus.h"
#include "mainwindow/ui/graphics_option_menus.h"
#include "mainwindow/ui/gravimag_menus.h"
#include "mainwindow/ui/help_menus.h"
#include "mainwindow/ui/layered_menus.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/manual_window.h"
#include "mainwindow/ui/menu_tracking.h"
#include "mainwindow/ui/model_export_menus.h"
#include "mainwindow/ui/model_part_menus.h"
#include "mainwindow/ui/model_view_menus.h"
#include "mainwindow/ui/mt_menus.h"
#include "mainwindow/ui/overlay_menus.h"
#include "mainwindow/ui/quick1d_menus.h"
#include "mainwindow/ui/raw_import_menus.h"
#include "mainwindow/ui/sp_menus.h"
#include "mainwindow/ui/survey_design_link.h"
#include "mainwindow/ui/survey_info_menus.h"
#include "mainwindow/ui/table_export_menus.h"
#include "mainwindow/ui/tem_menus.h"
#include "mainwindow/ui/view_option_menus.h"
#include "mainwindow/ui/viewer3d_menus.h"
#include "mainwindow/ui/window_registry.h"
#include "platform/messages.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"

namespace qv {

namespace {

// The user guide, made from docs/manual.md when the program is built.
constexpr const char* kManualName = "manual/index.html";

// fromLocalFile builds a proper file address from the path, so spaces and signs such as # in
// folder names are not misread. The result is false if the desktop could not open it, and
// Context1Click then falls back to its own window.
bool OpenWithDesktop(const std::string& absolutePath) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(absolutePath)));
}

}  // namespace

// Can be replaced by another opener; when it is null, Context1Click goes straight to the program's
// own manual window.
bool (*TMainForm::OpenDocument)(const std::string& absolutePath) = &OpenWithDesktop;

// The order of the calls matters as well as fixing the place of the menus: HelpMenus1 must exist
// before its map key item is added, and DataEditMenus1 and ModelExportMenus1 before
// BuildMenuCommands uses them. Move a line only after checking what the later builders read.
void TMainForm::BuildMenus() {
  // Captions without accelerator marks: no Alt+letter opens a menu.
  QMenuBar* bar = menuBar();
  bar->setObjectName("MainMenu1");

  QMenu* file = bar->addMenu("File");
  Openfile1 = AddItem(file, "Openfile1", "Open file");
  Savefile1 = AddItem(file, "Savefile1", "Save file");
  Newmodel1 = AddItem(file, "Newmodel1", "Create synthetic survey");
  AddCreateSurveyItem(*this, file);
  Editfile1 = AddItem(file, "Editfile1", "Edit file");
  Savesyntheticwithnoise1 =
      AddItem(file, "Savesyntheticwithnoise1", "Save synthetic with noise", true);
  Programsetup1 = AddItem(file, "Programsetup1", "Program setup");
  AddModelFileItems(file);
  Recent1 = file->addMenu("Recent");
  Recent1->setObjectName("Recent1");
  file->addSeparator();
  Exit1 = AddItem(file, "Exit1", "Exit");

  QMenu* viewMenu = bar->addMenu("View");
  QMenu* dataKind = viewMenu->addMenu("Data");
  // The fourth argument makes an item checkable. StayOpenTag marks the items that MainMenuTrack
  // picks out, here the choices between two kinds of data and two vertical axes.
  Apparentresistivity1 =
      AddItem(dataKind, "Apparentresistivity1", "Apparent resistivity", true, StayOpenTag);
  Resistanse1 = AddItem(dataKind, "Resistanse1", "Resistance (V/I)", true, StayOpenTag);
  Pseudosection1 = AddItem(viewMenu, "Pseudosection1", "Pseudo-section", true);
  Graphicsplot1 = AddItem(viewMenu, "Graphicsplot1", "Graphics-plot", true);
  Pseudo1 = viewMenu->addMenu("Pseudo");
  Pseudo1->setObjectName("Pseudo1");
  Displayevery1 = AddItem(Pseudo1, "Displayevery1", "Display every 1 point");
  QMenu* axis = Pseudo1->addMenu("Vertical axis");
  PsZ1 = AddItem(axis, "PsZ1", "PsZ", true, StayOpenTag);
  Spacing1 = AddItem(axis, "Spacing1", "Spacing", true, StayOpenTag);
  QMenu* lower = Pseudo1->addMenu("Lower data pane");
  Calculateddata1 = AddItem(lower, "Calculateddata1", "Calculated data", true);
  Datamisfit1 = AddItem(lower, "Datamisfit1", "Data misfit", true);
  Dataweights1 = AddItem(lower, "Dataweights1", "Data weights", true);
  Graphs1 = viewMenu->addMenu("Graphs");
  Graphs1->setObjectName("Graphs1");
  IsoPsZ1 = AddItem(Graphs1, "IsoPsZ1", "Iso-CC graphics", true);
  IsoSource1 = AddItem(Graphs1, "IsoSource1", "Iso-PsZ graphics", true);
  IsoPP1 = AddItem(Graphs1, "IsoPP1", "Iso-PP graphics", true);
  AddCurvePlotterItems(Graphs1);
  QMenu* model = viewMenu->addMenu("Model pane");
  Contoursection1 = AddItem(model, "Contoursection1", "Contour-section", true);
  Blocksection1 = AddItem(model, "Blocksection1", "Block-section", true);
  model->addSeparator();
  Resistivity1 = AddItem(model, "Resistivity1", "Resistivity", true);
  Sensitivity1 = AddItem(model, "Sensitivity1", "Sensitivity", true);
  Quality1 = AddItem(model, "Quality1", "Model quality", true);
  DOIindex1 = AddItem(model, "DOIindex1", "DOI index", true);
  model->addSeparator();
  Smoothcontours1 = AddItem(model, "Smoothcontours1", "Smooth contours", true);
  Alternativesmooth1 = AddItem(model, "Alternativesmooth1", "Alternative smooth", true);
  // A doubled ampersand shows as one; a single one would be swallowed as an accelerator mark and
  // underline the next letter.
  Displaytwoparameters1 = AddItem(model, "Displaytwoparameters1", "Display Rho&&IP together", true);
  viewMenu->addSeparator();
  Electrodeeditor1 = AddItem(viewMenu, "Electrodeeditor1", "Data editor");

  QMenu* extra = bar->addMenu("Extra");
  // Later code finds this menu by its object name: BuildMenuCommands asks for "Extra1" to add its
  // own items and to connect the refresh of states.
  extra->setObjectName("Extra1");
  ResistivityIP1 = AddItem(extra, "ResistivityIP1", "Resistivity&&IP summary plot");
  ResistivityMF1 = AddItem(extra, "ResistivityMF1", "Resistivity&&MF summary plot");
  Monitoringsummary1 = AddItem(extra, "Monitoringsummary1", "Monitoring summary");
  EMcouplingremoval1 = AddItem(extra, "EMcouplingremoval1", "EM coupling removal");
  // Both summary plots depend on the same flag, which changes with the data loaded, so it is read
  // each time the menu opens and not once at the start.
  connect(extra, &QMenu::aboutToShow, this, [this] {
    ResistivityIP1->setEnabled(raw.HasIP);
    ResistivityMF1->setEnabled(raw.HasIP);
  });
  connect(Pseudo1, &QMenu::aboutToShow, this, [this] { Display1Click(); });
  DataEditMenus1 = new TDataEditMenus(*this);  // the Topography menu follows Extra
  BuildModelToolMenus();
  new TModelViewMenus(*this);  // a child of the form: options of the Model and View menus
  BuildFieldDisplayMenu(*this);

  QMenu* inversion = bar->addMenu("Inversion");
  Forwardproblem1 = AddItem(inversion, "Forwardproblem1", "Forward problem");
  N64bitversion1 = AddItem(inversion, "N64bitversion1", "64 bit version", true);
  Setboundaries1 = AddItem(inversion, "Setboundaries1", "Set boundaries");

  // Created here so that it has its fixed place between Inversion and Help, but hidden. A menu in
  // the bar is hidden through its menuAction, not through the menu itself; the same holds for
  // Advanced below.
  TimeLapseMenu = bar->addMenu("Time lapse/domain");
  TimeLapseMenu->setObjectName("TimeLapseMenu");
  TimeLapseMenu->menuAction()->setVisible(false);
  AdvancedMenu = bar->addMenu("Advanced");
  AdvancedMenu->setObjectName("AdvancedMenu");
  AdvancedMenu->menuAction()->setVisible(false);

  QMenu* help = bar->addMenu("Help");
  Context1 = AddItem(help, "Context1", "Manual");
  About1 = AddItem(help, "About1", "About");
  HelpMenus1 = new THelpMenus(*this, help);

  // Connects an item to a method of the form and has the ticks set again afterwards. Qt toggles a
  // checkable item on each click, even when the handler returns early because that choice is
  // already active; without SyncMenuChecks the active item would lose its tick. The handler is
  // captured by value because the parameter is gone once bind returns.
  auto bind = [this](QAction* action, void (TMainForm::*handler)()) {
    connect(action, &QAction::triggered, this, [this, handler] {
      (this->*handler)();
      SyncMenuChecks();
    });
  };
  bind(Openfile1, &TMainForm::Openfile1Click);
  bind(Exit1, &TMainForm::Exit1Click);
  bind(Apparentresistivity1, &TMainForm::Apparentresistivity1Click);
  bind(Resistanse1, &TMainForm::Resistanse1Click);
  bind(IsoPsZ1, &TMainForm::IsoPsZ1Click);
  bind(IsoSource1, &TMainForm::IsoSource1Click);
  bind(PsZ1, &TMainForm::PsZ1Click);
  bind(Spacing1, &TMainForm::Spacing1Click);
  bind(Calculateddata1, &TMainForm::Calculateddata1Click);
  bind(Datamisfit1, &TMainForm::Datamisfit1Click);
  bind(Dataweights1, &TMainForm::Dataweights1Click);
  bind(Resistivity1, &TMainForm::Resistivity1Click);
  bind(Sensitivity1, &TMainForm::Sensitivity1Click);
  bind(Quality1, &TMainForm::Quality1Click);
  bind(Pseudosection1, &TMainForm::Pseudosection1Click);
  bind(Graphicsplot1, &TMainForm::Graphicsplot1Click);
  bind(IsoPP1, &TMainForm::IsoPP1Click);
  bind(Displayevery1, &TMainForm::Displayevery1Click);
  bind(Contoursection1, &TMainForm::Contoursection1Click);
  bind(Blocksection1, &TMainForm::Blocksection1Click);
  bind(Smoothcontours1, &TMainForm::Smoothcontours1Click);
  bind(Alternativesmooth1, &TMainForm::Alternativesmooth1Click);
  bind(Displaytwoparameters1, &TMainForm::Displaytwoparameters1Click);
  bind(ResistivityIP1, &TMainForm::ResistivityIP1Click);
  bind(ResistivityMF1, &TMainForm::ResistivityMF1Click);
  bind(Monitoringsummary1, &TMainForm::Monitoringsummary1Click);
  bind(EMcouplingremoval1, &TMainForm::EMcouplingremoval1Click);
  bind(Electrodeeditor1, &TMainForm::SpeedButton5Click);
  bind(Forwardproblem1, &TMainForm::SpeedButton6Click);
  bind(N64bitversion1, &TMainForm::N64bitversion1Click);
  // The handler belongs to another object, so bind does not fit. BoundaryMenus1 is read at the
  // click and not here, so it may be created after this connection is made, but it must exist
  // before the item is used.
  connect(Setboundaries1, &QAction::triggered, this,
          [this] { BoundaryMenus1->Setboundaries1Click(); });
  bind(Context1, &TMainForm::Context1Click);
  bind(Savefile1, &TMainForm::Savefile1Click);
  bind(Newmodel1, &TMainForm::Newmodel1Click);
  bind(Editfile1, &TMainForm::Editfile1Click);
  bind(Savesyntheticwithnoise1, &TMainForm::Savesyntheticwithnoise1Click);
  bind(Programsetup1, &TMainForm::Programsetup1Click);
  bind(About1, &TMainForm::About1Click);
  BuildDataOperationMenus();
  BuildQualityControlMenus();
  ModelPartMenus1 = new TModelPartMenus(*this);
  AddBackgroundItems();
  ModelExportMenus1 = new TModelExportMenus(*this);
  TableExportMenus1 = new TTableExportMenus(*this);
  SurveyInfoMenus1 = new TSurveyInfoMenus(*this);
  MTMenus1 = new TMTMenus(*this);
  BufferMenus1 = new TBufferMenus(*this);
  BuildBoreholeMenus();
  OverlayMenus1 = new TOverlayMenus(*this);
  DisplayOptionMenus1 = new TDisplayOptionMenus(*this);
  CuttingMenus1 = new TCuttingMenus(*this);
  ElectrodeLabelMenus1 = new TElectrodeLabelMenus(*this);
  GraphicsOptionMenus1 = new TGraphicsOptionMenus(*this);
  // The item joins the Help menu this late so that it stands below what the builders before it
  // have added there; HelpMenus1 was made together with the menu above.
  HelpMenus1->AddMapKeyItem(BarMenu(menuBar(), "Help1", "Help"));
  ViewOptionMenus1 = new TViewOptionMenus(*this);
  Viewer3DMenus1 = new TViewer3DMenus(*this);
  // Needs the objects created above: it reads ModelExportMenus1 for the import and export submenu
  // and DataEditMenus1 for the topography item.
  BuildMenuCommands();
  RawImportMenus1 = new TRawImportMenus(*this);
  GeologyMenus1 = new TGeologyMenus(*this);
  LayeredMenus1 = new TLayeredMenus(*this);
  TEMMenus1 = new TTEMMenus(*this);
  GravimagMenus1 = new TGravimagMenus(*this);
  Quick1DMenus1 = new TQuick1DMenus(*this);
  SPMenus1 = new TSPMenus(*this);
  CouplingMenus1 = new TCouplingMenus(*this);
}

// Runs after each command connected through bind and takes the ticks from the program's state,
// never the other way round. A new checkable item connected that way needs its state set from
// here, or its tick just flips with every click.
void TMainForm::SyncMenuChecks() {
  UpdateDataMenuChecks();
  Savesyntheticwithnoise1->setChecked(noise.SaveWithNoise);
}

void TMainForm::MainMenuTrack(QAction* item, bool& handled) {
  // Touches the flag for tagged items alone; for others the caller's value stays as it came in.
  if (ActionTag(item) == StayOpenTag) handled = false;
}

// ---- The data shown

void TMainForm::Apparentresistivity1Click() {
  // Choosing the kind already shown would only redraw the same picture. The tick that Qt has
  // toggled is put right by bind.
  if (display.DataType == 0) return;
  // The scales are stored while DataType still names the old kind and restored once it names the
  // new one. Switching the type first would file the old kind's scales under the new kind.
  StoreSectionScales();
  display.DataType = 0;
  RestoreSectionScales();
  // The calculated data take the observed pane's range: the observed data first.
  DrawData(true);
  DrawData(false);
}

void TMainForm::Resistanse1Click() {
  if (display.DataType == 1) return;
  StoreSectionScales();
  // Stands between the store and the restore for the same reason as in Apparentresistivity1Click.
  display.DataType = 1;
  RestoreSectionScales();
  DrawData(true);
  DrawData(false);
}

void TMainForm::IsoPsZ1Click() {
  if (view.GraphicsType == 0) return;
  view.GraphicsType = 0;
  // The choice concerns the graphs, which are shown when DataPlotType is 1. In the pseudo-section
  // view it is just remembered and takes effect when the graphs are drawn next.
  if (view.DataPlotType == 1) {
    DrawData(false);
    DrawData(true);
  }
}

void TMainForm::IsoSource1Click() {
  if (view.GraphicsType == 1) return;
  view.GraphicsType = 1;
  if (view.DataPlotType == 1) {
    DrawData(false);
    DrawData(true);
  }
}

void TMainForm::PsZ1Click() {
  if (display.PsZAxis == 0) return;
  display.PsZAxis = 0;
  // Both panes are marked for rebuilding even if the graphs are on show and nothing is drawn now;
  // otherwise a pseudo-section laid out for the old axis could come back later.
  display.PseudoSectionRebuild = {true, true};
  if (view.DataPlotType == 0) {
    DrawData(false);
    DrawData(true);
  }
}

void TMainForm::Spacing1Click() {
  if (display.PsZAxis == 1) return;
  display.PsZAxis = 1;
  display.PseudoSectionRebuild = {true, true};
  if (view.DataPlotType == 0) {
    DrawData(false);
    DrawData(true);
  }
}

// Common part of the three choices for the lower pane: 0 calculated data, 1 misfit, 2 weights. The
// callers have already turned away a repeated choice.
void TMainForm::SetAddDataType(int kind) {
  display.AddDataType = kind;
  PseudoSection2d2->UserLimits = false;  // the lower chart's range follows the new values
  // Only the lower pane changes, so DrawData(false) is enough; while the graphs are shown, the new
  // kind waits for the next drawing.
  if (view.DataPlotType == 0) DrawData(false);
}

void TMainForm::Calculateddata1Click() {
  // Unlike the misfit and the weights this needs no observed data, so it stays available for a
  // model that has none.
  if (display.AddDataType == 0) return;
  SetAddDataType(0);
}

void TMainForm::Datamisfit1Click() {
  // Misfit and weights belong to observed data; without them the command does nothing and the
  // lower pane keeps its kind.
  if (display.AddDataType == 1 || !flags.HasData) return;
  SetAddDataType(1);
}

void TMainForm::Dataweights1Click() {
  if (display.AddDataType == 2 || !flags.HasData) return;
  SetAddDataType(2);
}

// ---- The model pane

void TMainForm::Resistivity1Click() {
  if (display.ParameterType == 0) return;
  // Same order as for the data kinds: store under the old parameter type, switch, then restore
  // under the new one.
  StoreSectionScales();
  display.ParameterType = 0;
  display.ModelType = 0;
  PseudoSection2d3->UserLimits = false;
  RestoreSectionScales();
  RefreshModelView();
}

// Common part of Sensitivity (kind 0) and Model quality (kind 1). ParameterType 1 stands for
// either of them, and ModelQuantityKind tells which one is shown.
void TMainForm::ShowDerivedQuantity(int kind) {
  view.ModelQuantityKind = kind;
  StoreSectionScales();
  display.ParameterType = 1;
  display.ModelType = 0;
  PseudoSection2d3->UserLimits = false;
  ShowModelViewChart();
  // The derived quantity is drawn as it is, not in blocks.
  const std::int32_t style = inversion.InversionStyle;
  // The inversion style is borrowed for the length of one redraw and put back right after it. It
  // is a real inversion setting, so a return between these lines would change the user's next
  // inversion.
  inversion.InversionStyle = 0;
  RefreshModelView();
  inversion.InversionStyle = style;
}

void TMainForm::Sensitivity1Click() {
  // Both values are tested because Resistivity1Click resets ParameterType but leaves the kind.
  // After Sensitivity, then Resistivity, the kind is still 0; testing it alone would block the way
  // back to Sensitivity.
  if (display.ParameterType == 1 && view.ModelQuantityKind == 0) return;
  ShowDerivedQuantity(0);
}

void TMainForm::Quality1Click() {
  if (display.ParameterType == 1 && view.ModelQuantityKind == 1) return;
  ShowDerivedQuantity(1);
}

// ---- Windows and files

void TMainForm::SpeedButton5Click() {
  OpenDataEditor(*this);
}

void TMainForm::Exit1Click() {
  // Goes through the window's ordinary close, so the menu item and the window's close button take
  // the same path, including any refusal to close.
  close();
}

void TMainForm::Context1Click() {
  // Only the manual in the program's documentation folder, by its absolute path: a bare
  // name would open whatever file of that name the current folder holds.
  const std::string path = DocumentationFolder() + kManualName;
  // With an error code is_regular_file does not throw: a missing file, a folder or an unreadable
  // path gives false and ends in the message. The manual's name is joined to the folder as it is,
  // so DocumentationFolder has to end with a separator.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    platform::ShowMessage("File not found - " + path);
    return;
  }
  // A successful opening ends the command. Otherwise the guide window is created on first need and
  // kept in ManualWindow for later calls.
  if (OpenDocument && OpenDocument(path)) return;
  // A desktop without a program for HTML: the guide in a window of the program.
  if (!ManualWindow) ManualWindow = new TManualWindow(this);
  // The file was there a moment ago but may still fail to load, so this case has a message of its
  // own.
  if (!ManualWindow->ShowGuide(path))
    platform::ShowMessage("The user guide " + path + " could not be read.",
                          platform::MessageKind::Error);
}

}  // namespace qv
