// The model exports of the main window: "Grid file [*.dat]" of the save dialog, the
// drawing of the contour view by the contouring program ("Direct drawing in Surfer")
// and "Export model to SEG-Y"; and the axis parameters and same-scale sizing that
// other windows and the DXF exports ask of the main window. The files are written in
// presentation/exports/; here the views, the dialogs and the outside program.
//
// The contouring program cannot be driven directly on this system: its exchange files
// and its script go to the private folder, and its script runner (settings key "spath")
// is started on the script, by absolute path with "-x" and the script's path, detached.

#include "mainwindow/ui/model_export_menus.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>

#include "mainwindow/ui/layered_menus.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/main_form_hosts.h"
#include "mainwindow/ui/menu_tracking.h"
#include "mainwindow/ui/polygon_mode_menus.h"
#include "platform/file_replace.h"
#include "platform/messages.h"
#include "platform/private_folder.h"
#include "platform/ui/script_runner.h"
#include "presentation/cutting_polygon.h"
#include "presentation/exports/blanking_files.h"
#include "presentation/exports/model_grid_export.h"
#include "presentation/exports/model_surfer.h"
#include "presentation/exports/segy_writer.h"
#include "presentation/ui/axis_reading.h"
#include "presentation/ui/segy_form.h"
#include "presentation/ui/surfer_runner.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"

