// The survey's descriptive and water commands of the main window: "Project
// information", the "Underwater options" (water level, tide correction, water
// resistivity profile) and "Round for sources(float)" of the electrode rounding. The
// water commands are the non-window code of mainwindow/water_options.h on the window's
// host.

#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>

#include "dataprep/survey_description.h"
#include "mainwindow/ui/line_geometry_window.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/main_form_hosts.h"
#include "mainwindow/ui/menu_tracking.h"
#include "mainwindow/ui/project_info_window.h"
#include "mainwindow/ui/window_registry.h"
#include "mainwindow/water_options.h"
#include "modeltools/ui/information_form.h"
#include "numeric/number_text.h"

namespace qv {

namespace {

// Connects the survey's descriptive and water commands to the menus and carries the project texts
// between the form's fields and their windows. Building the menus makes the actions, binds them to
// the click handlers and has captions and check marks refreshed whenever a menu opens. Project
// information runs as fill, modal dialog and read-back, then passes the result on to the
// information table. The water handlers forward to free functions, and the profile file is asked
// for through a replaceable function pointer whose default is the dialog function here.
std::optional<std::string> ChooseProfileWithDialog(TMainForm& form) {
  const QString name =
      QFileDialog::getOpenFileName(&form, QString(), QString(), "Two columns file(dist rho) (*)");
  if (name.isEmpty()) return std::nullopt;
  return name.toStdString();
}

}  // namespace

// A pointer rather than a direct call, so the question can be answered without a dialog. A
// replacement has to return nullopt for a cancelled choice, since Loadresprofile1Click loads
// whatever name it gets.
std::optional<std::string> (*TMainForm::ChooseWaterProfileFile)(TMainForm&) =
    &ChooseProfileWithDialog;

// These names have to match the strings given to ProgramWindow in the click handlers, here and in
// the 3D export.
void RegisterSurveyInfoWindows() {
  RegisterWindowFactory("Tprjinf", [] { return new Tprjinf; });
  RegisterWindowFactory("Tgnfrm", [] { return new Tgnfrm; });
}

void TMainForm::BuildSurveyInfoMenus() {
  QMenuBar* bar = menuBar();
  if (QMenu* file = BarMenu(bar, "File1", "File")) {
    Projectinformation1 = new QAction("Project information", file);
    Projectinformation1->setObjectName("Projectinformation1");
    // Qt places the item directly before Programsetup1, so that action should already be in the
    // File menu; otherwise the item is appended at the end.
    file->insertAction(Programsetup1, Projectinformation1);
  }
  if (QMenu* options = BarMenu(bar, "Options1", "Options")) {
    Roundforsourcewater1 =
        AddItem(options, "Roundforsourcewater1", "Round for sources(float)", true, StayOpenTag);
    Underwateroptions1 = SubMenu(options, "Underwateroptions1", "Underwater options");
    Underwateroptions1->setToolTipsVisible(true);
    Underwateroptions1->menuAction()->setToolTip("Use this options group for underwater surveys");
    Waterlevel1 = AddItem(Underwateroptions1, "Waterlevel1", "water level");
    tidecorrection1 = AddItem(Underwateroptions1, "tidecorrection1", "tide correction");
    Loadresprofile1 = AddItem(Underwateroptions1, "Loadresprofile1", "load res profile");
    connect(Underwateroptions1, &QMenu::aboutToShow, this, [this] { Underwateroptions1Click(); });
    // prep holds the state and the action only mirrors it, so the mark is read again at each
    // opening.
    connect(options, &QMenu::aboutToShow, this,
            [this] { Roundforsourcewater1->setChecked(prep.RoundForSources); });
  }
  auto bind = [this](QAction* action, void (TMainForm::*handler)()) {
    // Skips actions that were never made because their menu was not found.
    if (action) connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
  };
  bind(Projectinformation1, &TMainForm::Projectinformation1Click);
  bind(Roundforsourcewater1, &TMainForm::Roundforsourcewater1Click);
  bind(Waterlevel1, &TMainForm::Waterlevel1Click);
  bind(tidecorrection1, &TMainForm::tidecorrection1Click);
  bind(Loadresprofile1, &TMainForm::Loadresprofile1Click);
}

void TMainForm::Projectinformation1Click() {
  auto* window = qobject_cast<Tprjinf*>(ProgramWindow("Tprjinf"));
  if (!flags.SurveyReady || !window) return;
  // The window gets a pointer to the form's own table, not a copy.
  window->Information = &Information;
  // Passed as callbacks, so the texts are built from the survey as it is when the window asks for
  // them.
  window->GeographyInfo = [this] {
    SurveyLocationHost offline;  // the map service's place names are not asked here
    return DescribeLineGeometry(raw.GeoCoords, kept.UtmZone, offline);
  };
  window->SurveyInfo = [this] { return DescribeSurvey(*this); };
  window->Fill(ProjectInfo);
  if (ShowModalWindow) ShowModalWindow(*window);
  // The outcome of the dialog is not examined: the fields are read back however it was closed.
  window->ReadBack(ProjectInfo);
  const std::array<QLineEdit*, 10> fields = window->Fields();
  for (int row = 0; row < InformationTable::Rows; ++row)
    Information.Cells[0][row] = fields[row]->text().toStdString();
  Information.Cells[1][0] = window->Edit7->text().toStdString();
  Information.Cells[1][1] = window->Edit8->text().toStdString();
  ShowInformationInTable();
}

// Merges instead of replacing: the table is read, grown to at least Rows by Columns, given the
// project cells and written back, so the remaining cells keep their text.
void TMainForm::ShowInformationInTable() {
  auto* table = qobject_cast<Tinfofrm*>(ProgramWindow("Tinfofrm"));
  if (!table) return;
  table->GeographyInfo = [this] {
    SurveyLocationHost offline;
    return DescribeLineGeometry(raw.GeoCoords, kept.UtmZone, offline);
  };
  table->SurveyInfo = [this] { return DescribeSurvey(*this); };
  TableCells cells = table->Table();
  if (cells.size() < static_cast<size_t>(InformationTable::Rows))
    cells.resize(InformationTable::Rows);
  for (std::vector<std::string>& row : cells)
    if (row.size() < static_cast<size_t>(InformationTable::Columns))
      row.resize(InformationTable::Columns);
  // The cells the project information writes: the first column and the top two of
  // the second.
  for (int r = 0; r < InformationTable::Rows; ++r) cells[r][0] = Information.Cells[0][r];
  // Information.Cells is indexed column first and the window's cells row first, so the indices
  // swap: Cells[1][0] lands in cells[0][1].
  cells[0][1] = Information.Cells[1][0];
  cells[1][1] = Information.Cells[1][1];
  table->SetTable(cells);
}

void TMainForm::Underwateroptions1Click() {
  Waterlevel1->setText(
      QString::fromStdString("water level " + FormatValue(raw.WaterLevel, 1, true)));
}

void TMainForm::Waterlevel1Click() {
  // The qv:: is needed because the plain name would find this member, which takes no arguments.
  qv::Waterlevel1Click(*this, static_cast<DataEditHost&>(*hosts_));
}

void TMainForm::tidecorrection1Click() {
  qv::tidecorrection1Click(*this, static_cast<DataEditHost&>(*hosts_));
}

void TMainForm::Loadresprofile1Click() {
  const std::optional<std::string> file = ChooseWaterProfileFile(*this);
  if (file) LoadWaterProfile(*this, *file);
}

void TMainForm::Roundforsourcewater1Click() {
  // The mark is set from the flag, not read from the action, so Qt's own toggling of a checkable
  // item cannot make them disagree.
  prep.RoundForSources = !prep.RoundForSources;
  Roundforsourcewater1->setChecked(prep.RoundForSources);
}

}  // namespace qv
