/*
 * Keeps the undo history as table snapshots in fixed slots, found by their step stamp and not by
 * slot position, so a push can reuse whichever slot is oldest.
 */
#include "dataprep/qc/qc_undo.h"

namespace qv {

void ResetUndo(tundo& undo) {
  undo.Step = -1;
  undo.Stamps.fill(-1);
  for (QcTable& t : undo.Tables) t.clear();
}

void PushUndo(tundo& undo, const QcTable& table) {
  ++undo.Step;
  // Steps at or beyond the new one were undone: going back from 5 to 3 and pushing makes step 4
  // and frees stamps 4 and 5.
  for (int i = 0; i < tundo::Slots; ++i)
    if (undo.Stamps[static_cast<size_t>(i)] >= undo.Step) {
      undo.Stamps[static_cast<size_t>(i)] = -1;
      undo.Tables[static_cast<size_t>(i)].clear();
    }
  int oldest = 0;
  for (int i = 1; i < tundo::Slots; ++i)
    if (undo.Stamps[static_cast<size_t>(i)] < undo.Stamps[static_cast<size_t>(oldest)]) oldest = i;
  undo.Stamps[static_cast<size_t>(oldest)] = undo.Step;
  undo.Tables[static_cast<size_t>(oldest)] = table;
}

bool StepUndo(tundo& undo, int step, QcTable& table) {
  const int wanted = undo.Step + step;
  for (int i = 0; i < tundo::Slots; ++i) {
    const int stamp = undo.Stamps[static_cast<size_t>(i)];
    if (stamp == -1 || stamp != wanted) continue;
    table = undo.Tables[static_cast<size_t>(i)];
    undo.Step = wanted;
    return true;
  }
  return false;
}

}  // namespace qv
