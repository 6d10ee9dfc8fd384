#include <algorithm>
#include <string>

#include "engine/res_forward_invers.h"
#include "platform/messages.h"

// The indexes a data set brings from its file, checked before a run works with them:
// every electrode index inside the electrode list, every strike-offset index inside the
// wavenumber weight sets, every receiver list as long as the receivers.
namespace qv {
namespace {

bool Refuse(const std::string& text) {
  platform::ShowMessage(text + ": the run was not started.", platform::MessageKind::Error);
  return false;
}

std::string RecordText(int r) {
  return "Record " + std::to_string(r + 1) + " of the data set";
}

}  // namespace

bool ResForwardInvers::CheckRunIndexes() const {
  const int electrodeCount = electrodes.Length();
  // One wavenumber weight set per strike offset, and the set of the line without any.
  const int offsetSets = std::max(settings_.StrikeOffsets.Length(), 1);
  auto electrodeOk = [&](std::int32_t e, bool optional) {
    return (optional && e == NoElectrode) || (e >= 0 && e < electrodeCount);
  };
  auto badElectrode = [&](int r, std::int32_t e) {
    return Refuse(RecordText(r) + " uses electrode index " + std::to_string(e) +
                  ", but the electrode list holds " + std::to_string(electrodeCount) +
                  " electrodes");
  };
  for (int r = 0; r < data.Length(); ++r) {
    const source& s = data[r];
    const int n = ReceiverCount(s);
    const bool listsOk = s.nIndex.Length() == n && s.receivers.Length() == n &&
                         s.resObs.Length() == n && s.appObs.Length() == n && s.weight.Length() == n;
    // The twins exist only with IP; when they do, they cover every receiver.
    auto twinOk = [n](const arofdoubleM& twin) { return twin.IsEmpty() || twin.Length() == n; };
    if (!listsOk || !twinOk(s.resObsAlt) || !twinOk(s.appObsAlt))
      return Refuse(RecordText(r) + " has " + std::to_string(n) +
                    " receivers, but one of its receiver lists has another length");
    if (!electrodeOk(s.aIndex, false)) return badElectrode(r, s.aIndex);
    if (!electrodeOk(s.bIndex, true)) return badElectrode(r, s.bIndex);
    for (int j = 0; j < n; ++j) {
      if (!electrodeOk(s.mIndex[j], false)) return badElectrode(r, s.mIndex[j]);
      if (!electrodeOk(s.nIndex[j], true)) return badElectrode(r, s.nIndex[j]);
      if (!settings_.OffLineElectrodes) continue;
      // Off the line every electrode pair reads the weight set of its offset.
      const grpar& g = s.receivers[j];
      const bool withB = s.bIndex != NoElectrode, withN = s.nIndex[j] != NoElectrode;
      for (const std::int32_t offset : {g.offsetAM, withB ? g.offsetBM : 0, withN ? g.offsetAN : 0,
                                        withB && withN ? g.offsetBN : 0})
        if (offset < 0 || offset >= offsetSets)
          return Refuse("Receiver " + std::to_string(j + 1) + " of " + RecordText(r) +
                        " points to strike offset " + std::to_string(offset) +
                        ", but the survey has " + std::to_string(offsetSets) +
                        " strike-offset weight sets");
    }
  }
  return true;
}

}  // namespace qv
