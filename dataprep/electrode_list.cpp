/*
 * Collects the distinct electrode positions of the raw table into a sorted list and finds the
 * electrode that belongs to a given position. Building runs in a fixed order: positions are
 * gathered with their remote marks still in x, then marked electrodes and row values are shifted
 * to real x, and sorting comes last because the shift changes x. Both public searches share one
 * four-pass routine and differ only in which kind of electrode goes first.
 */
#include "dataprep/electrode_list.h"

#include <algorithm>
#include <cmath>

#include "numeric/list_helpers.h"

namespace qv {

namespace {

constexpr int kSlots = 4;

// The comparison is strict, so a difference equal to the tolerance is a miss, and a NaN on either
// side matches nothing.
bool Near(double a, double b, double tolerance) {
  return std::abs(a - b) < tolerance;
}

// One pass of FindElectrode: remote or ordinary electrodes, by x or by along-surface
// position.
int FindPass(const elecarray& electrodes, double x, double z, double tolerance, double y,
             bool remote, bool alongSurface) {
  for (int i = 0; i < electrodes.Length(); ++i) {
    const elecrec& e = electrodes[i];
    if (IsRemote(e) != remote) continue;
    const double ex = alongSurface ? e.xRead : e.x;
    if (!Near(ex, x, tolerance) || !Near(e.depth, z, tolerance)) continue;
    // Only remote electrodes are told apart by y: for y = 10 an electrode at 10.4 matches and one
    // at 10.5 does not.
    if (remote && !Near(e.y, y, 0.5)) continue;
    return i;
  }
  return -1;
}

int FindInPasses(const elecarray& electrodes, double x, double z, double tolerance, double y,
                 bool remoteFirst) {
  // The kind outranks the coordinate: a match of the first kind by along-surface position wins
  // over a match of the other kind by x.
  for (bool remote : {remoteFirst, !remoteFirst})
    for (bool alongSurface : {false, true}) {
      const int i = FindPass(electrodes, x, z, tolerance, y, remote, alongSurface);
      if (i >= 0) return i;
    }
  return -1;
}

// The last electrode (searching from the end) within the tolerance in x and depth.
int FindLastNear(const elecarray& electrodes, double x, double z) {
  for (int i = electrodes.High(); i >= 0; --i)
    if (Near(electrodes[i].x, x, ElectrodeTolerance) &&
        Near(electrodes[i].depth, z, ElectrodeTolerance))
      return i;
  return -1;
}

void OrderElectrodes(elecarray& electrodes) {
  std::stable_sort(electrodes.begin(), electrodes.end(),
                   [](const elecrec& a, const elecrec& b) { return TotalLess(a.x, b.x); });
  // Electrodes of one x by depth; the surface flag keeps a surface electrode apart from
  // a buried one of the same position.
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (int i = 0; i + 1 < electrodes.Length(); ++i) {
      elecrec& a = electrodes[i];
      elecrec& b = electrodes[i + 1];
      // Swapping only at exactly equal x keeps the order of the sort above, and the strict depth
      // test lets the loop end when depths are equal.
      if (a.x == b.x && a.depth > b.depth && a.onSurface == b.onSurface) {
        std::swap(a, b);
        swapped = true;
      }
    }
  }
}

}  // namespace

int FindElectrode(const elecarray& electrodes, double x, double z, double tolerance, double y) {
  return FindInPasses(electrodes, x, z, tolerance, y, true);
}

int FindSlotElectrode(const elecarray& electrodes, double x, double z, double tolerance, double y,
                      bool remoteSlot) {
  return FindInPasses(electrodes, x, z, tolerance, y, remoteSlot);
}

elecarray BuildElectrodeList(RawImport& raw, std::vector<RemoteSlotMask>& remoteSlots) {
  elecarray electrodes;
  for (const arofdoubleM& row : raw.RawDataTable)
    for (int slot = 0; slot < kSlots; ++slot) {
      const double x = row[slot];
      // NaN needs its own test: it would never match an electrode already listed, so each one
      // would be appended as new.
      if (x == NoValue || std::isnan(x)) continue;
      const double y = row[rawcol::FirstY + slot];
      const double z = row[rawcol::FirstZ + slot];
      // The marked x is compared here, so a remote electrode stays separate from an ordinary one
      // at the same real place. Of several rows with one position, the first supplies y.
      if (FindLastNear(electrodes, x, z) >= 0) continue;
      elecrec e;
      e.x = e.xRead = e.x0 = x;
      e.depth = e.depth0 = z;
      e.y = y;
      e.kind = 0;
      electrodes.Append(e);
    }

  // One mask per row, zero when nothing is remote, so the masks can be indexed by row in either
  // case.
  remoteSlots.assign(static_cast<std::size_t>(raw.RawDataTable.Length()), 0);
  const bool anyRemote = std::any_of(raw.RemoteElectrodes.begin(), raw.RemoteElectrodes.end(),
                                     [](bool b) { return b; });
  if (anyRemote) {
    for (elecrec& e : electrodes) ApplyRemoteMark(e);
    for (int r = 0; r < raw.RawDataTable.Length(); ++r) {
      arofdoubleM& row = raw.RawDataTable[r];
      for (int slot = 0; slot < kSlots; ++slot) {
        if (!IsRemoteMarked(row[slot])) continue;
        row[slot] += RemoteShift;
        // Once shifted, x no longer carries the mark, so the bit keeps that knowledge: slots 0 and
        // 2 remote give 1 + 4 = 5.
        remoteSlots[r] |= static_cast<RemoteSlotMask>(1u << slot);
      }
    }
  }
  OrderElectrodes(electrodes);
  return electrodes;
}

}  // namespace qv
