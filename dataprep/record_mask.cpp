#include "dataprep/record_mask.h"

#include <cstdlib>

#include "state/main_state.h"

namespace qv {

arofboolM GetArrayofHidden(const MainState& state, const std::vector<int>& visibleCurveRecords) {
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

}  // namespace qv
