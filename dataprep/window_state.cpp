#include "dataprep/prep_hooks.h"
#include "dataprep/prepare_host.h"
#include "engine/tem/tem_tables.h"
#include "state/main_state.h"

// The state of the main window around a rebuild of the data set: the plain fields are
// reset here, the windows' share goes through the host.

namespace qv {

namespace {

constexpr int kSurveyPanel = 7;

}  // namespace

void LeaveSpecialModes(MainState& st, PrepareHost& host, bool clearPolygonModel) {
  host.LeaveSpecialModes(clearPolygonModel);
  st.setup.SpinEdit1 = 0;
}

void ResetCalculationState(MainState& st, PrepareHost& host) {
  host.ResetCalculationState();
  st.view.ModelQuantityKind = 0;
  // New data may bring another time-domain flag: the TEM filters design afresh.
  tem::EmptyTEMFilterCaches(st.methods.tdem.Calculation);
}

void ResetModelState(MainState& st, PrepareHost& host, bool clearPolygonModel) {
  st.prep.Perpendiculararray1 = false;
  host.ResetModelState(clearPolygonModel);
  st.flags.HasTDEM = false;
  st.flags.HasSRT = false;
  st.joint = JointWeights{};
  // A new data set inverts the layer boundaries again with the layered parameters.
  st.methods.refraction.Invertgeometry1 = true;
  st.flags.BoreholeSurvey = false;
  st.flags.BoundaryMode = false;
  // Nothing of the previous line stays with the new one: its boreholes, the readings of
  // the other methods along it and the inversion settings kept per parameter.
  st.kept.Boreholes = DynArray<carotagedata>();
  st.methods.gravityMagnetic.GMPoints = DynArray<obs>();
  st.methods.SPPoints = SPPointList();
  st.methods.mt.Stations = MTStationList();
  st.methods.mt.Stations2 = MTStationList();
  st.methods.refraction.SeismicSurvey = adatasurv();
  st.methods.refraction.SeismicDataCount = 0;
  st.methods.tdem.Data = tem::TEMData();
  st.scripts.ParamSettings = {};
  st.view.ShownArrayDirections.fill(true);
  host.ShowStatus(kSurveyPanel, host.LocalText("IDS_131", "Processing of data set..."));
  if (clearPolygonModel && st.flags.HasData) host.ReapplyDataFilter();
}

void ShowSecondParameter(MainState& st, PrepareHost& host) {
  if (st.raw.HasIP) host.ShowSecondParameter(st.startModel.StartChargeability);
}

void ArrangeWindowAfterPreparation(MainState& st, PrepareHost& host) {
  if (st.flags.BoreholeSurvey) st.view.DataPlotType = 1;
  host.ArrangeWindow(st.flags.BoreholeSurvey);
}

}  // namespace qv