namespace qv {

namespace {

std::string AskScripterPathWindow(TMainForm& form) {
  return QFileDialog::getOpenFileName(&form, QString(), QString(),
                                      "Surfer scripter (Scripter.exe Scripter);;All files (*)")
      .toStdString();
}

// The depth axis' label shift as the exports take it: only with "Absolute coordinates".
double ExportShift(const MainState& state) {
  return state.view.AbsoluteCoordinates ? state.frame.VerticalLabelShift : 0.0;
}

}  // namespace

std::string (*TModelExportMenus::AskScripterPath)(TMainForm&) = &AskScripterPathWindow;

TModelExportMenus::TModelExportMenus(TMainForm& form) : QObject(&form), form_(form) {
  setObjectName("ModelExportMenus1");
  QMenuBar* bar = form_.menuBar();
  QMenu* options = BarMenu(bar, "Options1", "Options");
  ImportExport1 = SubMenu(options, "ImportExport1", "Import/Export");
  DrawinSurfer1 = AddItem(ImportExport1, "DrawinSurfer1", "Direct drawing in Surfer");
  ExportmodeltoSEGY1 = AddItem(ImportExport1, "ExportmodeltoSEGY1", "Export model to SEG-Y");
  connect(DrawinSurfer1, &QAction::triggered, this, [this] { DrawinSurfer1Click(); });
  connect(ExportmodeltoSEGY1, &QAction::triggered, this, [this] { ExportmodeltoSEGY1Click(); });
}

// ---- Grid table

bool TModelExportMenus::SaveGridFiles(const std::string& fileName) {
  if (form_.PolygonChartVisible)
    return form_.PolygonModeMenus1 && form_.PolygonModeMenus1->SavePolygonGrid(fileName);
  if (form_.TModelSection2d1->LayeredMode)
    return form_.LayeredMenus1 && form_.LayeredMenus1->SaveLayeredGridFiles(fileName);
  return ExportModelForSurfer(fileName);
}

bool TModelExportMenus::ExportModelForSurfer(const std::string& fileName) {
  // The level files take the contour view's levels, which it builds when it is shown:
  // from the block view it is shown for the export and the block view comes back.
  const bool fromBlock = form_.display.ModelType == 1;
  const bool smooth = form_.TModelSection2d1->SmoothMode;
  if (fromBlock) form_.Contoursection1Click();
  const ModelGridExport model =
      ModelGridExportOf(form_, *form_.TModelSection2d1, *form_.PseudoSection2d3, form_.Hosts());
  if (fromBlock) {
    if (smooth)
      form_.Smoothsection1Click();
    else
      form_.Blocksection1Click();
  }
  return qv::ExportModelForSurfer(fileName, model);
}

// ---- The contouring program

bool TModelExportMenus::SaveCuttingBln(const std::string& fileName) {
  const arofcomplexM polygon = GetCuttingPolygon(form_, *form_.TModelSection2d1, form_.Hosts());
  return platform::WriteFileReplacing(fileName, CuttingBlnText(polygon, ExportShift(form_)));
}

void TModelExportMenus::DrawinSurfer1Click() {
  // The view to come back to: 0 none (contour), 1 smooth, 2 block; -1 not switched.
  int view = -1;
  if (!form_.PseudoSection2d3->isVisible()) {
    view = form_.display.ModelType == 1 ? (form_.TModelSection2d1->SmoothMode ? 1 : 2) : 0;
    form_.Contoursection1Click();
  }
  RunSurfer();
  if (view == 2) {
    form_.Blocksection1Click();
  } else if (view == 1) {
    form_.Smoothsection1Click();
  }
  form_.SyncMenuChecks();
  if (form_.RecordScriptStep) form_.RecordScriptStep(6);
}

void TModelExportMenus::RunSurfer() {
  if (!form_.PseudoSection2d3->isVisible()) return;
  const std::string& folder = platform::PrivateFolder();
  if (folder.empty()) {
    platform::ShowMessage("No private folder for the contouring program's files.",
                          platform::MessageKind::Error);
    return;
  }
  const std::string blanking = folder + "tmp.bln", levels = folder + "tmp.lvl",
                    data = folder + "tmp.dat";
  if (!SaveCuttingBln(blanking) || !form_.PseudoSection2d3->SaveLevelsFile(levels) ||
      !form_.PseudoSection2d3->ExportXYZ(data))
    return;
  const int columns = SurferModelColumns(form_.TModelSection2d1->LastColumn + 1);
  const int rows = SurferModelRows(form_.TModelSection2d1->LastRow + 1);
  if (platform::IsExistingFile(form_.services.ScripterPath))
    CreatePostMapSCR(columns, rows, data, blanking, levels, 3);
  else
    CreatePostMap(columns, rows, data, blanking, levels, 3);
}

void TModelExportMenus::CreatePostMap(int columns, int rows, const std::string& dataFile,
                              const std::string& blankingFile, const std::string& levelFile,
                              int zColumn) {
  if (SurferNotFound(form_.services.ScripterPath,
                     [this] { return AskScripterPath ? AskScripterPath(form_) : std::string(); }))
    CreatePostMapSCR(columns, rows, dataFile, blankingFile, levelFile, zColumn);
}

bool TModelExportMenus::CreatePostMapSCR(int columns, int rows, const std::string& dataFile,
                                 const std::string& blankingFile, const std::string& levelFile,
                                 int zColumn) {
  const ModelSurferFiles files{dataFile, blankingFile, levelFile,
                               platform::PrivateFolder() + "tmp.grd"};
  return RunSurferScript(ModelSurferScript(*form_.PseudoSection2d3, files, columns, rows, zColumn,
                                           form_.windowTitle().toStdString()),
                         form_.services.ScripterPath);
}

// ---- SEG-Y

void TModelExportMenus::ExportmodeltoSEGY1Click() {
  if (!sgyfrm) {
    sgyfrm = new Tsgyfrm(&form_);
    sgyfrm->Model = [this] {
      return SegyModelOf(*form_.TModelSection2d1, form_.view.ParamMode, ExportShift(form_), form_.raw.GeoCoords);
    };
  }
  if (form_.ShowModalWindow) form_.ShowModalWindow(*sgyfrm);
}

// ---- Axis parameters and same scale

void TModelExportMenus::Getaxparams() {
  qv::Getaxparams(AxisParams);
}

namespace {

// The main section other windows are scaled to: the model section, else the contour
// view, whichever shows; none when neither does.
platform::Chart* ReferenceSection(TMainForm& form) {
  if (form.TModelSection2d1->isVisible()) return form.TModelSection2d1;
  if (form.PseudoSection2d3->isVisible()) return form.PseudoSection2d3;
  return nullptr;
}

}  // namespace

void TModelExportMenus::samescale(platform::Chart& chart) {
  if (platform::Chart* reference = ReferenceSection(form_))
    MatchChartScale(*reference, chart, *chart.window(), true);
}

void TModelExportMenus::samescalex(platform::Chart& chart) {
  if (platform::Chart* reference = ReferenceSection(form_))
    MatchChartScale(*reference, chart, *chart.window(), false);
}

}  // namespace qv
