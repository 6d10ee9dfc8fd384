/*
 * Derives the display lists and ranges from the records and applies the menu choices that shape
 * them. A choice that changes geometry is stored in the settings first and then goes through
 * RebuildArrayViews, which recomputes the records before the lists that read them. The record
 * filter only affects what is drawn, so SetRecordFilter skips that and just redraws the panes. The
 * menu functions read the same settings and the kinds found by BuildRecordLists.
 */
#include "dataprep/array_views.h"

#include <cstdlib>

#include "dataio/point_sets.h"
#include "dataprep/prepare_host.h"
#include "dataprep/record_geometry.h"
#include "numeric/list_helpers.h"
#include "state/main_state.h"

namespace qv {

namespace {

// The absolute pair tolerance of the receiver positions.
constexpr double kPairTolerance = 0.00001;
// Levels are merged with this narrow tolerance, while RebuildArrayViews assigns records with the
// wider one below.
constexpr double kBuildTolerance = 0.01;
constexpr double kLookupTolerance = 0.05;
// An electrode closer than this to the surface counts as a surface electrode.
constexpr double kSurfaceDepth = 0.1;

bool AtSurface(const elecarray& electrodes, int e) {
  if (e == NoElectrode) return true;  // absent: does not count
  // A bad index counts as absent, which also keeps the access below in bounds.
  if (e < 0 || e >= electrodes.Length()) return true;
  return electrodes[e].depth < kSurfaceDepth;
}

void RedrawFilteredPanes(MainState& st, PrepareHost& host) {
  host.MarkDataPanesForRebuild();
  if (st.flags.HasData) host.DrawData(true);
  if (st.flags.HasModel) host.DrawData(false);
}

}  // namespace

void RebuildRecordIndex(const SurveyData& data, PositionLists& lists) {
  const Asource& sources = data.Sources;
  // Sized once, so DatumCount has to match the sum of ReceiverCount over the sources. With 2 and 3
  // receivers, the second source starts at n = 2.
  arofRecordRefM index(DatumCount(sources));
  int n = 0;
  for (int s = 0; s < sources.Length(); ++s)
    for (int r = 0; r < ReceiverCount(sources[s]); ++r) index[n++] = RecordRef{s, r};
  lists.RecordIndex = index;
}

void UpdateDataXRange(const SurveyData& data, PositionLists& lists) {
  // Reversed limits: the first valid x replaces both, and a minimum still at NoValue means none
  // was found.
  lists.PseudoMinX = NoValue;
  lists.PseudoMaxX = -NoValue;
  const elecarray& el = data.Electrodes;
  for (const source& s : data.Sources) {
    if (!AtSurface(el, s.aIndex) || !AtSurface(el, s.bIndex)) continue;
    for (int r = 0; r < s.receivers.Length() && r < s.mIndex.Length(); ++r) {
      if (!AtSurface(el, s.mIndex[r]) || !AtSurface(el, s.nIndex[r])) continue;
      const double x = s.receivers[r].pseudoX;
      if (x == NoValue) continue;
      if (x < lists.PseudoMinX) lists.PseudoMinX = x;
      if (x > lists.PseudoMaxX) lists.PseudoMaxX = x;
    }
  }
  if (lists.PseudoMinX != NoValue) return;
  for (const elecrec& e : el) {
    if (IsRemote(e)) continue;
    if (e.x < lists.PseudoMinX) lists.PseudoMinX = e.x;
    if (e.x > lists.PseudoMaxX) lists.PseudoMaxX = e.x;
  }
}

void BuildRecordLists(SurveyData& data, PositionLists& lists, double levelTolerance) {
  lists.SpacingLevels = arofdoubleM();
  lists.DipoleLengths = arofdoubleM();
  lists.ReceiverPairs = arofcomplexM();
  lists.ArrayKindsPresent.fill(false);
  for (const source& s : data.Sources)
    for (const grpar& g : s.receivers) {
      AddUniqueRelative(lists.SpacingLevels, kBuildTolerance, g.spacing);
      AddUniqueRelative(lists.DipoleLengths, kBuildTolerance, g.receiverDipole);
      // The sign is dropped, so a kind and its negative share one slot.
      const int kind = std::abs(g.arrayKind);
      if (kind < ArrayKindSlots) lists.ArrayKindsPresent[kind] = true;
      AddUniqueXZPoint(lists.ReceiverPairs, g.receiverPair, kPairTolerance);
    }
  // Sorting must precede the second pass, because the indices stored there refer to the final
  // order.
  SortPointsByX(lists.ReceiverPairs);
  SortDoubles(lists.SpacingLevels);
  for (source& s : data.Sources)
    for (grpar& g : s.receivers) {
      // The first match counts: with levels 1.00 and 1.03 and a tolerance of 0.05, a spacing of
      // 1.03 gets level 0.
      g.spacingLevel = FindRelativeIndex(lists.SpacingLevels, levelTolerance, g.spacing);
      g.receiverPairIndex = FindXZPointIndex(lists.ReceiverPairs, g.receiverPair, kPairTolerance);
    }
}

void RebuildArrayViews(MainState& st, PrepareHost& host) {
  // The lists below take spacing, pair and pseudo-x out of the records, so these must be current
  // first.
  for (int s = 0; s < st.data.Sources.Length(); ++s)
    for (int r = 0; r < ReceiverCount(st.data.Sources[s]); ++r) UpdateRecordGeometry(st, s, r);
  setsymmgrad(st.data.Sources);
  RebuildRecordIndex(st.data, st.lists);
  BuildRecordLists(st.data, st.lists, kLookupTolerance);
  UpdateDataXRange(st.data, st.lists);
  host.MarkDataPanesForRebuild();
  host.DrawData(true);
  host.DrawData(false);
}

void SetDataXMode(MainState& st, PrepareHost& host, std::int32_t mode) {
  if (st.prep.DataXMode == mode) return;
  st.prep.DataXMode = mode;
  RebuildArrayViews(st, host);
}

std::array<bool, 3> DataXMenuChecks(const PrepSettings& prep) {
  const std::int32_t mode = prep.DataXMode;
  return {mode == dataxmode::Auto, mode == dataxmode::MON, mode == dataxmode::ABOMN};
}

void SetThreeElectrodeDataX(MainState& st, PrepareHost& host, ThreeElectrodeDataX rule) {
  // Both flags come from one rule, so one is set and the other cleared.
  st.prep.AM21 = rule == ThreeElectrodeDataX::AM;
  st.prep.MN21 = rule == ThreeElectrodeDataX::MN;
  st.prep.SmartDataX = false;
  RebuildArrayViews(st, host);
}

void SetArrayReassign(MainState& st, PrepareHost& host, std::int32_t reassign) {
  st.prep.ArrayReassign = reassign;
  RebuildArrayViews(st, host);
}

void SetRecordFilter(MainState& st, PrepareHost& host, std::int32_t code) {
  st.prep.RecordFilterIndex = code;
  const bool redrawsWhenEmpty = code == arraykind::PolePoleR || code == arraykind::PoleDipoleR ||
                                code == arraykind::Symmetric;
  if (st.data.Sources.IsEmpty() && !redrawsWhenEmpty) return;
  RedrawFilteredPanes(st, host);
}

ArraysMenuState ArraysMenu(const MainState& st) {
  ArraysMenuState menu;
  menu.perpendicularVisible = st.raw.HasYCoordinates;
  menu.allChecked = st.prep.RecordFilterIndex < 0;
  const bool hasRecords = !st.data.Sources.IsEmpty();
  for (std::size_t i = 0; i < RecordFilterItems.size(); ++i) {
    const std::int32_t code = RecordFilterItems[i].code;
    // The item code is the index into the kinds present, so every code needs a slot there.
    menu.itemVisible[i] = hasRecords && st.lists.ArrayKindsPresent[code];
    menu.itemChecked[i] = st.prep.RecordFilterIndex == code;
  }
  return menu;
}

}  // namespace qv
