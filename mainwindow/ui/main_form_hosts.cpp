#include "mainwindow/ui/main_form_hosts.h"

#include <QApplication>
#include <QComboBox>
#include <QToolButton>
#include <algorithm>

#include "dataio/ui/line_select_window.h"
#include "dataio/ui/window_placement.h"
#include "dataio/ui/zonge_settings_window.h"
#include "dataprep/raw_table_cleaning.h"
#include "engine/res_forward_invers.h"
#include "engine/sensitivity_section.h"
#include "mainwindow/file_model.h"
#include "mainwindow/import_questions.h"
#include "mainwindow/model_section_transfer.h"
#include "mainwindow/ui/boundary_menus.h"
#include "mainwindow/ui/distances_window.h"
#include "mainwindow/ui/element_toolbox_link.h"
#include "mainwindow/ui/layered_menus.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/polygon_mode_menus.h"
#include "mainwindow/ui/raw_import_menus.h"
#include "mainwindow/ui/settings_window_layout.h"
#include "mainwindow/ui/window_registry.h"
#include "modeltools/ui/borehole_chart.h"
#include "modeltools/ui/polygon_chart.h"
#include "platform/chart/image_tool.h"
#include "platform/chart/line_series.h"
#include "platform/chart/shape_series.h"
#include "platform/messages.h"
#include "presentation/res2dinv_model.h"
#include "presentation/ui/model_view.h"
#include "presentation/ui/section_scales_view.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"

