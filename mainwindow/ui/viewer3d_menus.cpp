// "3D fence diagram": the main window's hand-over to the 3D sections viewer and back.

#include "mainwindow/ui/viewer3d_menus.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <filesystem>

#include "mainwindow/ui/buffer_menus.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/main_form_hosts.h"
#include "mainwindow/ui/menu_tracking.h"
#include "mainwindow/ui/model_export_menus.h"
#include "mainwindow/ui/viewer3d_tools_link.h"
#include "mainwindow/ui/window_registry.h"
#include "modeltools/borehole_file.h"
#include "platform/messages.h"
#include "presentation/cutting_polygon.h"
#include "presentation/ui/buffer_sections.h"
#include "sections/ui/model_section.h"
#include "survey/ui/map_background.h"
#include "viewer3d/ui/sect3d_window.h"
#include "viewer3d/ui/view3d_page.h"

namespace qv {

namespace {

void ExecViewer(Tsect3dfrm& viewer) {
  viewer.exec();
}

std::vector<PlanPoint> PlanPoints(const arofcomplexM& points) {
  std::vector<PlanPoint> out;
  out.reserve(points.Length());
  for (int i = 0; i < points.Length(); ++i) out.push_back({points[i].re, points[i].im});
  return out;
}

CellGrid Grid(const ararofdoubleM& cells) {
  CellGrid grid(cells.Length());
  for (int c = 0; c < cells.Length(); ++c)
    for (int r = 0; r < cells[c].Length(); ++r) grid[c].push_back(cells[c][r]);
  return grid;
}

std::vector<double> Doubles(const arofdoubleM& values) {
  std::vector<double> out;
  for (int i = 0; i < values.Length(); ++i) out.push_back(values[i]);
  return out;
}

std::string FolderOf(const std::string& fileName) {
  return fileName.empty() ? std::string() : std::filesystem::path(fileName).parent_path().string();
}

// The viewer keeps the project's settings of the main window, when there is one.
Viewer3DState& KeptViewerState() {
  if (auto* form = qobject_cast<TMainForm*>(ProgramWindow("TMainForm")))
    return form->kept.display.viewer3d;
  static Viewer3DState alone;
  return alone;
}

}  // namespace

void (*TViewer3DMenus::RunViewer)(Tsect3dfrm& viewer) = &ExecViewer;

void RegisterViewer3DWindow() {
  RegisterWindowFactory("Tsect3dfrm", [] { return new Tsect3dfrm(KeptViewerState()); });
}

TViewer3DMenus::TViewer3DMenus(TMainForm& form) : QObject(&form), form_(form) {
  setObjectName("Viewer3DMenus1");
  QMenu* model = BarMenu(form_.menuBar(), "Model1", "Model");
  N3Dsections1 = AddItem(model, "N3Dsections1", "3D fence diagram");
  connect(N3Dsections1, &QAction::triggered, this, [this] { N3Dsections1Click(); });
}

TViewer3DMenus::~TViewer3DMenus() = default;

Tsect3dfrm& TViewer3DMenus::Viewer() {
  Tsect3dfrm* viewer = qobject_cast<Tsect3dfrm*>(ProgramWindow("Tsect3dfrm"));
  if (!viewer) {
    if (!own_) own_ = new Tsect3dfrm(form_.kept.display.viewer3d, &form_);
    viewer = own_;
  }
  viewer->ScripterPath = &form_.services.ScripterPath;
  viewer->ChargeabilityScale = form_.display.IPUnitFactor;
  viewer->AskScripterPath = [this] {
    return TModelExportMenus::AskScripterPath ? TModelExportMenus::AskScripterPath(form_)
                                              : std::string();
  };
  LinkViewerTools(form_, *viewer, map_);
  viewer->BufferWindow = [this] { return form_.BufferMenus1->BufferWindow(); };
  viewer->ShowBufferWindow = [this](Tbufffrm& window) {
    // The rows' sections draw their own cutting: the veil is off while they show.
    const bool semitransparent = form_.cut.SemitransparentCutting;
    form_.cut.SemitransparentCutting = false;
    if (TMainForm::ShowModalWindow) TMainForm::ShowModalWindow(window);
    form_.cut.SemitransparentCutting = semitransparent;
  };
  if (!viewer->ReadBoreholeFile)
    viewer->ReadBoreholeFile = [this](const std::string& fileName, BoreholeList& list) {
      BoreholeFileContext context;
      context.kilometres =
          ProgramWorksInKilometres(QCoreApplication::applicationFilePath().toStdString());
      context.topoPoints = form_.raw.TopoPoints;
      return LoadBoreholeFile(fileName, list, context);
    };
  return *viewer;
}

CurrentLineInput TViewer3DMenus::CurrentLine() const {
  TTModelSection2d& section = *form_.TModelSection2d1;
  CurrentLineInput in;
  // Resistivity first, then polarizability when the survey has IP values, whichever
  // parameter the section shows.
  const bool showsIP = form_.view.ParamMode == 1;
  const bool both = form_.raw.HasIP && section.HasOtherParameter;
  if (!section.ValueLayers.IsEmpty()) {
    const CellGrid active = Grid(section.ValueLayers[0]);
    if (both) {
      const CellGrid other = Grid(section.OtherValues);
      in.Values =
          showsIP ? std::vector<CellGrid>{other, active} : std::vector<CellGrid>{active, other};
    } else {
      in.Values = {active};
    }
  }
  in.TopoPoints = PlanPoints(form_.raw.TopoPoints);
  in.XNodes = Doubles(section.XNodes);
  in.ZNodes = Doubles(section.ZNodes);
  in.TopoCoefficient = section.TopoDecay;
  in.Cutting = PlanPoints(GetCuttingPolygon(form_, section, form_.Hosts()));
  // The cutting polygon's z is an elevation above the section's depth 0, while the row's
  // surface comes from the topography's own elevations: the polygon is lifted to them
  // whatever the axis labels show ("Absolute coordinates").
  in.AxisOffset = form_.raw.TopoPoints.Length() >= 2 ? -section.ReferenceElevation : 0.0;
  in.GeoCoords = PlanPoints(form_.raw.GeoCoords);
  const arofstrM& files = form_.kept.display.viewer3d.SectionNames;
  for (int i = 0; i < files.Length(); ++i) in.ModelFiles.push_back(files[i]);
  in.DataFolder = FolderOf(form_.raw.DataFileName);
  in.LastOpenFolder = FolderOf(form_.OpenDialog1.fileName);
  return in;
}

void TViewer3DMenus::N3Dsections1Click() {
  if (!form_.flags.HasData && !form_.flags.SurveyReady) return;
  Tsect3dfrm& viewer = Viewer();
  viewer.TakeKept();  // a project read since the last showing brings its own
  std::vector<std::string> notes;
  FillCurrentLine(viewer.Scene, CurrentLine(), notes);
  for (const std::string& note : notes) platform::ShowMessage(note);
  viewer.FillTable();
  viewer.ViewerBoreholes = form_.kept.Boreholes;
  viewer.UtmZone = form_.kept.UtmZone;
  RunViewer(viewer);
  // The map button's zone dialog sets the program's zone.
  form_.kept.UtmZone = viewer.UtmZone;
  // The user may have placed the line on the map, and added or removed model files.
  arofcomplexM line;
  if (viewer.Scene.Rows.size() > 1)
    for (const PlanPoint& p : viewer.Scene.Rows[1].Line) line.Append(complex{p.x, p.y});
  form_.raw.GeoCoords = line;
  arofstrM files;
  for (const std::string& name : ViewerModelFiles(viewer.Scene)) files.Append(name);
  form_.kept.display.viewer3d.SectionNames = files;
}

void TViewer3DMenus::ClearViewer() {
  Tsect3dfrm& viewer = Viewer();
  ClearViewerRows(viewer.Scene);
  // The map of the old line goes with its tool on the plan (the next map makes them
  // again), and the slice picture there is switched off.
  if (map_) map_->Discard();
  viewer.View3DPage->MapBitmap = QImage();
  viewer.RemoveSliceFromMap();
  viewer.FillTable();
}

}  // namespace qv
