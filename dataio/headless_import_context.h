#pragma once

#include "dataio/import_context.h"

// The open path without a window: a script, a test, a headless project read or the
// example surveys read files through these hosts, whose calls do nothing (no view to
// draw, no question to ask: a question takes the answer a batch run takes). The main
// window answers every call itself (mainwindow/ui/main_form_hosts.h).

namespace qv {

// The calls the main window answers from its windows: nothing here.
template <class Base>
class WithoutWindow : public Base {
 public:
  using Base::Base;

  bool OpenInModelingMode() const override { return false; }
  void TickOpenInModelingMode() override {}
  int ScriptRunMode() const override { return 0; }
  std::string LocalText(std::string_view, std::string_view english) const override {
    return std::string(english);
  }
  void ShowStatus(int, std::string_view) override {}
  int ModelCellCount() const override { return 0; }
  void StoreSectionScales() override {}
  void SetResistivityMode() override {}
  int ParameterMode() const override { return 0; }
  void RestoreParameterMode(int) override {}
  int UsableReadingCount(const RawImport&) override { return -1; }
  void FillChannelCombo() override {}
  void HideDecayCurveWindow() override {}
  void ClearPseudoSectionLimits() override {}
  void ResetViewsForNewData() override {}
  void ArrangeDataViews() override {}
  void RunMeshConstructor(bool, bool) override {}
  void TakeModelFromFile(const RawImport&) override {}
  void ShowProjectModel(const arofcomplexM&) override {}
  void SetCaption(std::string_view) override {}
  void DrawData(bool) override {}
  void RefreshModelView() override {}
  void RunForwardCalculation(bool) override {}
  void RepaintModelSection() override {}
  void ArrangeForModelling() override {}
  void ArrangeForInterpretation() override {}
  void DecreaseParametersAuto(const std::vector<LayerGroup>&) override {}
  void OpenCellGroupingSetup() override {}
  int ModelLayerCount() const override { return 0; }
  void RedrawBoreholes() override {}
  void RefreshPseudoSections() override {}
  ZongeSettings AskZongeSettings(int, std::optional<int> fieldArray) override {
    ZongeSettings s;
    if (fieldArray && *fieldArray >= 0 && *fieldArray <= 2) s.array = *fieldArray;
    return s;
  }
  void SetPulseTime(double) override {}
  bool readres2dmod(const std::string&, RawImport&) override { return false; }
  std::array<double, 3> AskDistancesFromMidpoint() override { return {0.0, 0.0, 0.0}; }
  int SelectLine(const std::vector<std::string>&) override { return 0; }
  std::optional<std::vector<double>> ProjectStationsOnProfile(
      const std::vector<std::array<double, 2>>&) override {
    return std::nullopt;
  }
  ImportContext::StationReview ReviewStations(const std::vector<std::string>&,
                                              const std::vector<double>& positions) override {
    return ImportContext::StationReview{positions, 0, 0};
  }
};

// The calls PrepareDataContext (dataprep/prepare_context.h) answers from the working
// state: nothing here either, for a reader run on its own hand-off.
class WithoutState : public ImportContext {
 public:
  bool HasData() const override { return false; }
  int RecordCount() const override { return 0; }
  bool IsBoreholeSurvey() const override { return false; }
  void ClearForNewLoad() override {}
  void MarkDataLoaded(const arofcomplexM&) override {}
  void PrepareData(bool, bool) override {}
  double EstimateDataQuality() override { return -1.0; }
  int CoincidentElectrodeRecords() const override { return 0; }
  std::string DescribeSurvey() override { return {}; }
  void StoreAutomaticCuttingAngle() override {}
  void ComputePseudoDepths() override {}
  void SetWaterResistivityProfile(const arofcomplexM&) override {}
  void BeginNewDataDisplay() override {}
  void SwitchCellGroupingOff() override {}
  void SetInstrumentName(std::string_view) override {}
  void SetProjectTerritory(std::string_view) override {}
  void SetProjectCoordinates(std::string_view) override {}
  void SetUtmZone(std::int32_t) override {}
  void SwitchSecondaryPotentialOn() override {}
};

// A reader's host with neither window nor working state.
using HeadlessImportContext = WithoutWindow<WithoutState>;

}  // namespace qv
