// The main window's answers to the open path's layout and grouping questions, to the
// preparation's window parts of a new survey and to the sensitivity cut: the panes for
// modelling or interpretation, "Decrease auto" and "Cell grouping", the second
// parameter, the borehole layout, and the calculation object's cut and level.

#include <QAction>
#include <QSplitter>
#include <QSplitterHandle>

#include "dataprep/ui/decay_form.h"
#include "engine/res_forward_invers.h"
#include "engine/sensitivity_section.h"
#include "mainwindow/layer_groups.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/main_form_hosts.h"
#include "mainwindow/ui/mt_menus.h"
#include "mainwindow/ui/setup_form.h"
#include "mainwindow/ui/td_form_link.h"
#include "mainwindow/ui/window_registry.h"
#include "platform/chart/line_series.h"
#include "sections/ui/model_section.h"

namespace qv {

namespace {

// The inner split (observed | calculated) held where it is, or free again.
void LockSplitter(QSplitter& splitter, bool locked) {
  for (int i = 1; i < splitter.count(); ++i)
    if (QSplitterHandle* handle = splitter.handle(i)) handle->setEnabled(!locked);
}

}  // namespace

void MainFormHosts::HideDecayCurveWindow() {
  if (QWidget* window = ProgramWindow("Tdecfrm")) window->hide();
}

void MainFormHosts::ArrangeForModelling() {
  form_.flags.HasData = false;
  form_.flags.SurveyReady = true;
  form_.RefreshModelView();
  form_.display.AddDataType = 0;
  form_.inversion.GroupCells = false;
  // The model takes half the window, the calculated data the other half; the observed
  // data pane stays closed.
  form_.Split1Percent = 50;
  form_.Split2Percent = 0;
  LockSplitter(*form_.abcBiSplit2, true);
  form_.ApplySplitPercentages();
}

void MainFormHosts::ArrangeForInterpretation() {
  form_.Split1Percent = 66;
  form_.Split2Percent = 50;
  LockSplitter(*form_.abcBiSplit2, false);
  form_.ApplySplitPercentages();
}

void MainFormHosts::DecreaseParametersAuto(const std::vector<LayerGroup>& groups) {
  Points layerGroups;
  for (const LayerGroup& g : groups) layerGroups.Append(IntPoint{g.size, g.layer});
  form_.inversion.LayerGroups = layerGroups;
  form_.inversion.GroupCells = true;
  // Every run hands the grouped model over (calc_handover.cpp); panel 7 counts its blocks
  // as the calculation numbers them, without a second forward run of the model just read.
  const TTModelSection2d& section = *form_.TModelSection2d1;
  const int blocks = InversionBlockCount(form_.inversion.LayerGroups, true, section.LastColumn + 1,
                                         section.LastRow + 1);
  form_.ShowStatus(7, std::to_string(RecordCount()) + form_.LocalText("IDS_463", " points,  ") +
                          std::to_string(blocks) + form_.LocalText("IDS_464", " blocks"));
}

void MainFormHosts::OpenCellGroupingSetup() {
  // The setup shows the grouping table with "Cells grouping" ticked (its one page holds
  // the grouping controls).
  form_.inversion.GroupCells = true;
  form_.SpeedButton4Click();
}

int MainFormHosts::ModelLayerCount() const {
  return form_.TModelSection2d1->LastRow + 1;
}

void MainFormHosts::RedrawBoreholes() {
  form_.Drawc();
}

void MainFormHosts::SetPulseTime(double seconds) {
  SetTDPulseTime(seconds);
}

std::optional<std::vector<double>> MainFormHosts::ProjectStationsOnProfile(
    const std::vector<std::array<double, 2>>& points) {
  return ProjectStationsByWindow(form_, points);
}

ImportContext::StationReview MainFormHosts::ReviewStations(const std::vector<std::string>& names,
                                                           const std::vector<double>& positions) {
  return ReviewStationsByWindow(names, positions);
}

// ---- PrepareHost

double MainFormHosts::EngineWaterLevel() const {
  return form_.ForwardInvers->waterLevel;
}

void MainFormHosts::ShowSecondParameter(double startChargeability) {
  TTModelSection2d& section = *form_.TModelSection2d1;
  section.HasOtherParameter = true;
  section.OtherDefault = startChargeability;
}

void MainFormHosts::ArrangeWindow(bool boreholeSurvey) {
  form_.TModelSection2d1->ElectrodeSeries->Clear();
  form_.display.Displaytwoparameters1 = false;
  if (form_.Displaytwoparameters1) form_.Displaytwoparameters1->setChecked(false);
  // A cross-borehole survey shows its panes side by side, each keeping its split.
  const Qt::Orientation orientation = boreholeSurvey ? Qt::Horizontal : Qt::Vertical;
  form_.abcBiSplit1->setOrientation(orientation);
  form_.abcBiSplit2->setOrientation(orientation);
  form_.ApplySplitPercentages();
  if (form_.Pseudosection1) form_.Pseudosection1->setEnabled(!boreholeSurvey);
}

// ---- CuttingHost: the calculation object keeps the cut and its level.

arofcomplexM MainFormHosts::SensitivityCutPolygon() {
  return form_.ForwardInvers->sensRecord.cutPolygon.Clone();
}

double MainFormHosts::SensitivityCutLevel() const {
  return form_.ForwardInvers->sensCutPercent;
}

void MainFormHosts::SetSensitivityCutLevel(double level) {
  form_.ForwardInvers->sensCutPercent = level;
}

void MainFormHosts::ClearStopRequest() {
  form_.ForwardInvers->stopRequest = false;
}

bool MainFormHosts::HasCumulativeSensitivity() const {
  return !form_.ForwardInvers->sensRecord.nodeGrids[0].IsEmpty();
}

bool MainFormHosts::HasMeshNodes() const {
  return !form_.ForwardInvers->nodeX.IsEmpty();
}

void MainFormHosts::RunForwardProblem() {
  form_.SpeedButton6Click();
}

void MainFormHosts::BuildSensitivityCutPolygon(int mode) {
  CutBySensitivity(*form_.ForwardInvers, mode);
}

}  // namespace qv
