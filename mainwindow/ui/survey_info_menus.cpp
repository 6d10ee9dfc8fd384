// The survey's descriptive and water commands of the main window: "Project
// information", the "Underwater options" (water level, tide correction, water
// resistivity profile) and "Round for sources(float)" of the electrode rounding. The
// water commands are the non-window code of mainwindow/water_options.h on the window's
// host.

#include "mainwindow/ui/survey_info_menus.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>

#include "dataio/map_service.h"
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

// A cancelled dialog gives an empty name, which becomes nullopt so that the caller leaves the
// project as it is. The filter's pattern is a bare asterisk, so files with any extension are
// listed.
std::optional<std::string> ChooseProfileWithDialog(TMainForm& form) {
  const QString name =
      QFileDialog::getOpenFileName(&form, QString(), QString(), "Two columns file(dist rho) (*)");
  if (name.isEmpty()) return std::nullopt;
  return name.toStdString();
}

}  // namespace

// One static pointer serves the whole program, so a replacement stays in force until it is put
// back. Loadresprofile1Click calls it without a null check, so it must point at a function at all
// times.
std::optional<std::string> (*TSurveyInfoMenus::ChooseWaterProfileFile)(TMainForm&) =
    &ChooseProfileWithDialog;

// The strings are the keys by which ProgramWindow is asked for these windows, so a changed name
// has to change in its callers too.
void RegisterSurveyInfoWindows() {
  RegisterWindowFactory("Tprjinf", [] { return new Tprjinf; });
  RegisterWindowFactory("Tgnfrm", [] { return new Tgnfrm; });
}

// The form is the QObject parent and deletes this object with itself, which keeps the form_
// reference valid. Where the File or the Options menu is not found, the actions belonging to it
// stay null.
TSurveyInfoMenus::TSurveyInfoMenus(TMainForm& form) : QObject(&form), form_(form) {
  setObjectName("SurveyInfoMenus1");
  QMenuBar* bar = form_.menuBar();
  if (QMenu* file = BarMenu(bar, "File1", "File")) {
    Projectinformation1 = new QAction("Project information", file);
    Projectinformation1->setObjectName("Projectinformation1");
    // Inserting before Programsetup1 fixes the place in the menu; Qt appends the action at the end
    // if that one is null or not in the menu.
    file->insertAction(form_.Programsetup1, Projectinformation1);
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
    // The flag in form_.prep is the setting and the check mark only a view of it, so the mark is
    // refreshed whenever the menu opens.
    connect(options, &QMenu::aboutToShow, this,
            [this] { Roundforsourcewater1->setChecked(form_.prep.RoundForSources); });
  }
  // Null actions are skipped, so a missing menu costs only its own commands. The lambda also drops
  // the checked argument of triggered, which the handlers don't take.
  auto bind = [this](QAction* action, void (TSurveyInfoMenus::*handler)()) {
    if (action) connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
  };
  bind(Projectinformation1, &TSurveyInfoMenus::Projectinformation1Click);
  bind(Roundforsourcewater1, &TSurveyInfoMenus::Roundforsourcewater1Click);
  bind(Waterlevel1, &TSurveyInfoMenus::Waterlevel1Click);
  bind(tidecorrection1, &TSurveyInfoMenus::tidecorrection1Click);
  bind(Loadresprofile1, &TSurveyInfoMenus::Loadresprofile1Click);
}

namespace {

// "Geography info" names the place of the line from the map service (nothing without
// one: no host is set).
class MapLocationHost : public SurveyLocationHost {
 public:
  explicit MapLocationHost(const MainState& state)
      : service_{state.services.MapServiceHost, state.services.MapApiKey} {}
  std::string LocationText(int utmZone, double easting, double northing) override {
    if (service_.host.empty()) return {};
    return GetLocationText(service_, utmZone, easting, northing);
  }

 private:
  MapService service_;
};

}  // namespace

