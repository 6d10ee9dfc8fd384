// The data editing commands of the main window: the data filter, the "Topography"
// menu and the remote electrodes of Extra > "Array converting". Each handler calls the
// operation in dataprep/ with the window's host; the host answers with the window's
// model section and the dialogs of dataprep/ui/.

#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>

#include "dataprep/data_filter.h"
#include "dataprep/profile_transform.h"
#include "dataprep/remote_electrodes.h"
#include "dataprep/topography_operations.h"
#include "dataprep/ui/data_filter_dialog.h"
#include "dataprep/ui/remote_electrodes_dialog.h"
#include "dataprep/ui/topography_editor.h"
#include "mainwindow/ui/boundary_menus.h"
#include "mainwindow/ui/data_edit_menus.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/main_form_hosts.h"
#include "mainwindow/ui/menu_tracking.h"
#include "mainwindow/ui/polygon_mode_menus.h"
#include "mainwindow/ui/window_registry.h"
#include "numeric/number_text.h"
#include "presentation/ui/misfit_form.h"
#include "presentation/ui/weights_form.h"
#include "sections/ui/model_section.h"
#include "survey/coordinate_import.h"
#include "survey/ui/coordinates_window.h"

namespace qv {

namespace {

// Cancel makes Qt return an empty string, which MainFormHosts::ChooseTopographyFile turns into "no
// file".
std::string AskTopographyFile(TMainForm& form) {
  // Any text file of surveyed coordinates: no filter.
  return QFileDialog::getOpenFileName(&form, "Import topography",
                                      QString::fromStdString(form.OpenFolder))
      .toStdString();
}

}  // namespace

// The host calls the file question through this pointer, so another function can stand in for the
// dialog. A null pointer counts as no file chosen.
std::string (*TMainForm::ChooseTopographyFile)(TMainForm&) = &AskTopographyFile;

// Ties each window class to the name under which it is asked for. The host methods below pass the
// same names to ProgramWindow and cast the result, so a name changed here must be changed there
// too. This has to run before the first such command.
void RegisterDataEditWindows() {
  RegisterWindowFactory("Tfiltf", [] { return new Tfiltf; });
  RegisterWindowFactory("Tcrdfrm", [] { return new Tcrdfrm; });
  RegisterWindowFactory("Ttmedfrm", [] { return new Ttmedfrm; });
  RegisterWindowFactory("Trmtfrm", [] { return new Trmtfrm; });
  RegisterWindowFactory("Trmsfrm", [] { return new Trmsfrm; });
  RegisterWindowFactory("Tweifrm", [] { return new Tweifrm; });
}

// ---- The window's side of the host

ModelSectionData* MainFormHosts::ModelSection() {
  // The window keeps ownership; the caller only borrows the section.
  return form_.TModelSection2d1;
}

void MainFormHosts::ClearElectrodeMarkers() {
  form_.TModelSection2d1->ElectrodeSeries->Clear();
}

void MainFormHosts::RepaintModelCells() {
  form_.TModelSection2d1->DrawCells();
}

void MainFormHosts::ReapplyDataFilter() {
  // The menu tick decides whether the filter takes part: while it is off, the data are left as
  // they are.
  if (form_.DataEditMenus1->Showdatafilter1 && form_.DataEditMenus1->Showdatafilter1->isChecked())
    Applyfilter(form_, *this);
}

bool MainFormHosts::ShowDataFilter(FilterEdits& edits) {
  // qobject_cast gives null for a missing window and for one of another class. Both are reported
  // as false, the same answer as a dialog that was not accepted.
  auto* dialog = qobject_cast<Tfiltf*>(ProgramWindow("Tfiltf"));
  return dialog && dialog->Run(edits);
}

bool MainFormHosts::EditTopographyTable(TopographyTable& table) {
  auto* editor = qobject_cast<Ttmedfrm*>(ProgramWindow("Ttmedfrm"));
  if (!editor) return false;
  // The editor receives the address of the kept setting, so a zone chosen there needs no copying
  // back. It is set before every Run, since the window comes from the shared registry.
  editor->UtmZone = &form_.kept.UtmZone;  // "Lon/Lat->UTM XY" sets the program's zone
  return editor->Run(table, topoTools);
}

std::optional<std::string> MainFormHosts::ChooseTopographyFile() {
  // An empty name stands for both a cancelled dialog and a missing function, and becomes nullopt
  // so that callers have one case to test.
  const std::string file =
      TMainForm::ChooseTopographyFile ? TMainForm::ChooseTopographyFile(form_) : std::string();
  if (file.empty()) return std::nullopt;
  return file;
}

bool MainFormHosts::ImportCoordinates(const std::string& file,
                                      std::vector<TopographyImportRow>& rows,
                                      arofcomplexM& profile) {
  // Fills the window with the caller's positions, lets it read the file, and takes its rows back
  // only if the user inserts them. On every path that returns false, rows and profile keep the
  // caller's values.
  auto* window = qobject_cast<Tcrdfrm*>(ProgramWindow("Tcrdfrm"));
  // When the registry gives no such window, the menu object's own one is used, so the code below
  // can rely on a valid pointer.
  if (!window) window = form_.DataEditMenus1->OwnCoordinatesWindow();
  constexpr double kSamePosition = 0.00001;
  // The window is used again from one import to the next, so rows of an earlier run must go first.
  window->Rows.clear();
  // Only the position is passed on; the other two values start as NoValue, to be filled from the
  // file. The tolerance lets positions that differ by rounding, such as 10 and 10.000001, count as
  // the same.
  for (const TopographyImportRow& row : rows)
    AddUniqueCoordinateRow(window->Rows, CoordinateTarget{NoValue, row.Position, NoValue},
                           kSamePosition);
  SortCoordinateRows(window->Rows);
  if (!window->readlnf(file)) return false;  // the window said why
  // The result code of an earlier run could still be kInserted. Resetting it means that only an
  // insertion made in this run is accepted, also when no function for showing windows is set.
  window->setResult(QDialog::Rejected);
  if (TMainForm::ShowModalWindow) TMainForm::ShowModalWindow(*window);
  if (window->result() != Tcrdfrm::kInserted) return false;
  // The window keeps one row per position, as the caller made them.
  std::vector<TopographyImportRow> computed;
  // The braces fill the caller's row by position, so the order elevation, position, auxiliary must
  // match the declaration of TopographyImportRow.
  for (const CoordinateTarget& r : window->Rows)
    computed.push_back({r.elevation, r.position, r.auxiliary});
  rows = std::move(computed);
  // The caller gets a clone because the window keeps its own line and uses it again at the next
  // import.
  profile = window->TopographyLine.Clone();
  return true;
}

void MainFormHosts::RemoveAllPolygons() {
  // The polygon menus may not exist; in that case there is nothing to do.
  if (TPolygonModeMenus* polygons = form_.PolygonModeMenus1) polygons->RemovePolygonsOfOldModel();
}

bool MainFormHosts::StartTopographyDrawing() {
  return form_.BoundaryMenus1->StartTopographyDrawing();
}

void MainFormHosts::EditRemoteElectrodes(RemoteElectrodeTable& table) {
  // The dialog edits the caller's table in place. If the window cannot be had, the table stays as
  // it was and the caller is not told.
  if (auto* dialog = qobject_cast<Trmtfrm*>(ProgramWindow("Trmtfrm"))) dialog->Run(table);
}

// ---- Menus

TDataEditMenus::TDataEditMenus(TMainForm& form) : QObject(&form), form_(form) {
  // The menus are added to a bar that is partly built: Programsetup1 and the Extra menu must exist
  // before this constructor runs, as both are looked up here without a test.
  QMenuBar* bar = form_.menuBar();
  // The File menu is reached as the parent of Programsetup1, so that action must have been created
  // with the menu as its parent.
  auto* file = qobject_cast<QMenu*>(form_.Programsetup1->parent());
  Showdatafilter1 = new QAction("Show data filter", file);
  Showdatafilter1->setObjectName("Showdatafilter1");
  Showdatafilter1->setCheckable(true);
  // The item is made by hand because it has to stand before Programsetup1, not at the end of the
  // menu. Its tick is what ReapplyDataFilter reads.
  file->insertAction(form_.Programsetup1, Showdatafilter1);

  QMenu* topo = new QMenu("Topography", bar);
  topo->setObjectName("opography1");
  bar->addMenu(topo);
  Importtopography1 = AddItem(topo, "Importtopography1", "Import topography");
  Edittopography1 = AddItem(topo, "Edittopography1", "Edit topography");
  Removetopography1 = AddItem(topo, "Removetopography1", "Remove topography");
  Restoretopography1 = AddItem(topo, "Restoretopography1", "Restore topography");
  Smoothtopo2 = AddItem(topo, "Smoothtopo2", "Smooth topo");
  Smoothtopo1 = AddItem(topo, "Smoothtopo1", "Splined intermediate", true);
  Grapheditor1 = AddItem(topo, "Grapheditor1", "Graphic editor");
  Setbymouse1 = AddItem(topo, "Setbymouse1", "Set by mouse");
  topo->addSeparator();
  opocoefficient1 = AddItem(topo, "opocoefficient1", "Topo coefficient ");
  Strike1 = AddItem(topo, "Strike1", "Strike ");
  topo->addSeparator();
  Reverseline1 = AddItem(topo, "Reverseline1", "Reverse line");
  Reverseline1->setToolTip("To reverse survey geometry and topography.");
  Shiftline1 = AddItem(topo, "Shiftline1", "Shift line");
  Shiftline1->setToolTip("To shift survey geometry and topography by specified value.");
  Xfactor1 = AddItem(topo, "Xfactor1", "X factor");
  Xfactor1->setToolTip("Multiply survey geometry to factor X");
  Usebackgroundresistivity1 =
      AddItem(topo, "Usebackgroundresistivity1", "Use polygons resistivity", true);
  topo->addSeparator();
  UTMzone1 = AddItem(topo, "UTMzone1", "UTM zone");
  UTMzone1->setStatusTip("The UTM zone of the geographic coordinates.");
  Linesettings1 = AddItem(topo, "Linesettings1", "Line settings");
  Linesettings1->setStatusTip("The survey line on a plan of its geographic coordinates.");
  connect(UTMzone1, &QAction::triggered, this, [this] { UTMzone1Click(); });
  connect(Linesettings1, &QAction::triggered, this, [this] { Linesettings1Click(); });
  // Two captions contain current values and one tick belongs to a shared setting, so they are
  // renewed whenever the menu opens.
  connect(topo, &QMenu::aboutToShow, this, [this] { opography1Click(); });
  // The tick is the one setting the self-potential menu's item shows too.
  connect(Usebackgroundresistivity1, &QAction::triggered, this,
          [this](bool on) { form_.kept.display.ticks.Usebackgroundresistivity1 = on; });

  // The search goes by object name, not by caption, so renaming "Extra1" where that menu is built
  // would break the next line.
  QMenu* extra = bar->findChild<QMenu*>("Extra1");
  QMenu* converting = SubMenu(extra, "Arrayconverting1", "Array converting");
  Remotetoinfinite1 = AddItem(converting, "Remotetoinfinite1", "Remote electrodes to infinite");
  Editremoteposition1 =
      AddItem(converting, "Editremoteposition1", "Edit remote electrodes position");

  // The host exists once the window is built; the handlers reach it when they run.
  auto run = [this](QAction* action, auto operation) {
    // The operation is copied into the lambda because it must outlive this constructor. The cast
    // narrows the window's host to the data editing interface, which is all these operations take.
    connect(action, &QAction::triggered, this,
            [this, operation] { operation(static_cast<DataEditHost&>(form_.Hosts())); });
  };
  // Import, remove, restore, smooth and the graphic editor all go through ApplyTopography and
  // differ only in the mode they pass.
  run(Importtopography1,
      [this](DataEditHost& host) { ApplyTopography(form_, host, topomode::Import); });
  run(Edittopography1, [this](DataEditHost& host) { EditTopography(form_, host); });
  run(Removetopography1,
      [this](DataEditHost& host) { ApplyTopography(form_, host, topomode::Remove); });
  run(Restoretopography1,
      [this](DataEditHost& host) { ApplyTopography(form_, host, topomode::Restore); });
  run(Smoothtopo2, [this](DataEditHost& host) { ApplyTopography(form_, host, topomode::Smooth); });
  connect(Grapheditor1, &QAction::triggered, this, [this] { Graphiceditor1Click(); });
  run(Setbymouse1, [this](DataEditHost& host) { SetTopographyByMouse(form_, host); });
  run(opocoefficient1, [this](DataEditHost& host) { SetTopoCoefficient(form_, host); });
  run(Strike1, [this](DataEditHost& host) { SetStrikeAngle(form_, host); });
  run(Reverseline1, [this](DataEditHost& host) { Revshiftd(form_, host, true, 0.0, 1.0); });
  run(Shiftline1, [this](DataEditHost& host) { ShiftLine(form_, host); });
  run(Xfactor1, [this](DataEditHost& host) { ScaleLine(form_, host); });
  run(Remotetoinfinite1, [this](DataEditHost& host) { Remotetoinfinite1Click(form_, host); });
  run(Editremoteposition1, [this](DataEditHost& host) {
    // The search runs first on each click, so that the editing step starts from the electrodes of
    // the present survey and not from an earlier result.
    FindRemoteElectrodes(form_, host);
    editremote(form_, host);
  });
}

Tcrdfrm* TDataEditMenus::OwnCoordinatesWindow() {
  // The window is created at the first request and the same one is returned afterwards. The main
  // window is its parent and deletes it, so callers must not.
  if (!ownCoordinates_) ownCoordinates_ = new Tcrdfrm(&form_);
  return ownCoordinates_;
}

void TDataEditMenus::Graphiceditor1Click() {
  // The host is fetched at the time of the call, for the same reason as in the handlers bound in
  // the constructor.
  ApplyTopography(form_, static_cast<DataEditHost&>(form_.Hosts()), topomode::Graphic);
}

void TDataEditMenus::opography1Click() {
  // The self-potential menu can change this setting as well, so the tick may be out of date.
  // setChecked does not emit triggered, so the refresh does not write to the setting.
  Usebackgroundresistivity1->setChecked(form_.kept.display.ticks.Usebackgroundresistivity1);
  Strike1->setText(QString::fromStdString("Strike " + FormatValue(form_.frame.Strike, 0, true)));
  // The coefficient is read from the model section, not from the kept settings, so the section
  // must exist before this menu is opened.
  opocoefficient1->setText(QString::fromStdString(
      "Topo coefficient " + FormatValue(form_.TModelSection2d1->TopoDecay, 0, true)));
}

}  // namespace qv
