/*
 * Answers the open path's questions and orders by reading or writing the MainState behind state_,
 * and passes the heavier work to free functions that take that state. Nothing is cached here, so a
 * query reflects the state at the time of the call: the record count, for example, follows
 * whatever Sources holds by then. ClearForNewLoad has to come before SetWaterResistivityProfile,
 * since it empties the profile that the latter stores.
 */
#include "dataprep/prepare_context.h"

#include "dataprep/cutting_angle.h"
#include "dataprep/data_quality.h"
#include "dataprep/prepare_data.h"
#include "dataprep/pseudo_depths.h"
#include "dataprep/record_mask.h"
#include "dataprep/survey_description.h"
#include "state/main_state.h"

namespace qv {

bool PrepareDataContext::HasData() const {
  return state_.flags.HasData;
}

int PrepareDataContext::RecordCount() const {
  return DatumCount(state_.data.Sources);
}

bool PrepareDataContext::IsBoreholeSurvey() const {
  return state_.flags.BoreholeSurvey;
}

void PrepareDataContext::ClearForNewLoad() {
  state_.prep.ArrayReassign = arrayreassign::Automatic;
  state_.water.WaterResistivityProfile = arofcomplexM();
  state_.water.ResistivityProfileLoaded = false;
}

void PrepareDataContext::SetWaterResistivityProfile(const arofcomplexM& profile) {
  state_.water.WaterResistivityProfile = profile.Clone();
}

void PrepareDataContext::MarkDataLoaded(const arofcomplexM& topographyAsRead) {
  state_.flags.HasData = true;
  state_.kept.TopoAsLoaded = topographyAsRead.Clone();
}

void PrepareDataContext::PrepareData(bool clearPolygon, bool reset) {
  // The qv:: prefix is needed: without it the name finds this two-argument member, which hides the
  // four-argument function.
  qv::PrepareData(state_, host_, clearPolygon, reset);
}

double PrepareDataContext::EstimateDataQuality() {
  return qv::EstimateDataQuality(state_);
}

std::string PrepareDataContext::DescribeSurvey() {
  return qv::DescribeSurvey(state_);
}

int PrepareDataContext::CoincidentElectrodeRecords() const {
  return CountCoincidentElectrodeRecords(state_.data.Sources);
}

void PrepareDataContext::ComputePseudoDepths() {
  qv::ComputePseudoDepths(state_);
}

void PrepareDataContext::StoreAutomaticCuttingAngle() {
  state_.cut.CuttingAngle = EstimateCuttingAngle(state_);
}

void PrepareDataContext::BeginNewDataDisplay() {
  state_.flags.SurveyReady = true;
}

namespace {

// Text `index` of ProjectInfo (the list grows to hold it).
void SetProjectText(MainState& state, int index, std::string_view text) {
  // The list is lengthened but not cut back: index 6 on an empty list gives length 7, and a later
  // write to index 2 leaves it at 7.
  if (state.ProjectInfo.Length() <= index) state.ProjectInfo.SetLength(index + 1);
  state.ProjectInfo[index] = std::string(text);
}

}  // namespace

void PrepareDataContext::SetInstrumentName(std::string_view name) {
  SetProjectText(state_, 6, name);
}

void PrepareDataContext::SetProjectTerritory(std::string_view text) {
  SetProjectText(state_, 2, text);
}

void PrepareDataContext::SetProjectCoordinates(std::string_view text) {
  SetProjectText(state_, 5, text);
}

void PrepareDataContext::SwitchSecondaryPotentialOn() {
  state_.inversion.SecondaryPotential = true;
}

void PrepareDataContext::SwitchCellGroupingOff() {
  state_.inversion.GroupCells = false;
}

void PrepareDataContext::SetUtmZone(std::int32_t zone) {
  state_.kept.UtmZone = zone;
}

}  // namespace qv
