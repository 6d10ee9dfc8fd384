// Forward runs and in-process inversions of the main window: the state handed to the
// calculation object, the run on the main thread, the redraws after it.

#include <QAction>
#include <QComboBox>
#include <QMenuBar>
#include <QToolButton>
#include <algorithm>
#include <memory>

#include "engine/background_picture.h"
#include "engine/res_forward_invers.h"
#include "mainwindow/calc_handover.h"
#include "mainwindow/gm_partner_results.h"
#include "mainwindow/seismic_handover.h"
#include "mainwindow/ui/layered_menus.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/polygon_mode_menus.h"
#include "mainwindow/ui/sp_menus.h"
#include "mainwindow/ui/tem_menus.h"
#include "platform/chart/image_tool.h"
#include "platform/chart/line_series.h"
#include "platform/messages.h"
#include "sections/ui/model_section.h"

namespace qv {

namespace {

// The picture under the model section with its two corners, while it is shown there.
BackgroundPlacement ShownBackground(const TTModelSection2d& section,
                                    const platform::LineSeries* corners) {
  BackgroundPlacement placement;
  const platform::ChartImageTool& tool = *section.PictureTool;
  if (!tool.Active || tool.Picture().isNull() || !corners || corners->Count() < 2) return placement;
  const QImage image = tool.Picture().convertToFormat(QImage::Format_RGB888);
  auto picture = std::make_shared<RgbPicture>();
  picture->width = image.width();
  picture->height = image.height();
  picture->rgb.resize(static_cast<std::size_t>(image.width()) * image.height() * 3);
  for (int y = 0; y < image.height(); ++y)
    std::copy_n(image.constScanLine(y), static_cast<std::size_t>(image.width()) * 3,
                picture->rgb.begin() + static_cast<std::ptrdiff_t>(y) * image.width() * 3);
  placement.picture = picture;
  const double x0 = corners->X(0), x1 = corners->X(1), z0 = corners->Y(0), z1 = corners->Y(1);
  placement.minCorner = complex{std::min(x0, x1), std::min(z0, z1)};
  placement.maxCorner = complex{std::max(x0, x1), std::max(z0, z1)};
  return placement;
}

}  // namespace

CalcRunOptions TMainForm::CalcOptions() const {
  CalcRunOptions options;
  if (kept.display.ticks.BGimage1)
    options.BackgroundImage = ShownBackground(*TModelSection2d1, BackgroundCorners);
  options.PolygonChartVisible = PolygonChartVisible;
  options.ModelSectionVisible = display.ModelType == 1;
  options.PseudoSectionVisible = display.ModelType == 0;
  options.PrepareOnly = PrepareOnly;
  options.QuietRun = QuietRun;
  return options;
}

void TMainForm::SpeedButton6Click() {
  if (!flags.HasData && !flags.HasModel) {
    platform::ShowMessage(
        "The forward problem needs a model: open a data file or create a "
        "survey first.");
    return;
  }
  if (TModelSection2d1->LayeredMode && !PolygonChartVisible) {
    TLayeredMenus::RunLayeredCalculation(*this, false);
    return;
  }
  // Before the first result the panes make room for the calculated data and the model.
  if (!flags.HasModel) {
    Split1Percent = flags.HasData ? 66 : 50;
    Split2Percent = flags.HasData ? 50 : 0;
    ApplySplitPercentages();
  }
  // The soundings that follow the model show their responses too.
  if (RunForward(true) && TEMMenus1) TEMMenus1->ForwardDone();
  TModelSection2d1->SaveHistoryState();
}

bool TMainForm::RunForward(bool redraw) {
  // The calculation object serves one run at a time: a command that arrives while it
  // handles window events between its steps must not start another one.
  if (ForwardRunning) return false;
  ForwardRunning = true;
  const bool commandsOn = Openfile1->isEnabled();
  if (commandsOn) SetCalcCommandsEnabled(false);
  struct Done {
    TMainForm& form;
    bool commandsOn;
    ~Done() {
      form.ForwardRunning = false;
      if (commandsOn) form.SetCalcCommandsEnabled(true);
    }
  } done{*this, commandsOn};
  // In polygon modelling the run computes the polygons' cells.
  if (PolygonChartVisible && view.ParamMode == 1 && !PolygonIPForward()) return false;
  if (PolygonChartVisible)
    if (TPolygonModeMenus* polygons = PolygonModeMenus1) polygons->FillMeshFromPolygons();
  if (!RunForwardCalculation(*this, *TModelSection2d1, CalcOptions(), *ForwardInvers)) return false;
  if (redraw) DrawData(false);
  if (SPMenus1 && view.ParamMode == 0) SPMenus1->CalcSP();
  return true;
}

bool TMainForm::PolygonIPForward() {
  SwitchParameter(0, false);
  if (TPolygonModeMenus* polygons = PolygonModeMenus1) polygons->FillMeshFromPolygons();
  const bool done = RunForwardCalculation(*this, *TModelSection2d1, CalcOptions(), *ForwardInvers);
  if (done && SPMenus1) SPMenus1->CalcSP();
  SwitchParameter(1, false);
  return done;
}

void TMainForm::RunInversion(bool run) {
  TModelSection2d1->MergeValueLayers();
  if (!HandOverInversion(*this, *TModelSection2d1, CalcOptions(), *ForwardInvers)) return;
  if (TEMMenus1) TEMMenus1->HandOverShownChannels(*ForwardInvers);
  if (run) ForwardInvers->Invert();
  if (run) TakeSeismicResults(*this, *ForwardInvers);
  if (run && LayeredMenus1) LayeredMenus1->RedrawSRTPlot();
  if (run) TakeGMPartnerResults(*this, *ForwardInvers);
  if (ForwardInvers->OnRefreshModel && !ForwardInvers->Settings().QuietInversion) {
    RefreshModelView();
    flags.HasModel = true;
    DrawData(false);
  }
}

int TMainForm::TransferModelToSolver() {
  if (!flags.SurveyReady || CalcRunning || ForwardRunning || !ForwardInvers) return -1;
  ResForwardInvers& calc = *ForwardInvers;
  // A run switches "Cells grouping" on with a table of the model's layers when the
  // settings hold none; handing the model over for its count leaves them as they are.
  const bool grouping = inversion.GroupCells;
  const Points groups = inversion.LayerGroups;
  const bool handed = HandOverInversion(*this, *TModelSection2d1, CalcOptions(), calc);
  inversion.GroupCells = grouping;
  inversion.LayerGroups = groups;
  TModelSection2d1->update();
  if (!handed || !calc.AssignCellsFromPolygons()) return -1;
  return calc.parameterCount;
}

void TMainForm::SetCalcCommandsEnabled(bool enabled) {
  Openfile1->setEnabled(enabled);  // also the "Open data file" button
  Forwardproblem1->setEnabled(enabled);
  Electrodeeditor1->setEnabled(enabled);  // "Data editor"
  N64bitversion1->setEnabled(enabled);    // the running kind of run stays as it is
  // The parameter and channel switches exchange the data under a run as well.
  SpeedButton3->setEnabled(enabled);
  SpeedButton7->setEnabled(enabled);
  ComboBox1a->setEnabled(enabled);
  // "Program setup" and the "File" and "Options" menus, where the window has them.
  for (const char* name : {"Programsetup1", "SpeedButton4"})
    if (auto* action = findChild<QAction*>(name)) action->setEnabled(enabled);
  for (QAction* menu : menuBar()->actions())
    if (menu->text() == "File" || menu->text() == "Options") menu->setEnabled(enabled);
}

}  // namespace qv
