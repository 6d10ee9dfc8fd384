// The checks between blocks at the end of a read, the repair of the distance table, the
// limits the stored settings records bring back, and the estimates made after a read.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "dataprep/cutting_angle.h"
#include "dataprep/derived_geometry.h"
#include "dataprep/pseudo_depths.h"
#include "mainwindow/project_blocks.h"
#include "mainwindow/script.h"
#include "state/main_state.h"

namespace qv {

namespace {

// Slots of the stored settings records.
constexpr int kSlotMinRes1 = 42;
constexpr int kSlotMaxRes0 = 43;

bool SlotValue(const arofdoubleM& record, int slot, double& value) {
  if (slot >= record.Length() || record[slot] == NoValue) return false;
  value = record[slot];
  return true;
}

void CheckRecordIndex(RealReader& in, const MainState& st) {
  const Asource& sources = st.data.Sources;
  const arofRecordRefM& index = st.lists.RecordIndex;
  for (int k = 0; k < index.Length(); ++k) {
    const RecordRef& r = index[k];
    const bool ok = r.source >= 0 && r.source < sources.Length() && r.receiver >= 0 &&
                    r.receiver < sources[r.source].receivers.Length();
    if (!ok)
      // Counted from 1 in a wider type: an index of 2^31 - 1 from the file must not overflow.
      in.Fail("datum " + std::to_string(k + 1) + " points to record " +
              std::to_string(std::int64_t{r.source} + 1) + ", receiver " +
              std::to_string(std::int64_t{r.receiver} + 1) + ", which the data set does not hold");
  }
}

void CheckCurrentElectrodes(RealReader& in, const MainState& st) {
  const int count = st.data.Electrodes.Length();
  for (const std::int32_t e : st.lists.CurrentElectrodeIndexes)
    if (e < 0 || e >= count)
      in.Fail("the list of current electrodes names electrode " + std::to_string(e) +
              ", but the file lists " + std::to_string(count) + " electrodes");
}

// Every receiver's four indexes point into the transverse offsets (a list of one
// entry 0.0 when the file has none).
void CheckOffsetIndexes(RealReader& in, const MainState& st) {
  const int count = std::max(st.crossline.CrosslineOffsets.Length(), 1);
  for (int r = 0; r < st.data.Sources.Length(); ++r)
    for (const grpar& g : st.data.Sources[r].receivers)
      for (const std::int32_t offset : {g.offsetAM, g.offsetBM, g.offsetAN, g.offsetBN})
        if (offset < 0 || offset >= count)
          in.Fail("record " + std::to_string(r + 1) + " points to transverse offset " +
                  std::to_string(offset) + ", but the file lists " + std::to_string(count));
}

}  // namespace

void RestoreLimitsFromParamSettings(MainState& state) {
  const auto& records = state.scripts.ParamSettings;
  StartModelSettings& limits = state.startModel;
  if (!SlotValue(records[0], kSlotMaxRes0, limits.maxres0))
    SlotValue(records[1], kSlotMaxRes0, limits.maxres0);
  if (!SlotValue(records[1], kSlotMinRes1, limits.minres1))
    SlotValue(records[0], kSlotMinRes1, limits.minres1);
}

int DropUnusableDistances(arofdoubleM& table) {
  int usable = 0;
  for (const double r : table) usable += std::isfinite(r) && r > 0.0;
  const int dropped = table.Length() - usable;
  if (dropped == 0) return 0;
  // A new array: the table may be shared with a state that keeps it.
  arofdoubleM kept(usable);
  int k = 0;
  for (const double r : table)
    if (std::isfinite(r) && r > 0.0) kept[k++] = r;
  table = kept;
  return dropped;
}

void FinishProjectRead(RealReader& in, MainState& state, ProjectReadContext& context) {
  CheckRecordIndex(in, state);
  CheckCurrentElectrodes(in, state);
  // Also when the file left the offsets out (another layout of the MT block): the list
  // the state keeps is the one the receivers then point into.
  CheckOffsetIndexes(in, state);
  // The wavenumbers of the forward solution are fitted to these distances: a zero, a
  // negative distance or a NaN must never reach the fit.
  context.droppedDistances = DropUnusableDistances(state.crossline.PairDistances);
  if (context.paramSettingsRead) {
    // The window opens a project showing resistivity, with the settings kept for it (the
    // settings block holds those of the parameter shown at the save).
    HeadlessScriptHost noCommands;
    Loadinvfromscript(state, noCommands, state.scripts.ScriptState, &state.scripts.ParamSettings[0],
                      false);
    RestoreLimitsFromParamSettings(state);
  }
  // The data set is taken as stored; only the pseudo-depths are estimated again (the
  // range is not used here), and the automatic cutting angle with them, which in a
  // borehole survey gives the range of the buried electrodes.
  ComputePseudoDepths(state);
  EstimateCuttingAngle(state);
  // The file keeps each record's level index but not the levels, which "Iso-PsZ
  // graphics" counts its curves by.
  RebuildCoefficientLevelList(state);
}

}  // namespace qv