// Fills the shared window, shows it modally and then reads it back however it was closed, since no
// cancel result is looked at. Without a ShowModalWindow hook the values go in and come straight
// back.
void TSurveyInfoMenus::Projectinformation1Click() {
  auto* window = qobject_cast<Tprjinf*>(ProgramWindow("Tprjinf"));
  if (!form_.flags.SurveyReady || !window) return;
  window->Information = &form_.Information;
  window->GeographyInfo = [this] {
    MapLocationHost map(form_);
    return DescribeLineGeometry(form_.raw.GeoCoords, form_.kept.UtmZone, map);
  };
  window->SurveyInfo = [this] { return DescribeSurvey(form_); };
  window->Fill(form_.ProjectInfo);
  if (form_.ShowModalWindow) form_.ShowModalWindow(*window);
  window->ReadBack(form_.ProjectInfo);
  // The loop runs to InformationTable::Rows over an array of ten fields, so Rows must not exceed
  // 10.
  const std::array<QLineEdit*, 10> fields = window->Fields();
  for (int row = 0; row < InformationTable::Rows; ++row)
    form_.Information.Cells[0][row] = fields[row]->text().toStdString();
  form_.Information.Cells[1][0] = window->Edit7->text().toStdString();
  form_.Information.Cells[1][1] = window->Edit8->text().toStdString();
  form_.ShowInformationInTable();
}

// Information.Cells is indexed by column and then row, the window's table by row and then column.
// Cells[1][0], the top of the second column, therefore lands in cells[0][1].
void TMainForm::ShowInformationInTable() {
  auto* table = qobject_cast<Tinfofrm*>(ProgramWindow("Tinfofrm"));
  if (!table) return;
  table->GeographyInfo = [this] {
    MapLocationHost map(*this);
    return DescribeLineGeometry(raw.GeoCoords, kept.UtmZone, map);
  };
  table->SurveyInfo = [this] { return DescribeSurvey(*this); };
  // Starting from the table's present contents keeps the cells that are not written below. Rows
  // and columns are only ever added, so that the fixed indexes further down exist.
  TableCells cells = table->Table();
  if (cells.size() < static_cast<size_t>(InformationTable::Rows))
    cells.resize(InformationTable::Rows);
  for (std::vector<std::string>& row : cells)
    if (row.size() < static_cast<size_t>(InformationTable::Columns))
      row.resize(InformationTable::Columns);
  // The cells the project information writes: the first column and the top two of
  // the second, and below them the RMS the print preview writes.
  for (int r = 0; r < InformationTable::Rows; ++r) cells[r][0] = Information.Cells[0][r];
  cells[0][1] = Information.Cells[1][0];
  cells[1][1] = Information.Cells[1][1];
  cells[2][1] = Information.Cells[1][2];
  table->SetTable(cells);
}

void TSurveyInfoMenus::Underwateroptions1Click() {
  Waterlevel1->setText(
      QString::fromStdString("water level " + FormatValue(form_.raw.WaterLevel, 1, true)));
}

// The qv:: prefix is needed: inside the class the plain name finds this member, which takes no
// arguments, and hides the free function.
void TSurveyInfoMenus::Waterlevel1Click() {
  qv::Waterlevel1Click(form_, static_cast<DataEditHost&>(form_.Hosts()));
}

void TSurveyInfoMenus::tidecorrection1Click() {
  qv::tidecorrection1Click(form_, static_cast<DataEditHost&>(form_.Hosts()));
}

void TSurveyInfoMenus::Loadresprofile1Click() {
  const std::optional<std::string> file = ChooseWaterProfileFile(form_);
  if (file) LoadWaterProfile(form_, *file);
}

// Qt has already flipped a checkable action when triggered arrives, so the mark is set again from
// the flag and the two agree even if they differed before. setChecked emits toggled but not
// triggered, so the handler does not call itself.
void TSurveyInfoMenus::Roundforsourcewater1Click() {
  form_.prep.RoundForSources = !form_.prep.RoundForSources;
  Roundforsourcewater1->setChecked(form_.prep.RoundForSources);
}

}  // namespace qv
