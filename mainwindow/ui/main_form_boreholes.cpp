// The "Borehole" menu of the main window: boreholes loaded from a borehole file and drawn
// on the visible section charts as logging curves or coloured columns, removed, and the
// width of their columns set.

#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QToolTip>

#include "mainwindow/query_dialog.h"
#include "mainwindow/ui/borehole_menus.h"
#include "mainwindow/ui/line_plan_link.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/menu_tracking.h"
#include "modeltools/ui/borehole_chart.h"
#include "modeltools/ui/polygon_chart.h"
#include "platform/messages.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"

namespace qv {

namespace {

// Keeps the list kept.Boreholes and the chart objects made from it in step, and paints them over
// the section charts. A load fills the list through one of two readers, rebuilds the objects and
// ends in Drawc; a width change edits the list and also ends in Drawc. Removal frees the objects
// and empties the list, after which Drawc has nothing to draw. The objects are made on first use,
// so the menu handlers can run in any order.
std::string AskBoreholeFile(TMainForm& form) {
  return QFileDialog::getOpenFileName(&form, QString(), QString(), "Borehole data |*.crt;*.mod1d")
      .toStdString();
}

}  // namespace

// Carotage1Click asks for the file through this pointer, so a load can run without a dialog if
// another function is put here. An empty string means that no file was chosen.
std::string (*TMainForm::ChooseBoreholeFile)(TMainForm&) = &AskBoreholeFile;

void TMainForm::BuildBoreholeMenus() {
  QMenu* borehole = BarMenu(menuBar(), "Borehole1", "Borehole");
  auto* editing = new TBoreholeMenus(*this);  // a child of the form
  QAction* create = AddItem(borehole, "Createboreholedata1", "Create/Edit borehole data");
  // With editing as the context object, Qt drops the connection when it is destroyed, so the
  // captured pointer is not used after that.
  connect(create, &QAction::triggered, editing, [editing] { editing->Createboreholedata1Click(); });
  QAction* load = AddItem(borehole, "Carotage1", "Load borehole data");
  QAction* remove = AddItem(borehole, "Removeboreholes1", "Remove boreholes");
  remove->setStatusTip("Remove logging data and lithologic columns from the project.");
  QAction* width = AddItem(borehole, "Boreholeswidth1", "Set column width");
  width->setStatusTip(
      "Set a width of lithologic column displaying on the section(in % of image size).");
  connect(load, &QAction::triggered, this, [this] { Carotage1Click(); });
  connect(remove, &QAction::triggered, this, [this] { Removeboreholes1Click(); });
  connect(width, &QAction::triggered, this, [this] { Boreholeswidth1Click(); });
}

BoreholeChartObjects& TMainForm::BoreholeObjects() {
  if (!boreholeObjects_) boreholeObjects_ = std::make_shared<BoreholeChartObjects>();
  return *boreholeObjects_;
}

void TMainForm::Carotage1Click() {
  if (!flags.HasData && !flags.HasModel) return;
  const std::string path = ChooseBoreholeFile(*this);
  if (path.empty()) return;
  // Only the test for the kind of file uses the lowered copy. The readers get the path as chosen,
  // since on a case-sensitive file system the lowered name could be another file.
  std::string lower = path;
  // std::tolower is undefined for negative values, which the bytes of a non-ASCII path can be
  // where char is signed; hence the cast.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string message;
  if (lower.find("mod1d") != std::string::npos) {
    message = Load1dcarotd(this, path, kept.Boreholes);
  } else {
    BoreholeFileContext context;
    context.kilometres =
        ProgramWorksInKilometres(QCoreApplication::applicationFilePath().toStdString());
    context.projectOnProfile = [this](const std::vector<PlanPoint>& points) {
      return ProjectOnProfileByWindow(*this, points);
    };
    message = LoadBoreholeFile(path, kept.Boreholes, context);
  }
  // A message is the sign of failure: the chart objects are then not rebuilt and nothing is drawn.
  if (!message.empty()) {
    platform::ShowMessage(message, platform::MessageKind::Error);
    return;
  }
  BoreholeObjects().Rebuild(kept.Boreholes);
  if (!kept.Boreholes.IsEmpty()) Drawc();
}

void TMainForm::Removeboreholes1Click() {
  BoreholeObjects().Free();
  kept.Boreholes = BoreholeList();
}

void TMainForm::Boreholeswidth1Click() {
  if (kept.Boreholes.IsEmpty()) return;
  // The first borehole's width stands for all of them. With widths 2 and 5 the question starts
  // from 2, and an answer of 4 sets both to 4.
  double width = kept.Boreholes[0].columnWidth;
  if (!AskNumber("Set boreholes width,%", "0.1 .. 10", "Boreholes width in percents of image size",
                 20, 0.1, width, 2))
    return;
  for (carotagedata& b : kept.Boreholes) b.columnWidth = width;
  Drawc();
}

void TMainForm::Drawc() {
  if (kept.Boreholes.IsEmpty()) return;
  BoreholeChartObjects& objects = BoreholeObjects();
  BoreholeSection section;
  section.surface = [this](double x) { return TModelSection2d1->ZWithTopography(0, x); };
  section.topoShifts = raw.TopoPoints.Length() >= 2;
  section.palette = TModelSection2d1->Palette.ColorTable;
  section.paramMode = view.ParamMode;
  section.valueColour = [this](double v) { return TModelSection2d1->ColorOfValue(v); };
  // The casts give the three pointers the one type that a braced list in a range-for needs.
  for (platform::Chart* chart : {static_cast<platform::Chart*>(PseudoSection2d3),
                                 static_cast<platform::Chart*>(TModelSection2d1),
                                 static_cast<platform::Chart*>(PolygonChart1)}) {
    if (!chart || !chart->isVisible()) continue;
    // Each chart passes the range of its own bottom axis, as the charts need not show the same
    // stretch of the line.
    objects.Draw(*chart, kept.Boreholes, chart->BottomAxis().Minimum(),
                 chart->BottomAxis().Maximum(), section);
  }
}

}  // namespace qv
