/*
 * Moves a marked electrode by RemoteShift, keeping its three x fields equal, and totals the
 * receivers of a survey.
 */
#include "engine/survey_records.h"

namespace qv {

bool ApplyRemoteMark(elecrec& e) {
  if (!IsRemoteMarked(e.xRead)) return false;
  e.xRead += RemoteShift;
  e.x = e.xRead;
  e.x0 = e.xRead;
  e.kind = RemoteElectrodeKind;
  return true;
}

int DatumCount(const Asource& data) {
  int count = 0;
  for (const source& s : data) count += ReceiverCount(s);
  return count;
}

}  // namespace qv
