#pragma once

#include "dataprep/data_edit_host.h"
#include "dataprep/prepare_context.h"
#include "presentation/cutting_host.h"
#include "presentation/derived_quantity.h"

// How the open path, the data preparation and the presentation reach the main window:
// the window's answers to ImportContext, PrepareHost, CuttingHost and
// DerivedQuantityHost, each a thin call into TMainForm. The derived quantities are the
// calculation object's (sensitivity, model quality, DOI index), and so are the
// sensitivity cut and its level. main_form_host_answers.cpp holds the layout, grouping
// and cutting answers.
namespace qv {

class TMainForm;

class MainFormHosts : public DataEditHost,
                      public PrepareDataContext,
                      public CuttingHost,
                      public DerivedQuantityHost {
 public:
  explicit MainFormHosts(TMainForm& form);

  // ---- ImportContext
  std::string LocalText(std::string_view id, std::string_view english) const override;
  void ShowStatus(int panel, std::string_view text) override;
  int ScriptRunMode() const override;
  int ModelCellCount() const override;
  void StoreSectionScales() override;
  void ClearForNewLoad() override;
  // Also makes the survey ready for the model views.
  void MarkDataLoaded(const arofcomplexM& topographyAsRead) override;
  void SetResistivityMode() override;
  int ParameterMode() const override;
  void RestoreParameterMode(int mode) override;
  int UsableReadingCount(const RawImport& raw) override;
  void FillChannelCombo() override;
  void ClearPseudoSectionLimits() override;
  void ResetViewsForNewData() override;
  void RunMeshConstructor(bool first, bool second) override;
  void RunForwardCalculation(bool projectLoaded) override;
  void SetCaption(std::string_view caption) override;
  bool OpenInModelingMode() const override;
  void TickOpenInModelingMode() override;
  void DrawData(bool observed) override;
  void RefreshModelView() override;
  void RepaintModelSection() override;
  void RefreshPseudoSections() override;
  void ArrangeDataViews() override;
  void ShowProjectModel(const arofcomplexM& topography) override;
  std::array<double, 3> AskDistancesFromMidpoint() override;
  // The "Select line" window, shown modally at the centre of the main window.
  int SelectLine(const std::vector<std::string>& entries) override;
  // The Zonge "Settings" window, shown modally at the centre of the main window; a
  // batch run takes its ticks without showing it.
  ZongeSettings AskZongeSettings(int surveyKind, std::optional<int> fieldArray) override;
  // The model block of a Res2dInv inversion file into the hand-off, and the model read
  // with the data onto the model section.
  bool readres2dmod(const std::string& fileName, RawImport& raw) override;
  void TakeModelFromFile(const RawImport& raw) override;
  void HideDecayCurveWindow() override;
  // The panes for modelling (HasData cleared, no grouping, the inner split closed and
  // locked) or for interpretation (66 % and 50 %, unlocked).
  void ArrangeForModelling() override;
  void ArrangeForInterpretation() override;
  // "Decrease auto": the groups go on, the model goes to the calculation object again
  // and panel 7 shows its block count.
  void DecreaseParametersAuto(const std::vector<LayerGroup>& groups) override;
  // "Cell grouping": the program setup with "Cells grouping" ticked.
  void OpenCellGroupingSetup() override;
  int ModelLayerCount() const override;
  void RedrawBoreholes() override;
  // The pulse time of the time-domain window's calculation object.
  void SetPulseTime(double seconds) override;
  // The MT import's two windows, as the "MT data" command shows them.
  std::optional<std::vector<double>> ProjectStationsOnProfile(
      const std::vector<std::array<double, 2>>& points) override;
  StationReview ReviewStations(const std::vector<std::string>& names,
                               const std::vector<double>& positions) override;

  // ---- PrepareHost
  // The calculation object's water level.
  double EngineWaterLevel() const override;
  void ShowSecondParameter(double startChargeability) override;
  void ArrangeWindow(bool boreholeSurvey) override;
  void MarkDataPanesForRebuild() override;
  void LeaveSpecialModes(bool clearPolygonModel) override;
  // Runs the data filter while "Show data filter" is ticked.
  void ReapplyDataFilter() override;
  // Every a-priori boundary goes ("Remove all  boundaries", while the mode is on), and
  // every picture and window of the previous line.
  void ResetModelState(bool clearPolygonModel) override;
  // The stored sensitivities go; the refraction and TEM windows are hidden.
  void ResetCalculationState() override;
  // The windows of the other methods' readings (gravity and magnetics, self-potential,
  // MT, TDEM, refraction) are hidden.
  void HideOtherMethodWindows();
  // "Line settings", with the program's zone, map service and project information.
  LineSettingsWindow* LineSettings() override;

  // ---- DataEditHost
  ModelSectionData* ModelSection() override;
  void ClearElectrodeMarkers() override;
  void RepaintModelCells() override;
  bool ShowDataFilter(FilterEdits& edits) override;
  bool EditTopographyTable(TopographyTable& table) override;
  // The file dialog of "Import topography" and the "Coordinates" window on its file.
  std::optional<std::string> ChooseTopographyFile() override;
  bool ImportCoordinates(const std::string& file, std::vector<TopographyImportRow>& rows,
                         arofcomplexM& profile) override;
  bool StartTopographyDrawing() override;
  void EditRemoteElectrodes(RemoteElectrodeTable& table) override;
  bool EditTopographyGraphically(arofcomplexM& points) override;
  // The polygon chart back to the model box on the new surface: one undo state.
  void RemoveAllPolygons() override;

  // ---- CuttingHost
  void RepaintModelViews() override;
  arofcomplexM SensitivityCutPolygon() override;
  double SensitivityCutLevel() const override;
  void SetSensitivityCutLevel(double level) override;
  void ClearStopRequest() override;
  bool HasCumulativeSensitivity() const override;
  bool HasMeshNodes() const override;
  void RunForwardProblem() override;
  void BuildSensitivityCutPolygon(int mode) override;

  // ---- DerivedQuantityHost
  void PrepareCalculation() override;
  void ResetSensitivity() override;
  ararofdoubleM StoredGrid(std::int32_t kind) const override;
  void CalcSensitivitySection() override;
  void getdoiindexes() override;

 private:
  TMainForm& form_;
};

}  // namespace qv
