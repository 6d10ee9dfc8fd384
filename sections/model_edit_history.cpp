/*
 * Stores and restores snapshots of a model section together with the observed values of the host's
 * data set. SaveHistoryState numbers a new state and fills a slot through StoreHistorySlot;
 * HistoryBack and HistoryForward look for the neighbouring number and hand its slot to
 * RestoreHistorySlot. Snapshots are taken after an edit, so the starting state must be saved as
 * well before the first edit can be undone. The parameter mode kept with each state decides how
 * grids and data are put back.
 */
#include "sections/model_edit_history.h"

#include <cmath>
#include <utility>

#include "numeric/array_helpers.h"
#include "sections/model_section_data.h"

namespace qv {

namespace {

constexpr int kValuesPerReceiver = 3;

// NoValue counts as missing with either sign.
bool Missing(double v) {
  return std::fabs(v) == NoValue;
}

double SlotOr(const arofdoubleM& values, int j, double fallback) {
  return j < values.Length() ? values[j] : fallback;
}

// The apparent value of a receiver from its resistances, or `fallback` where it
// cannot be formed.
double ApparentValue(int mode, double observed, double second, double factor, double fallback) {
  // Observed 50 and second 40 give 20 percent; an observed 0 would divide by zero and takes the
  // fallback.
  if (mode == 1) {
    if (Missing(observed) || observed == 0.0 || Missing(second)) return fallback;
    return (1.0 - second / observed) * 100.0;
  }
  if (Missing(observed) || factor == UnsetReceiverSlot || Missing(factor)) return fallback;
  return std::fabs(observed * factor);
}

arararofdoubleM CopyLayersOfValues(const arararofdoubleM& layers) {
  return CopyDoubleCube(layers);
}

}  // namespace

// Counts first, then fills in record order, the order RestoreObservedValueTriples reads back:
// records of 2 and 3 receivers give 15 values.
arofdoubleM ObservedValueTriples(const Asource& sources) {
  int receivers = 0;
  for (const source& s : sources) receivers += s.resObs.Length();
  arofdoubleM triples(kValuesPerReceiver * receivers);
  int k = 0;
  for (const source& s : sources)
    for (int j = 0; j < s.resObs.Length(); ++j) {
      triples[k++] = s.resObs[j];
      triples[k++] = SlotOr(s.resObsAlt, j, NoValue);
      triples[k++] = SlotOr(s.appObs, j, NoValue);
    }
  return triples;
}

bool RestoreObservedValueTriples(Asource& sources, const arofdoubleM& triples, int storedMode,
                                 int currentMode) {
  // Any code other than 1 is treated as resistivity, so two different codes of that kind do not
  // look like a switch.
  storedMode = storedMode == 1 ? 1 : 0;
  currentMode = currentMode == 1 ? 1 : 0;
  // The parameter switch exchanges each record's working and stored slots: values
  // taken in the other mode go to the twins.
  const bool swapped = storedMode != currentMode;
  // All lengths are checked before the first write, so a refusal leaves the data set untouched.
  // The twin arrays are required only when swapped, because the loop below then writes them
  // without a test.
  int receivers = 0;
  for (const source& s : sources) {
    const int n = s.resObs.Length();
    if (s.appObs.Length() < n) return false;
    if (swapped && (s.resObsAlt.Length() < n || s.appObsAlt.Length() < n)) return false;
    receivers += n;
  }
  if (triples.Length() != kValuesPerReceiver * receivers) return false;

  int k = 0;
  for (const source& s : sources)
    for (int j = 0; j < s.resObs.Length(); ++j, k += kValuesPerReceiver) {
      const double observed = triples[k], second = triples[k + 1], apparent = triples[k + 2];
      const double factor =
          j < s.receivers.Length() ? s.receivers[j].geomFactor : UnsetReceiverSlot;
      if (!swapped) {
        s.resObs[j] = observed;
        if (j < s.resObsAlt.Length()) s.resObsAlt[j] = second;
        s.appObs[j] = ApparentValue(currentMode, observed, second, factor, apparent);
      } else {
        s.resObs[j] = second;
        s.resObsAlt[j] = observed;
        s.appObsAlt[j] = apparent;
        // Formed from the values now in the working slots. Where that fails the record's present
        // value stays, as the stored one belongs to the other mode.
        s.appObs[j] = ApparentValue(currentMode, second, observed, factor, s.appObs[j]);
      }
    }
  return true;
}

// Leaves no state to go back to; the next save gets number 1.
void ModelSectionData::ClearHistory() {
  History.SlotNumbers.fill(-1);
  for (undounit& slot : History.Slots) slot = undounit();
  History.Changed = false;
  History.Current = 0;
}

void ModelSectionData::SaveHistoryState() {
  History.Changed = true;
  // Saving after going back drops the states ahead: with 8 stored and 5 shown, 6 to 8 are emptied
  // and the new state becomes 6.
  for (int i = 0; i < HistorySlotCount; ++i)
    if (History.SlotNumbers[i] >= History.Current + 1) {
      History.SlotNumbers[i] = -1;
      History.Slots[i] = undounit();
    }
  // The smallest number: an empty slot before the oldest state.
  int slot = 0;
  // Empty slots hold -1 and so win over used ones. When the slots hold 1 to 30, state 31 replaces
  // state 1.
  for (int i = 1; i < HistorySlotCount; ++i)
    if (History.SlotNumbers[i] < History.SlotNumbers[slot]) slot = i;
  ++History.Current;
  History.SlotNumbers[slot] = History.Current;
  StoreHistorySlot(slot);
}

void ModelSectionData::HistoryBack() {
  // The test against -1 matters while Current is 0, when empty slots would match Current - 1. If
  // the number sought has been overwritten, nothing changes.
  for (int i = 0; i < HistorySlotCount; ++i)
    if (History.SlotNumbers[i] != -1 && History.SlotNumbers[i] == History.Current - 1) {
      // Current moves first, so the host finds the new number when RestoreHistorySlot calls
      // HistoryRestored.
      History.Current = History.SlotNumbers[i];
      RestoreHistorySlot(i);
      return;
    }
}

void ModelSectionData::HistoryForward() {
  for (int i = 0; i < HistorySlotCount; ++i)
    if (History.SlotNumbers[i] != -1 && History.SlotNumbers[i] == History.Current + 1) {
      History.Current = History.SlotNumbers[i];
      RestoreHistorySlot(i);
      return;
    }
}

// Keep in step with RestoreHistorySlot: a field added to undounit has to be copied in both.
void ModelSectionData::StoreHistorySlot(int slot) {
  if (slot < 0 || slot >= HistorySlotCount) return;
  undounit& u = History.Slots[slot];
  u.XNodes = CopyDoubles(XNodes);
  u.ZNodes = CopyDoubles(ZNodes);
  u.ZMin = ZMin;
  u.ZMax = ZMax;
  u.XMax = XMax;
  u.XRange = XRange;
  u.ZRange = ZRange;
  u.ScaleMin = ScaleMin;
  u.ScaleMax = ScaleMax;
  u.ValueLayers = CopyLayersOfValues(ValueLayers);
  u.Selected = CopyBoolMatrix(Selected);
  u.Fixed = CopyBoolMatrix(Fixed);
  u.Bounds = CopyComplexMatrix(Bounds);
  u.ScaleMode = ScaleMode;
  u.SignedLogZone = SignedLogZone;
  u.TopoX = CopyDoubles(TopoX);
  u.TopoZ = CopyDoubles(TopoZ);
  u.LastColumn = LastColumn;
  u.LastRow = LastRow;
  u.CursorCellValue = CursorCellValue;
  u.SurfaceDepth = CopyDoubles(SurfaceDepth);
  u.XNodeFixed = CopyBools(XNodeFixed);
  ModelSectionHost& host = TheHost();
  const Asource* data = host.HistoryDataSet();
  // Without a data set the triples stay empty, which makes the restore leave the data alone.
  u.DataValues = data ? ObservedValueTriples(*data) : arofdoubleM();
  u.Layers = CopyLayers(Layers);
  u.OtherValues = CopyDoubleMatrix(OtherValues);
  u.OtherBounds = CopyComplexMatrix(OtherBounds);
  u.ParamMode = host.ParameterMode();
}

void ModelSectionData::RestoreHistorySlot(int slot) {
  if (slot < 0 || slot >= HistorySlotCount) return;
  const undounit& u = History.Slots[slot];
  ModelSectionHost& host = TheHost();
  const int mode = host.ParameterMode();
  // A state stored while the other parameter was shown holds the grids the other way
  // round, and a colour scale made for the other parameter.
  const bool otherParameter = u.ParamMode != mode;

  XNodes = CopyDoubles(u.XNodes);
  ZNodes = CopyDoubles(u.ZNodes);
  ZMin = u.ZMin;
  ZMax = u.ZMax;
  XMax = u.XMax;
  XRange = u.XRange;
  ZRange = u.ZRange;
  ValueLayers = CopyLayersOfValues(u.ValueLayers);
  Selected = CopyBoolMatrix(u.Selected);
  Fixed = CopyBoolMatrix(u.Fixed);
  Bounds = CopyComplexMatrix(u.Bounds);
  if (!otherParameter) {
    ScaleMin = u.ScaleMin;
    ScaleMax = u.ScaleMax;
    ScaleMode = u.ScaleMode;
    SignedLogZone = u.SignedLogZone;
  }
  TopoX = CopyDoubles(u.TopoX);
  TopoZ = CopyDoubles(u.TopoZ);
  LastColumn = u.LastColumn;
  LastRow = u.LastRow;
  CursorCellValue = u.CursorCellValue;
  SurfaceDepth = CopyDoubles(u.SurfaceDepth);
  XNodeFixed = CopyBools(u.XNodeFixed);
  Layers = CopyLayers(u.Layers);
  OtherValues = CopyDoubleMatrix(u.OtherValues);
  OtherBounds = CopyComplexMatrix(u.OtherBounds);
  // Brings the grid of the parameter now shown into layer 0, where the scale code reads it.
  if (otherParameter && !ValueLayers.IsEmpty() && !OtherValues.IsEmpty())
    std::swap(ValueLayers[0], OtherValues);

  // The layer bookkeeping is not part of a state: keep it pointing at layers that exist.
  UpdateCellCount();
  // The restored state may have fewer layers: with two left, an order of 0, 2, 1 becomes 0, 1.
  arofintM order;
  for (const std::int32_t i : LayerOrder)
    if (i >= 0 && i < ValueLayers.Length()) order.Append(i);
  LayerOrder = order;
  if (CurrentLayer < 0 || CurrentLayer >= ValueLayers.Length()) CurrentLayer = 0;

  // Triples that no longer match the data set are refused, while the model is still restored. This
  // runs before HistoryRestored, so the host is told once both are in place.
  if (Asource* data = host.HistoryDataSet(); data && !u.DataValues.IsEmpty())
    RestoreObservedValueTriples(*data, u.DataValues, u.ParamMode, mode);
  host.HistoryRestored(*this);
  RepaintImage();
}

}  // namespace qv
