/*
 * Turns the raw table into electrodes, source records and derived geometry, then finishes the
 * values of the records. PrepareData either refreshes the geometry alone, or resets state,
 * optionally rebuilds through BuildDataSet, and ends with Tail, which also runs on the existing
 * records when no rebuild is asked for. The steps pass their results through the shared MainState,
 * so their order matters: the electrode list must exist before the records, and the records before
 * their geometry and values.
 */
#include "dataprep/prepare_data.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "dataprep/array_views.h"
#include "dataprep/derived_geometry.h"
#include "dataprep/electrode_list.h"
#include "dataprep/prep_hooks.h"
#include "dataprep/prepare_host.h"
#include "dataprep/raw_table_cleaning.h"
#include "dataprep/record_geometry.h"
#include "dataprep/source_records.h"
#include "dataprep/value_completion.h"
#include "state/main_state.h"

namespace qv {

namespace {

// A phase outside +-45 degrees is no IP reading.
constexpr double kPhaseLimit = 45.0;

// An empty data set with lists that say so (nothing may point into the old records).
void ClearDataSet(MainState& st) {
  // Sources is emptied first because the index, the record lists and the x range below are all
  // derived from it.
  st.data.Sources = Asource();
  st.lists.CurrentElectrodeIndexes = arofintM();
  st.lists.CoefficientLevels = arofdoubleM();
  RebuildRecordIndex(st.data, st.lists);
  BuildRecordLists(st.data, st.lists, 0.01);
  UpdateDataXRange(st.data, st.lists);
}

// Steps with the raw table: false when there is no electrode position to build on.
bool BuildDataSet(MainState& st, PrepareHost& host, bool clearPolygonModel) {
  ResetModelState(st, host, clearPolygonModel);
  SetDisplayDecimation(st, host);
  if (st.raw.TopoTrendRotation) RotateSteepTopography(st, host);
  PrepareRawTable(st.raw, st.prep);
  PresetSmoothingOptions(st, host);
  if (HasYValues(st.raw) && !st.raw.ModelFromFile) ProjectPlanCoordinates(st, host);
  RoundPositionsOrEstimateSpacing(st, host);

  // Filled while the electrode list is built and read again by BuildSourceRecords, so it has to
  // live across the steps between them.
  std::vector<RemoteSlotMask> remoteSlots;
  st.data.Electrodes = BuildElectrodeList(st.raw, remoteSlots);
  ReconcileTopography(st, host);
  ComputeElectrodeElevations(st, host, ElevationPass::DataSetConstruction);
  // Without positions the data set is left empty, and the false return makes PrepareData stop
  // before Tail.
  if (!BuildElectrodePositionList(st, true)) {
    ClearDataSet(st);
    return false;
  }

  BuildSourceRecords(st, remoteSlots);
  // Raised before the geometry update so that the steps from here to the end of Tail see it set.
  st.prep.FreshRecords = true;  // lowered when PrepareData ends
  MakeDepthsPositive(st, host);
  UpdateDerivedGeometry(st, host, false);
  KeepLoadedValues(st);
  UpdateDataXRange(st.data, st.lists);

  StartModelAndLimits(st, host);
  st.flags.GeometryChanged = true;
  RepairWeights(st.data.Sources);
  CheckFixedMeshPositions(st, host);
  Fa(st, host);
  AskBoreholeSurvey(st, host);
  SetGroundElevations(st, host);
  return true;
}

// Apparent resistivities the file left out are completed from the resistances.
void CompleteApparentResistivities(MainState& st) {
  Asource& sources = st.data.Sources;
  for (int si = 0; si < sources.Length(); ++si)
    for (int r = 0; r < ReceiverCount(sources[si]); ++r) {
      const RecordValues v = RecordValueSlots(sources[si], r, SlotLayoutMode(st));
      // Only a record with a resistance and no apparent resistivity goes on; an apparent
      // resistivity already present is not recomputed.
      if (!v.R || !v.Rho || *v.R == NoValue || *v.Rho != NoValue) continue;
      if (v.REta) *v.REta = NoValue;
      UpdateRecordGeometry(st, si, r);
    }
}

// Phase channels: readings beyond +-45 degrees are dropped, and with frequency-domain
// data the apparent chargeability is taken from the first phase channel.
void ApplyPhaseChannels(MainState& st) {
  const arofchannelM& channels = st.raw.ChannelList;
  if (channels.IsEmpty()) return;
  // A leading integral chargeability entry has no counterpart in a receiver's channels, so channel
  // 0 then belongs to entry 1 of the list.
  const int offset = channels[0].Kind == channelkind::IntegralChargeability ? 1 : 0;
  for (source& s : st.data.Sources)
    for (grpar& g : s.receivers)
      for (int c = 0; c < g.channels.Length(); ++c) {
        const int entry = c + offset;
        if (entry >= channels.Length() || channels[entry].Kind != channelkind::FrequencyPhase)
          continue;
        if (g.channels[c] < -kPhaseLimit || g.channels[c] > kPhaseLimit) g.channels[c] = NoValue;
      }

  const std::int32_t firstKind = channels[0].Kind;
  if (firstKind != channelkind::FrequencyAmplitude && firstKind != channelkind::FrequencyPhase)
    return;
  int phase = -1;
  for (int c = 0; c < channels.Length() && phase < 0; ++c)
    if (channels[c].Kind == channelkind::FrequencyPhase) phase = c;
  // The index found here can be used on the receivers' channels without the offset, because a list
  // that reaches this point does not start with integral chargeability.
  if (phase < 0) return;
  Asource& sources = st.data.Sources;
  for (source& s : sources)
    for (int r = 0; r < s.receivers.Length(); ++r) {
      const RecordValues v = RecordValueSlots(s, r, SlotLayoutMode(st));
      if (!v.Eta) continue;
      const arofdoubleM& values = s.receivers[r].channels;
      // Both start as NoValue and are written regardless, so a missing or dropped phase also
      // clears an earlier chargeability.
      double eta = NoValue, rEta = NoValue;
      if (phase < values.Length() && values[phase] != NoValue) {
        // A negative phase gives a positive chargeability: -5.71 degrees has a tangent of about
        // -0.1 and yields about 10.
        eta = -std::tan(values[phase] / 180.0 * std::numbers::pi) * 100.0;
        if (v.R && *v.R != NoValue) rEta = IpCorrectedResistance(*v.R, eta);
      }
      *v.Eta = eta;
      if (v.REta) *v.REta = rEta;
    }
}

void Tail(MainState& st, PrepareHost& host) {
  ShowSecondParameter(st, host);
  CompleteApparentResistivities(st);
  setsymmgrad(st.data.Sources);
  // Runs after the completion step, which sets REta to NoValue for the records it fills, so that
  // the value derived from the phase is written last.
  ApplyPhaseChannels(st);
  ArrangeWindowAfterPreparation(st, host);
}

}  // namespace

void PrepareData(MainState& st, PrepareHost& host, bool clearPolygonModel, bool rebuildDataSet) {
  if (st.prep.RefreshGeometryOnly) {
    UpdateDerivedGeometry(st, host, true);
    return;
  }
  if (!st.prep.ArrayChangeInProgress) LeaveSpecialModes(st, host, clearPolygonModel);
  ResetCalculationState(st, host);
  // Lowered ahead of the rebuild because BuildDataSet raises it; the other way round the signal
  // would be lost.
  st.flags.GeometryChanged = false;
  if (rebuildDataSet && !BuildDataSet(st, host, clearPolygonModel)) return;
  Tail(st, host);
  st.prep.FreshRecords = false;
}

}  // namespace qv
