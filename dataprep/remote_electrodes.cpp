/*
 * Finds, edits and removes remote electrodes in the survey data. The guess compares how far an
 * electrode lies from its measuring partners with how far its counterpart lies, and sets nothing
 * but the electrode's kind. The dialog and the send-to-infinity command change the indices held in
 * the A, B, M and N slots of the sources, so both end by rebuilding the geometry. An electrode's x
 * belongs to the electrode list and is shared by the slots that refer to it, while y is stored per
 * slot; the slot helpers exist to keep the two in step.
 */
#include "dataprep/remote_electrodes.h"

#include <cmath>
#include <string>
#include <vector>

#include "dataprep/data_edit_host.h"
#include "dataprep/geometry_rebuild.h"
#include "dataprep/prepare_data.h"
#include "dataprep/record_geometry.h"
#include "dataprep/value_completion.h"
#include "numeric/number_text.h"
#include "platform/messages.h"
#include "state/main_state.h"

namespace qv {

namespace {

// Stands for the distance of a pair that has no valid electrode. It must stay above kCounted so
// that Ratio::Add drops such pairs.
constexpr double kFar = 1e30;
constexpr double kCounted = 1e10;
// Bound on the mean of counterpart distance over own distance. Own 100 against counterpart 10
// gives 0.1 and speaks for remote; equal distances give 1.
constexpr double kRemoteRatio = 0.4;
constexpr int kMinCurrentUses = 3;
constexpr int kMinPotentialUses = 6;  // more than 5

// The values index kRoleLetters and st.raw.RemoteElectrodes, so the order is fixed.
enum Role { kA = 0, kB = 1, kM = 2, kN = 3 };
constexpr const char* kRoleLetters[] = {"A", "B", "M", "N"};

double YOrZero(double y) {
  return y == NoValue ? 0.0 : y;
}

double ReceiverY(const arofdoubleM& ys, int r) {
  return r < ys.Length() ? YOrZero(ys[r]) : 0.0;
}

bool Valid(const elecarray& el, std::int32_t i) {
  return i >= 0 && i < el.Length();
}

// The electrode index held by a slot of a role; receiver r for M and N.
std::int32_t& Slot(source& s, int role, int r) {
  // Returns a reference, so callers can redirect the slot. For A and B the receiver is not read,
  // which is why ForEachSlot may pass -1.
  switch (role) {
    case kA:
      return s.aIndex;
    case kB:
      return s.bIndex;
    case kM:
      return s.mIndex[r];
    default:
      return s.nIndex[r];
  }
}

// Sets the y of a slot, growing nothing: a receiver without y arrays keeps none.
void SetSlotY(source& s, int role, int r, double y) {
  switch (role) {
    case kA:
      s.aY = y;
      break;
    case kB:
      s.bY = y;
      break;
    case kM:
      if (r < s.mY.Length()) s.mY[r] = y;
      break;
    default:
      if (r < s.nY.Length()) s.nY[r] = y;
  }
}

// Applies f(source, receiver) to every slot of the role (receiver -1 for A and B).
template <class F>
void ForEachSlot(Asource& sources, int role, F f) {
  for (source& s : sources) {
    if (role == kA || role == kB) {
      f(s, -1);
      continue;
    }
    // The loop length comes from the index array itself, so r fits Slot; the y arrays may be
    // shorter, which SetSlotY checks.
    const arofintM& slots = role == kM ? s.mIndex : s.nIndex;
    for (int r = 0; r < slots.Length(); ++r) f(s, r);
  }
}

struct Ratio {
  double sum = 0.0;
  int count = 0;
  // `near` is the distance of the electrode under test and is the divisor; `other` is that of its
  // counterpart. A pair counts only when both distances are real ones.
  void Add(double near, double other) {
    if (near < kCounted && other < kCounted) {
      sum += other / near;
      ++count;
    }
  }
  // Without a counted pair there is no mean, and the electrode is not marked.
  bool Remote() const { return count > 0 && sum / count < kRemoteRatio; }
};

// Compares each current electrode with the other current electrode of the same source, over all
// its receivers. With A at 0, B at 1000, M at 10 and N at 20, B has 980 against 10 for A, a ratio
// near 0.01, so B is remote; for A the ratio is 98.
int MarkRemoteCurrentElectrodes(MainState& st) {
  const SurveyData& d = st.data;
  elecarray& el = st.data.Electrodes;
  std::vector<int> uses(el.Length(), 0);
  for (const source& s : d.Sources)
    for (std::int32_t i : {s.aIndex, s.bIndex})
      if (Valid(el, i)) ++uses[i];
  int marked = 0;
  for (int c = 0; c < el.Length(); ++c) {
    if (uses[c] < kMinCurrentUses) continue;
    Ratio ratio;
    for (int si = 0; si < d.Sources.Length(); ++si) {
      const source& s = d.Sources[si];
      if (s.aIndex != c && s.bIndex != c) continue;
      // The role selects whose y enters the distance. An electrode that is both A and B of a
      // source is taken as A.
      const int cRole = s.aIndex == c ? kA : kB;
      const std::int32_t o = cRole == kA ? s.bIndex : s.aIndex;
      const int oRole = cRole == kA ? kB : kA;
      for (int r = 0; r < ReceiverCount(s); ++r) {
        // The nearer of M and N decides. If one of them is at infinity its 1e30 loses, and the
        // other still gives a usable distance.
        const double dc = std::min(ElectrodePairDistance(d, c, s.mIndex[r], si, r, cRole, kM),
                                   ElectrodePairDistance(d, c, s.nIndex[r], si, r, cRole, kN));
        const double dOther = std::min(ElectrodePairDistance(d, o, s.mIndex[r], si, r, oRole, kM),
                                       ElectrodePairDistance(d, o, s.nIndex[r], si, r, oRole, kN));
        ratio.Add(dc, dOther);
      }
    }
    if (ratio.Remote()) {
      el[c].kind = RemoteElectrodeKind;
      ++marked;
    }
  }
  return marked;
}

// Mirror image of MarkRemoteCurrentElectrodes: M is compared with N of the same receiver, each by
// its distance to the nearer current electrode. Uses are counted per receiver slot, not per
// source.
int MarkRemotePotentialElectrodes(MainState& st) {
  const SurveyData& d = st.data;
  elecarray& el = st.data.Electrodes;
  std::vector<int> uses(el.Length(), 0);
  for (const source& s : d.Sources)
    for (int r = 0; r < ReceiverCount(s); ++r)
      for (std::int32_t i : {s.mIndex[r], s.nIndex[r]})
        if (Valid(el, i)) ++uses[i];
  int marked = 0;
  for (int p = 0; p < el.Length(); ++p) {
    if (uses[p] < kMinPotentialUses) continue;
    Ratio ratio;
    for (int si = 0; si < d.Sources.Length(); ++si) {
      const source& s = d.Sources[si];
      for (int r = 0; r < ReceiverCount(s); ++r) {
        if (s.mIndex[r] != p && s.nIndex[r] != p) continue;
        const int pRole = s.mIndex[r] == p ? kM : kN;
        const std::int32_t o = pRole == kM ? s.nIndex[r] : s.mIndex[r];
        const int oRole = pRole == kM ? kN : kM;
        const double dp = std::min(ElectrodePairDistance(d, s.aIndex, p, si, r, kA, pRole),
                                   ElectrodePairDistance(d, s.bIndex, p, si, r, kB, pRole));
        const double dOther = std::min(ElectrodePairDistance(d, s.aIndex, o, si, r, kA, oRole),
                                       ElectrodePairDistance(d, s.bIndex, o, si, r, kB, oRole));
        ratio.Add(dp, dOther);
      }
    }
    if (ratio.Remote()) {
      el[p].kind = RemoteElectrodeKind;
      ++marked;
    }
  }
  return marked;
}

void RebuildGeometry(MainState& st, DataEditHost& host) {
  RebuildGeometryOnly(st, host);
  host.RefreshModelView();
}

// One row of the "Remote electrodes" dialog.
struct RemoteItem {
  double x = 0.0, y = 0.0;
  // Index into the electrode list, valid until electrodes are removed, which editremote does last.
  std::int32_t electrode = -1;  // -1: the sources' electrode at infinity
  // Role of the first slot found; editremote changes slots of this role only.
  int role = kA;
  // The row then stands for all empty slots of the role, not for one electrode.
  bool atInfinity = false;
};

// The first slot that refers to the electrode, sources in order: A, B, then M or N of
// the receivers. An electrode nothing refers to is listed at 0, 0 as an A.
RemoteItem ItemOfRemote(const SurveyData& d, std::int32_t e) {
  RemoteItem item;
  item.electrode = e;
  for (const source& s : d.Sources) {
    if (s.aIndex == e || s.bIndex == e) {
      item.role = s.aIndex == e ? kA : kB;
      item.y = item.role == kA ? s.aY : s.bY;
      item.x = d.Electrodes[e].x;
      return item;
    }
    for (int r = 0; r < ReceiverCount(s); ++r)
      if (s.mIndex[r] == e || s.nIndex[r] == e) {
        item.role = s.mIndex[r] == e ? kM : kN;
        item.y = item.role == kM ? (r < s.mY.Length() ? s.mY[r] : NoValue)
                                 : (r < s.nY.Length() ? s.nY[r] : NoValue);
        item.x = d.Electrodes[e].x;
        return item;
      }
  }
  return item;
}

}  // namespace

double ElectrodePairDistance(const SurveyData& d, std::int32_t current, std::int32_t potential,
                             int si, int r, int currentRole, int potentialRole) {
  const elecarray& el = d.Electrodes;
  if (!Valid(el, current) || !Valid(el, potential)) return kFar;
  const source& s = d.Sources[si];
  // The y values come from the slots, so the roles passed must be those in which the two indices
  // were found; otherwise another electrode's y is used.
  const double yc = YOrZero(currentRole == kA ? s.aY : s.bY);
  const double yp = ReceiverY(potentialRole == kM ? s.mY : s.nY, r);
  const double dx = el[current].x - el[potential].x;
  const double dz = el[current].zModel - el[potential].zModel;
  const double dy = yc - yp;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void FindRemoteElectrodes(MainState& st, DataEditHost&) {
  // One electrode already marked is enough to end here, before the question is asked.
  for (const elecrec& e : st.data.Electrodes)
    if (IsRemote(e)) return;
  if (!platform::AskYesNo("No remote electrodes present, do you want software to find it?")) return;
  // The order of the two calls does not matter, because neither reads the kind that the other
  // sets.
  const int marked = MarkRemoteCurrentElectrodes(st) + MarkRemotePotentialElectrodes(st);
  platform::ShowMessage(std::to_string(marked) + " remote electrodes found");
}

// Rows are built, shown and compared with their former text; then existing electrodes are moved or
// detached, electrodes at infinity are given a position, and a last electrode left without use is
// dropped. `items` and the table rows are matched by index throughout.
void editremote(MainState& st, DataEditHost& host) {
  SurveyData& d = st.data;
  std::vector<RemoteItem> items;
  for (int e = 0; e < d.Electrodes.Length(); ++e)
    if (IsRemote(d.Electrodes[e])) items.push_back(ItemOfRemote(d, e));
  // One row per role covers all sources whose A, or B, is at infinity. Potential electrodes at
  // infinity get no row.
  for (int role : {kA, kB}) {
    bool any = false;
    for (const source& s : d.Sources)
      any = any || (role == kA ? s.aIndex : s.bIndex) == NoElectrode;
    if (any) items.push_back({NoValue, NoValue, -1, role, true});
  }
  if (items.empty()) return;

  RemoteElectrodeTable table;
  for (std::size_t i = 0; i < items.size(); ++i)
    table.Rows.push_back({std::to_string(i + 1), FormatValue(items[i].x, 1, true),
                          FormatValue(items[i].y, 1, true), kRoleLetters[items[i].role]});
  // Edits are detected against this copy of the shown text rather than against the stored numbers,
  // so digits lost in formatting do not count as an edit.
  const RemoteElectrodeTable shown = table;
  host.EditRemoteElectrodes(table);

  // Column 1 is x and column 2 is y. A row that is no longer in the table reads as NoValue.
  auto read = [&](std::size_t i, int column) {
    return i < table.Rows.size() ? StrToValue(table.Rows[i][column]) : NoValue;
  };
  auto unchanged = [&](std::size_t i) {
    return read(i, 1) == StrToValue(shown.Rows[i][1]) && read(i, 2) == StrToValue(shown.Rows[i][2]);
  };

  for (std::size_t i = 0; i < items.size(); ++i) {
    const RemoteItem& item = items[i];
    if (item.atInfinity || unchanged(i)) continue;
    st.raw.HasYCoordinates = true;
    const double x = read(i, 1), y = read(i, 2);
    // Both coordinates are needed. If either is absent, the slots of this role that hold the
    // electrode are sent to infinity instead.
    const bool placed = x != NoValue && y != NoValue;
    ForEachSlot(d.Sources, item.role, [&](source& s, int r) {
      std::int32_t& slot = Slot(s, item.role, r);
      if (slot != item.electrode) return;
      if (placed)
        SetSlotY(s, item.role, r, y);
      else
        slot = NoElectrode;
    });
    if (placed) {
      d.Electrodes[item.electrode].x = x;
      d.Electrodes[item.electrode].xRead = x;
    }
  }

  // Runs after the loop above, so slots of the role just sent to infinity are also filled here.
  // One new electrode serves all empty slots of the role.
  for (std::size_t i = 0; i < items.size(); ++i) {
    const RemoteItem& item = items[i];
    const double x = read(i, 1), y = read(i, 2);
    if (!item.atInfinity || unchanged(i) || x == NoValue || y == NoValue) continue;
    st.raw.HasYCoordinates = true;
    elecrec e;
    e.kind = RemoteElectrodeKind;
    e.x = e.xRead = x;
    // Appending leaves the existing indices valid; the new electrode's index is the new High.
    d.Electrodes.Append(e);
    const std::int32_t index = d.Electrodes.High();
    ForEachSlot(d.Sources, item.role, [&](source& s, int r) {
      std::int32_t& slot = Slot(s, item.role, r);
      if (slot != NoElectrode) return;
      slot = index;
      SetSlotY(s, item.role, r, y);
    });
    st.raw.RemoteElectrodes[item.role] = true;
  }

  // The last electrode goes when nothing refers to it any more.
  if (!d.Electrodes.IsEmpty()) {
    const std::int32_t last = d.Electrodes.High();
    bool used = false;
    for (const source& s : d.Sources) {
      used = used || s.aIndex == last || s.bIndex == last;
      for (int r = 0; r < ReceiverCount(s); ++r)
        used = used || s.mIndex[r] == last || s.nIndex[r] == last;
    }
    // Only the last entry can go without renumbering the slots, since no other index shifts.
    if (!used) d.Electrodes.SetLength(last);
  }
  RebuildGeometry(st, host);
}

void Remotetoinfinite1Click(MainState& st, DataEditHost& host) {
  SurveyData& d = st.data;
  // Valid comes first so that a slot already at -1 is not used as an index.
  auto remote = [&](std::int32_t i) { return Valid(d.Electrodes, i) && IsRemote(d.Electrodes[i]); };
  for (source& s : d.Sources) {
    if (remote(s.aIndex)) s.aIndex = NoElectrode;
    if (remote(s.bIndex)) s.bIndex = NoElectrode;
    for (int r = 0; r < ReceiverCount(s); ++r) {
      if (remote(s.mIndex[r])) s.mIndex[r] = NoElectrode;
      if (remote(s.nIndex[r])) s.nIndex[r] = NoElectrode;
    }
  }

  if (platform::AskYesNo("Would you like to correct data?")) {
    // A factor that is unknown or no number cannot scale a reading.
    auto usable = [](double k) { return std::isfinite(k) && k != 0 && k != UnsetReceiverSlot; };
    for (int si = 0; si < d.Sources.Length(); ++si)
      for (int r = 0; r < ReceiverCount(d.Sources[si]); ++r) {
        // Must be read before UpdateRecordGeometry, after which the slot holds the factor for the
        // new geometry.
        const double before = d.Sources[si].receivers[r].geomFactor;
        UpdateRecordGeometry(st, si, r);
        source& s = d.Sources[si];
        const double after = s.receivers[r].geomFactor;
        if (!usable(before) || !usable(after)) continue;
        const RecordValues v = RecordValueSlots(s, r, SlotLayoutMode(st));
        // Scaling by old over new factor keeps resistance times factor unchanged in size: 2 at
        // factor 100 becomes about 1.818 at factor 110, and both products are 200.
        if (!v.R || *v.R == NoValue) continue;
        *v.R *= std::abs(before / after);
        if (v.Rho) *v.Rho = NoValue;
      }
  }

  // Needed whichever answer was given, because the indices have changed by now.
  RebuildGeometry(st, host);
  host.MarkDataPanesForRebuild();
  host.DrawData(true);
  host.DrawData(false);
}

}  // namespace qv
