#include <algorithm>
#include <map>
#include <utility>

#include "engine/res_forward_invers.h"
#include "numeric/array_helpers.h"

// Static-shift parameters: one per electrode pair that many data share.
namespace qv {
namespace {

// A key shared by more data than this forms a static-shift group.
constexpr int kSmallestGroup = 5;

}  // namespace

void ResForwardInvers::BuildStaticShiftGroups() {
  if (ipMode == 1) staticShiftMode = 0;
  const int count = DatumCount(data);
  staticShiftGroup = arofintM(count, -1);

  // The key of every datum: its potential pair (mode 1) or its current pair (mode 2).
  using Key = std::pair<std::int32_t, std::int32_t>;
  auto keyOf = [&](const source& s, int j) {
    const std::int32_t u = staticShiftMode == 2 ? s.aIndex : s.mIndex[j];
    const std::int32_t v =
        staticShiftMode == 2 ? s.bIndex : (j < s.nIndex.Length() ? s.nIndex[j] : NoElectrode);
    return Key{std::min(u, v), std::max(u, v)};
  };
  std::map<Key, int> shared;
  std::map<Key, int> groupOf;
  if (staticShiftMode != 0) {
    for (const source& s : data)
      for (int j = 0; j < ReceiverCount(s); ++j) ++shared[keyOf(s, j)];
    // Groups are numbered in the order their first datum is met.
    int q = 0, groups = 0;
    for (const source& s : data)
      for (int j = 0; j < ReceiverCount(s); ++j, ++q) {
        const Key key = keyOf(s, j);
        if (shared[key] <= kSmallestGroup) continue;
        const auto [it, added] = groupOf.try_emplace(key, groups);
        if (added) ++groups;
        staticShiftGroup[q] = it->second;
      }
    if (groups < 2) staticShiftMode = 0;
  }

  // With static shifts off no datum keeps a group and no shift parameter is added: a
  // parameter no datum and no damping reaches would leave the system singular.
  if (staticShiftMode == 0) {
    FillInts(staticShiftGroup, -1);
    groupOf.clear();
  }
  staticShifts = arofdoubleM(static_cast<int>(groupOf.size()));
  parameterCount = firstStaticShift + staticShifts.Length();
}

}  // namespace qv
