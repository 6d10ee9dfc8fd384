#pragma once

#include "dataio/headless_import_context.h"

// The open path's host with the data preparation wired in: OpenData's call of
// PrepareData builds the data set of a MainState. The main window derives from it and
// answers the rest of ImportContext; tests, scripts and the example surveys use
// HeadlessPrepareContext, whose window calls do nothing. The session
// handed to OpenData must use the state's raw hand-off (ImportSession{state.raw, ...}),
// so that the file read is the one prepared.

namespace qv {

struct MainState;
class PrepareHost;

class PrepareDataContext : public ImportContext {
 public:
  // Neither is owned; both must outlive the context.
  PrepareDataContext(MainState& state, PrepareHost& host) : state_(state), host_(host) {}

  bool HasData() const override;
  int RecordCount() const override;
  bool IsBoreholeSurvey() const override;
  // Forgets the previous data set's array reassignment: a new file is classified
  // automatically until the user reassigns it; the previous line's water resistivity
  // profile goes too. A window that overrides it calls this first.
  void ClearForNewLoad() override;
  // Sets HasData. A window that overrides it calls this first.
  void MarkDataLoaded(const arofcomplexM& topographyAsRead) override;
  void PrepareData(bool clearPolygon, bool reset) override;
  // The rating and the description of the data set (status panels 3 and 7).
  double EstimateDataQuality() override;
  std::string DescribeSurvey() override;
  int CoincidentElectrodeRecords() const override;
  // The pseudo-depths of the records and their range (kept in the state's lists).
  void ComputePseudoDepths() override;
  // CuttingAngle := EstimateCuttingAngle.
  void StoreAutomaticCuttingAngle() override;
  // Sets SurveyReady (a survey is present). A window that overrides it calls this first.
  void BeginNewDataDisplay() override;
  // The seventh text of ProjectInfo (the list grows to hold it).
  void SetInstrumentName(std::string_view name) override;
  // The third and the sixth text of ProjectInfo.
  void SetProjectTerritory(std::string_view text) override;
  void SetProjectCoordinates(std::string_view text) override;
  void SwitchSecondaryPotentialOn() override;
  // GroupCells off: a new file does not keep the previous data set's cell grouping.
  void SwitchCellGroupingOff() override;
  // The program's UTM zone (KeptState::UtmZone).
  void SetUtmZone(std::int32_t zone) override;
  // The water resistivity profile the file carried becomes the line's.
  void SetWaterResistivityProfile(const arofcomplexM& profile) override;

 protected:
  MainState& state_;
  PrepareHost& host_;
};

// The open path on a working state without a window.
using HeadlessPrepareContext = WithoutWindow<PrepareDataContext>;

}  // namespace qv
