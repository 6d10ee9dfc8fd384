#include "dataprep/prepare_context.h"

#include "dataprep/cutting_angle.h"
#include "dataprep/prepare_data.h"
#include "dataprep/pseudo_depths.h"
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
  qv::PrepareData(state_, host_, clearPolygon, reset);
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

void PrepareDataContext::SetInstrumentName(std::string_view name) {
  constexpr int kInstrumentText = 6;
  if (state_.ProjectInfo.Length() <= kInstrumentText)
    state_.ProjectInfo.SetLength(kInstrumentText + 1);
  state_.ProjectInfo[kInstrumentText] = std::string(name);
}

void PrepareDataContext::SwitchSecondaryPotentialOn() {
  state_.inversion.SecondaryPotential = true;
}

}  // namespace qv
