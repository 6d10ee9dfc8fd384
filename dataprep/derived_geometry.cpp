/*
 * Derives position lists, the electrode spacing and the geometric coefficients from the electrodes
 * and records in MainState, and writes them back into its lists and receiver slots.
 * UpdateDerivedGeometry runs the whole chain: positions, elevations, record geometry, record
 * lists, coefficient levels and last the strike transform; later steps read what earlier ones
 * stored, so the order matters. Levels take two passes, since a level is an index into a list that
 * must first be complete and sorted. BuildElectrodePositionList is a separate entry that also sets
 * the electrode spacing.
 */
#include "dataprep/derived_geometry.h"
#include "dataprep/electrode_list.h"

#include <cmath>

#include "dataio/point_sets.h"
#include "dataprep/array_views.h"
#include "dataprep/prep_hooks.h"
#include "dataprep/prepare_host.h"
#include "dataprep/record_geometry.h"
#include "numeric/array_helpers.h"
#include "numeric/list_helpers.h"
#include "state/main_state.h"

namespace qv {

namespace {

constexpr double kBuildTolerance = 0.01;
// Used both to merge coefficients into levels and to look them up again; two different values
// could leave a magnitude without its level or give it a neighbour's.
constexpr double kCoefficientTolerance = 0.0000001;
// A distance that does not exist; its reciprocal is 0 in double precision.
constexpr double kNoDistance = 1e300;

// Remote electrodes are left out, so a far-off position neither stretches the list nor adds a huge
// gap to it.
arofdoubleM OrdinaryElectrodeXs(const elecarray& electrodes) {
  arofdoubleM xs;
  for (const elecrec& e : electrodes)
    if (!IsRemote(e)) AppendUniqueReal(xs, ElectrodeTolerance, e.x);
  SortDoubles(xs);
  return xs;
}

// Distinct depths of the ordinary electrodes, ascending.
arofdoubleM OrdinaryElectrodeDepths(const elecarray& electrodes) {
  arofdoubleM depths;
  for (const elecrec& e : electrodes)
    if (!IsRemote(e)) AppendUniqueReal(depths, ElectrodeTolerance, e.depth);
  SortDoubles(depths);
  return depths;
}

// The trimmed mean of the gaps between ascending values; NoValue without a gap.
double TypicalGap(const arofdoubleM& sorted) {
  if (sorted.Length() < 2) return NoValue;
  // A list of n values has n - 1 gaps: 0, 1, 2 and 5 give 1, 1 and 3.
  arofdoubleM gaps(sorted.Length() - 1);
  for (int i = 0; i + 1 < sorted.Length(); ++i) gaps[i] = sorted[i + 1] - sorted[i];
  return TrimmedMeanValid(gaps);
}

// Collects the electrodes used as A or B, without repeats and ascending. A source lacking one of
// them holds NoElectrode there, which must not enter the list as an index.
void BuildCurrentElectrodeIndexes(MainState& st) {
  arofintM indexes;
  for (const source& s : st.data.Sources)
    for (std::int32_t e : {s.aIndex, s.bIndex})
      if (e != NoElectrode) AddUniqueInt(indexes, e);
  SortInts(indexes);
  st.lists.CurrentElectrodeIndexes = indexes;
}

}  // namespace

bool BuildElectrodePositionList(MainState& st, bool includeExtraPositions) {
  PositionLists& lists = st.lists;
  arofdoubleM positions = OrdinaryElectrodeXs(st.data.Electrodes);
  if (includeExtraPositions) {
    for (double x : st.raw.ExtraElectrodePositions)
      AppendUniqueReal(positions, ElectrodeTolerance, x);
    // The extras were appended behind the sorted electrodes, and TypicalGap needs ascending
    // values, so the list is sorted again.
    SortDoubles(positions);
  }
  lists.MeshElectrodePositions = positions;
  if (positions.IsEmpty()) {
    lists.ElectrodeSpacing = 1.0;
    return false;
  }
  // Electrodes that all share one x (a single borehole) are spaced along the hole; the
  // mesh is sized by this spacing, so it is never left without a value.
  double spacing = TypicalGap(positions);
  if (spacing == NoValue) spacing = TypicalGap(OrdinaryElectrodeDepths(st.data.Electrodes));
  lists.ElectrodeSpacing = spacing == NoValue || !std::isfinite(spacing) ? 1.0 : spacing;
  lists.ElectrodeXPositions = positions.Clone();
  return true;
}

// A and M are taken as they stand, while a missing or remote B or N gets kNoDistance so that its
// terms vanish. For A, M, N, B at 0, 10, 20, 30 the bracket is 0.1 - 0.05 - 0.05 + 0.1 = 0.1 and
// the result 10; with norming and stored dipole lengths of 30 and 10 it is 3000.
double SimplifiedCoefficient(const SurveyData& data, const PrepSettings& prep, int si, int r) {
  const source& s = data.Sources[si];
  const grpar& g = s.receivers[r];
  const elecarray& el = data.Electrodes;
  auto exists = [&](int e) { return e >= 0 && e < el.Length(); };
  auto usable = [&](int e) { return exists(e) && !IsRemote(el[e]); };
  auto along = [&](int e) { return exists(e) ? el[e].xRead : NoValue; };
  const int a = s.aIndex, b = s.bIndex, m = s.mIndex[r], n = s.nIndex[r];

  double am = std::abs(along(a) - along(m));
  double an = usable(n) ? std::abs(along(a) - along(n)) : kNoDistance;
  double bm = usable(b) ? std::abs(along(b) - along(m)) : kNoDistance;
  double bn = usable(b) && usable(n) ? std::abs(along(b) - along(n)) : kNoDistance;
  if (am == an) {
    // The receiver dipole lies across the line: the crossline offsets count.
    auto lengthen = [](double& d, double dy) {
      // kNoDistance must stay as it is, because squaring 1e300 overflows to infinity.
      if (d < 1e200) d = std::sqrt(d * d + dy * dy);
    };
    lengthen(am, s.aY - s.mY[r]);
    lengthen(an, s.aY - s.nY[r]);
    lengthen(bm, s.bY - s.mY[r]);
    lengthen(bn, s.bY - s.nY[r]);
  }
  double sum = 1.0 / am - 1.0 / an - 1.0 / bm + 1.0 / bn;
  // A zero distance has already made the sum infinite or NaN, and a zero sum would do the same to
  // the result below, so both cases take the mark.
  if (am == 0 || an == 0 || bm == 0 || bn == 0 || sum == 0) sum = UnsetReceiverSlot;
  const double norming = prep.ABMNNorming ? 1.0 / (g.sourceDipole * g.receiverDipole) : 1.0;
  return std::abs(1.0 / (norming * sum));
}

void RebuildCoefficientLevelList(MainState& st) {
  Asource& sources = st.data.Sources;
  arofdoubleM levels;
  for (int si = 0; si < sources.Length(); ++si)
    for (int r = 0; r < ReceiverCount(sources[si]); ++r) {
      // The arrays of a record read from a file need not agree in length.
      const source& s = sources[si];
      if (r >= s.receivers.Length() || r >= s.nIndex.Length() || r >= s.mY.Length() ||
          r >= s.nY.Length())
        continue;
      const double magnitude = SimplifiedCoefficient(st.data, st.prep, si, r);
      sources[si].receivers[r].coefficientMagnitude = magnitude;
      AddUniqueValue(levels, kCoefficientTolerance, magnitude);
    }
  SortByMagnitude(levels);
  st.lists.CoefficientLevels = levels;
}

void UpdateCoefficientLevels(MainState& st) {
  RebuildCoefficientLevelList(st);
  const arofdoubleM& levels = st.lists.CoefficientLevels;
  // The lookup starts only once the list is complete and sorted; a value added later could shift
  // indexes already handed out.
  for (source& s : st.data.Sources)
    for (grpar& g : s.receivers)
      g.coefficientLevel = FindRelativeIndex(levels, kCoefficientTolerance, g.coefficientMagnitude);
}

void UpdateDerivedGeometry(MainState& st, PrepareHost& host, bool refreshMode) {
  PositionLists& lists = st.lists;
  lists.MeshElectrodePositions = OrdinaryElectrodeXs(st.data.Electrodes);
  lists.ElectrodeXPositions = lists.MeshElectrodePositions.Clone();

  ComputeElectrodeElevations(st, host,
                             refreshMode ? ElevationPass::Refresh : ElevationPass::DerivedGeometry);
  if (host.EngineWaterLevel() == NoValue) RegulariseSurfaceSpacing(st, host);

  BuildCurrentElectrodeIndexes(st);
  const auto& remote = st.raw.RemoteElectrodes;
  // With a column flagged as remote, the mesh positions are collected again from the electrodes as
  // the steps above left them; ElectrodeXPositions is not reassigned here.
  if (remote[0] || remote[1] || remote[2] || remote[3])
    lists.MeshElectrodePositions = OrdinaryElectrodeXs(st.data.Electrodes);

  // Has to precede UpdateCoefficientLevels, which reads the dipole lengths held in the receiver
  // slots when norming is on.
  for (int s = 0; s < st.data.Sources.Length(); ++s)
    for (int r = 0; r < ReceiverCount(st.data.Sources[s]); ++r) UpdateRecordGeometry(st, s, r);
  setsymmgrad(st.data.Sources);
  RebuildRecordIndex(st.data, st.lists);
  BuildRecordLists(st.data, st.lists, kBuildTolerance);
  UpdateCoefficientLevels(st);
  StrikeTransform(st, host);
}

}  // namespace qv