namespace qv {

MainFormHosts::MainFormHosts(TMainForm& form)
    : DataEditHost(), PrepareDataContext(form, *this), form_(form) {}

std::string MainFormHosts::LocalText(std::string_view id, std::string_view english) const {
  return form_.LocalText(id, english);
}

void MainFormHosts::ShowStatus(int panel, std::string_view text) {
  form_.ShowStatus(panel, text);
}

int MainFormHosts::ModelCellCount() const {
  return form_.TModelSection2d1->CellCount;
}

void MainFormHosts::StoreSectionScales() {
  form_.StoreSectionScales();
}

void MainFormHosts::ClearForNewLoad() {
  PrepareDataContext::ClearForNewLoad();
  form_.ClearModelSlots();
  form_.ComboBox1a->clear();
  form_.SetChannelComboVisible(false);
  form_.channels.ChannelIndex = arofintM();
  form_.channels.ActiveChannel = 0;
}

void MainFormHosts::MarkDataLoaded(const arofcomplexM& topographyAsRead) {
  PrepareDataContext::MarkDataLoaded(topographyAsRead);
  form_.flags.SurveyReady = true;
  // New data build their mesh from their own settings, not from the last construction.
  form_.meshConstructor.MeshSettingsKept = false;
  form_.startResistivityExplained_ = false;
}

void MainFormHosts::SetResistivityMode() {
  // A new data set starts in resistivity mode; the data are read in its layout. Data
  // shown in polarizability mode go back to the resistivity layout first, with their
  // views, so that they stay whole when the new file cannot be read.
  if (form_.view.ParamMode == 1) form_.SpeedButton3Click();
  form_.SetResistivityMode();
}

int MainFormHosts::ParameterMode() const {
  return form_.view.ParamMode;
}

void MainFormHosts::RestoreParameterMode(int mode) {
  if (mode == 1 && form_.view.ParamMode == 0) form_.SpeedButton7Click();
}

int MainFormHosts::UsableReadingCount(const RawImport& raw) {
  return RowsWithSeparateElectrodes(raw.RawDataTable);
}

void MainFormHosts::FillChannelCombo() {
  form_.FillChannelCombo();
}

void MainFormHosts::ClearPseudoSectionLimits() {
  form_.PseudoSection2d1->UserLimits = false;
  form_.PseudoSection2d1->FixedLevels = false;
}

void MainFormHosts::RunMeshConstructor(bool automatic, bool show) {
  // The mesh constructor's defaults come from the records' pseudo-depths; a new survey
  // (opened or created) starts from them.
  PrepareDataContext::ComputePseudoDepths();
  if (automatic) form_.meshConstructor.MeshSettingsKept = false;
  // Data that give no mesh leave no model of the data shown before.
  if (!form_.RunMeshConstructor(automatic, show)) {
    ClearModelView(form_, form_.Panes);
    form_.ShowStatus(6, {});  // no RMS without a model
  }
  // The new start model is drawn on its own data set's scale, not on the one the
  // previous data set or the other parameter left on the section.
  RestoreNewModelScales(form_, form_.Panes);
}

bool MainFormHosts::readres2dmod(const std::string& fileName, RawImport& raw) {
  std::string error;
  if (qv::readres2dmod(fileName, raw, error)) return true;
  // A damaged block leaves the data to be read without it.
  if (!error.empty()) platform::ShowMessage(error, platform::MessageKind::Warning);
  return false;
}

void MainFormHosts::TakeModelFromFile(const RawImport& raw) {
  PrepareDataContext::ComputePseudoDepths();
  if (!TakeFileModel(raw, form_, *form_.TModelSection2d1)) {
    // A model that does not fit gives way to the automatic mesh.
    RunMeshConstructor(true, true);
    return;
  }
  form_.TModelSection2d1->RepaintImage();
}

void MainFormHosts::RunForwardCalculation(bool) {
  form_.SpeedButton6Click();
}

void MainFormHosts::SetCaption(std::string_view caption) {
  form_.setWindowTitle(QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
}

void MainFormHosts::DrawData(bool observed) {
  form_.DrawData(observed);
}

void MainFormHosts::RefreshModelView() {
  form_.RefreshModelView();
}

void MainFormHosts::RepaintModelSection() {
  form_.TModelSection2d1->update();
}

void MainFormHosts::RefreshPseudoSections() {
  form_.PseudoSection2d1->update();
  form_.PseudoSection2d2->update();
}

void MainFormHosts::ShowProjectModel(const arofcomplexM&) {
  // The project's curve styles, before its data are drawn.
  form_.ApplyProjectCurvePlotters();
  // The project's model, draped under the project's topography (the state's).
  ApplyModelSection(form_, *form_.TModelSection2d1);
  form_.flags.HasModel = form_.TModelSection2d1->CellCount > 0;
  // The calculation object has not seen this survey: its mesh and wavenumbers are
  // built anew for the forward run that follows.
  form_.flags.GeometryChanged = true;
  form_.flags.ModelChanged = true;
  // The project's polygon model on the polygon chart.
  if (TPolygonModeMenus* polygons = form_.PolygonModeMenus1) polygons->RestoreFromState();
  // The project's background picture over its model.
  form_.ShowProjectBackground();
  // The project's toolbox elements on the section shown.
  ApplyProjectToolboxElements(form_);
  // The project's a-priori boundaries as series on the model view shown.
  form_.BoundaryMenus1->SyncBoundarySeries();
  for (platform::LineSeries* line : form_.BoundaryMenus1->BoundaryLines)
    line->SetChart(form_.CurrentModelChart());
  form_.TModelSection2d1->update();
}

void MainFormHosts::RepaintModelViews() {
  form_.TModelSection2d1->update();
  form_.PseudoSection2d3->update();
}

void MainFormHosts::ResetViewsForNewData() {
  form_.ResetViewsForNewData();
}

std::array<double, 3> MainFormHosts::AskDistancesFromMidpoint() {
  auto* window = qobject_cast<Tdstncfrm*>(ProgramWindow("Tdstncfrm"));
  if (!window) return qv::AskDistancesFromMidpoint();
  if (TMainForm::ShowModalWindow) {
    CentreOnOwner(*window, &form_);
    TMainForm::ShowModalWindow(*window);
  }
  return window->Distances();
}

int MainFormHosts::SelectLine(const std::vector<std::string>& entries) {
  auto* window = qobject_cast<Tlnsel*>(ProgramWindow("Tlnsel"));
  if (!window || ScriptRunMode() == 2) return 0;
  window->Fill(entries);
  window->PlaceAtCentreOf(form_);
  if (TMainForm::ShowModalWindow) TMainForm::ShowModalWindow(*window);
  return std::max(window->SelectedIndex(), 0);
}

ZongeSettings MainFormHosts::AskZongeSettings(int surveyKind, std::optional<int> fieldArray) {
  auto* window = qobject_cast<Tzngfrm*>(ProgramWindow("Tzngfrm"));
  if (!window) {
    ZongeSettings settings;
    if (fieldArray && *fieldArray >= 0 && *fieldArray <= 2) settings.array = *fieldArray;
    return settings;
  }
  window->Prepare(surveyKind, fieldArray);
  if (ScriptRunMode() != 2) {
    PlaceAtCentreOf(*window, form_);
    if (TMainForm::ShowModalWindow) TMainForm::ShowModalWindow(*window);
  }
  return window->Finish();
}

void MainFormHosts::PrepareCalculation() {
  form_.RunForward(false);
}

void MainFormHosts::ResetSensitivity() {
  qv::ResetSensitivity(*form_.ForwardInvers);
}

ararofdoubleM MainFormHosts::StoredGrid(std::int32_t kind) const {
  const sensrecord& record = form_.ForwardInvers->sensRecord;
  if (kind < 0 || kind > kDOIMode) return {};
  return record.nodeGrids[static_cast<size_t>(kind)];
}

void MainFormHosts::CalcSensitivitySection() {
  ararofdoubleM grid;
  qv::CalcSensitivitySection(*form_.ForwardInvers, grid);
}

void MainFormHosts::getdoiindexes() {
  form_.getdoiindexes();
}

void MainFormHosts::MarkDataPanesForRebuild() {
  form_.display.PseudoSectionRebuild = {true, true};
}

void MainFormHosts::LeaveSpecialModes(bool clearPolygonModel) {
  if (TPolygonModeMenus* polygons = form_.PolygonModeMenus1;
      polygons && clearPolygonModel && form_.PolygonChartVisible) {
    polygons->Exitfrommodelingmode1Click();
    polygons->PolygonChart1->BackgroundTool->Active = false;
    polygons->PolygonChart1->BackgroundTool->SetPicture(QImage());
  }
  // The data panes' points are emptied, their markers with them (a data set without
  // points draws nothing over them).
  for (TPseudoSection2d* pane : {form_.PseudoSection2d1, form_.PseudoSection2d2}) {
    pane->PointCount = 1;
    pane->PointSeries->Clear();
    pane->CornerSeries->Clear();
    pane->Invalidate();
  }
}

void MainFormHosts::ResetModelState(bool clearPolygonModel) {
  if (TPolygonModeMenus* polygons = form_.PolygonModeMenus1; polygons && clearPolygonModel) {
    // The next entry starts a model from the new data's view.
    TPolygonChart& chart = *polygons->PolygonChart1;
    chart.Model.polygons = AllSpolygon{};
    chart.Model.nodes = Tnodes{};
    chart.ShapeSeries->Clear();
    chart.BackgroundTool->Active = false;
    chart.BackgroundTool->SetPicture(QImage());
  }
  form_.LayeredMenus1->NewDataSet();
  // Nothing of the previous line stays on the new one's sections: its borehole columns,
  // its background picture or shaded relief, the imported models and data laid over it,
  // and the windows of the other methods' readings along it (the preparation empties
  // their stores).
  form_.BoreholeObjects().Free();
  if (form_.TModelSection2d1->PictureTool->Active) form_.RemoveBackgroundPicture();
  form_.RawImportMenus1->RemoveImports();
  HideOtherMethodWindows();
  form_.BoundaryMenus1->abcToolbarButton4Click();
  // The preparation then ends the boundary mode: the tool's looks and the lines left
  // (those of a mode already off) follow it now.
  form_.BoundaryMenus1->abcToolbarButton2->setChecked(false);
  form_.BoundaryMenus1->abcToolbarButton3->setChecked(false);
  form_.BoundaryDrawSeries->Active = false;
  for (platform::LineSeries* line : form_.BoundaryMenus1->BoundaryLines) line->Active = false;
}

namespace {

void HideWindowsOf(std::initializer_list<const char*> classes) {
  for (QWidget* window : QApplication::topLevelWidgets())
    for (const char* name : classes)
      if (window->isVisible() && window->inherits(name)) window->hide();
}

}  // namespace

void MainFormHosts::HideOtherMethodWindows() {
  HideWindowsOf({"qv::Tgmfrm", "qv::Tspfrm", "qv::Tmtfrm", "qv::Ttdfrm", "qv::Tseisfrm"});
}

void MainFormHosts::ResetCalculationState() {
  ResetSensitivity();
  HideWindowsOf({"qv::Tseisfrm", "qv::Ttdfrm"});
}

void MainFormHosts::ArrangeDataViews() {
  // New data: the stored axes start automatic.
  form_.prepaxises();
}

int MainFormHosts::ScriptRunMode() const {
  return form_.flags.ScriptMode;
}

}  // namespace qv
