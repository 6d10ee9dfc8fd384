/*
 * Turns a designed survey or a borehole sequence into a data set without observations, then meshes
 * it and computes its response. Both commands clear the import record first, fill it, set the
 * state flags and drive the host through preparation, mesh, view refresh and forward calculation.
 * The host calls carry no data between them, so their order and the flags set in between matter.
 */
#include "mainwindow/synthetic_survey_command.h"

#include <string>

#include "state/main_state.h"

namespace qv {

namespace {

constexpr int kSurveyPanel = 7;

// The hand-off of a new survey: what the open dispatcher clears, with IP assumed.
void ClearForNewSurvey(RawImport& raw) {
  raw.WaterSublayers = 0;
  raw.TopoReferencePoint.x = NoValue;
  raw.ResetCellGrouping = true;
  raw.SignedResistance = false;
  raw.FileModelXNodes = arofdoubleM();
  raw.TopoPoints = arofcomplexM();
  raw.FileModelFlags = arofboolM();
  raw.ExtraElectrodePositions = arofdoubleM();
  raw.TopoSlopeDistances = false;
  raw.HasIP = true;
}

// "N points,  M blocks" in the survey panel.
void ShowSurveySize(ImportContext& host) {
  host.ShowStatus(kSurveyPanel,
                  std::to_string(host.RecordCount()) + host.LocalText("IDS_463", " points,  ") +
                      std::to_string(host.ModelCellCount()) + host.LocalText("IDS_464", " blocks"));
}

}  // namespace

void CreateSyntheticSurvey(MainState& state, ImportContext& host, SurveyDesignResult result,
                           const SurveyDesign& design) {
  if (result != SurveyDesignResult::Cancelled) {
    ClearForNewSurvey(state.raw);
    host.SetResistivityMode();
    // With FromSequence the raw table is already filled, and ClearForNewSurvey resets only the
    // settings around it.
    if (result == SurveyDesignResult::FromArrays) BuildSyntheticSurveyTable(state.raw, design);

    state.flags.HasData = false;
    state.flags.HasModel = true;
    state.flags.SyntheticSurvey = true;
    host.ResetViewsForNewData();
    host.PrepareData(true, true);
    state.setup.SpinEdit1 = 0;
    host.ArrangeDataViews();
    // Emptied a second time, just before the mesh is built, so that no topography left by the
    // preparation steps enters it.
    state.raw.TopoPoints = arofcomplexM();
    host.RunMeshConstructor(true, true);
    host.StoreAutomaticCuttingAngle();
    host.SetResistivityMode();
    state.display.ParameterType = 0;
    state.flags.SurveyReady = true;
    host.RefreshModelView();
    state.display.AddDataType = 0;
    state.inversion.GroupCells = false;
    host.ArrangeForModelling();
    host.RunForwardCalculation(false);
  }
  ShowSurveySize(host);
}

void CreateBoreholeSurvey(MainState& state, ImportContext& host,
                          const std::function<void(RawImport&)>& transfer) {
  ClearForNewSurvey(state.raw);
  host.SetResistivityMode();
  // Must follow the clearing: whatever `transfer` sets, such as HasIP or extra electrode
  // positions, would otherwise be reset.
  transfer(state.raw);
  state.flags.HasData = false;
  state.flags.HasModel = true;
  host.ResetViewsForNewData();
  state.flags.BoreholeSurvey = true;
  host.PrepareData(true, true);
  host.ArrangeDataViews();
  state.raw.TopoPoints = arofcomplexM();
  host.RunMeshConstructor(true, true);
  state.display.ParameterType = 0;
  // Set only once the mesh is built, whereas CreateSyntheticSurvey sets it before the view reset;
  // keep this in mind when merging the two sequences.
  state.flags.SyntheticSurvey = true;
  state.flags.SurveyReady = true;
  host.RefreshModelView();
  state.display.AddDataType = 0;
  state.inversion.GroupCells = false;
  host.ArrangeForModelling();
  host.RunForwardCalculation(false);
  ShowSurveySize(host);
}

}  // namespace qv
