/*
 * Builds one flag per datum, numbered by walking the sources and then their receivers; true marks
 * a record that stays in use. The view settings choose first and coincident electrodes clear flags
 * afterwards, so no view can bring such a record back.
 */
#include "dataprep/record_mask.h"

#include <cstdlib>

#include "state/main_state.h"

namespace qv {

bool HasCoincidentElectrodes(const source& s, int receiver) {
  // The NoElectrode test keeps two absent electrodes from passing as one shared position; A equal
  // to B rules out every receiver of the source.
  if (s.aIndex != NoElectrode && s.aIndex == s.bIndex) return true;
  if (receiver >= s.mIndex.Length() || receiver >= s.nIndex.Length()) return false;
  return s.mIndex[receiver] != NoElectrode && s.mIndex[receiver] == s.nIndex[receiver];
}

int CountCoincidentElectrodeRecords(const Asource& data) {
  int count = 0;
  for (const source& s : data)
    for (int j = 0; j < ReceiverCount(s); ++j)
      if (HasCoincidentElectrodes(s, j)) ++count;
  return count;
}

namespace {

arofboolM VisibleRecords(const MainState& state, const std::vector<int>& visibleCurveRecords) {
  const Asource& data = state.data.Sources;
  const int count = DatumCount(data);
  arofboolM mask(count, true);
  if (!state.kept.menus.Invertvisible1) return mask;
  const int plot = state.view.DataPlotType;
  if (plot == 1) {
    for (bool& b : mask) b = false;
    for (const int q : visibleCurveRecords)
      if (q >= 0 && q < count) mask[q] = true;
  } else if (plot == 0) {
    // A negative filter admits every kind; a record without a receiver entry counts as kind 0.
    const int filter = state.prep.RecordFilterIndex;
    int q = 0;
    for (const source& s : data)
      for (int j = 0; j < ReceiverCount(s); ++j, ++q) {
        const int kind = j < s.receivers.Length() ? std::abs(s.receivers[j].arrayKind) : 0;
        mask[q] = filter < 0 || kind == filter;
      }
  }
  return mask;
}

}  // namespace

arofboolM GetArrayofHidden(const MainState& state, const std::vector<int>& visibleCurveRecords) {
  arofboolM mask = VisibleRecords(state, visibleCurveRecords);
  int q = 0;
  for (const source& s : state.data.Sources)
    for (int j = 0; j < ReceiverCount(s); ++j, ++q)
      if (HasCoincidentElectrodes(s, j)) mask[q] = false;
  return mask;
}

}  // namespace qv
