#include "dataprep/topography_frame.h"
#include "dataprep/electrode_list.h"

#include <algorithm>
#include <cmath>

#include "dataio/topo_distance.h"
#include "dataprep/decimal_rounding.h"
#include "dataprep/prep_hooks.h"
#include "dataprep/prepare_host.h"
#include "numeric/list_helpers.h"
#include "platform/messages.h"
#include "state/main_state.h"

namespace qv {

namespace {

// The key question is asked at most twice per run.
constexpr int kAttemptLimit = 3;
constexpr int kMinimumGaps = 4;

// Distinct non-zero gaps between neighbouring values of `positions` from index `from`.
int DistinctGapCount(const arofdoubleM& positions, int from, arofdoubleM* gaps = nullptr) {
  arofdoubleM distinct;
  for (int i = from; i + 1 < positions.Length(); ++i) {
    const double gap = std::abs(positions[i] - positions[i + 1]);
    if (gap != 0) AppendUniqueReal(distinct, ElectrodeTolerance, gap);
  }
  if (gaps) *gaps = distinct;
  return distinct.Length();
}

arofdoubleM AlongSurface(const elecarray& electrodes) {
  arofdoubleM s(electrodes.Length());
  for (int i = 0; i < s.Length(); ++i) s[i] = electrodes[i].xRead;
  return s;
}

arofdoubleM Horizontal(const elecarray& electrodes) {
  arofdoubleM x(electrodes.Length());
  for (int i = 0; i < x.Length(); ++i) x[i] = electrodes[i].x;
  return x;
}

void AlongSurfaceFromHorizontal(elecarray& el) {
  for (elecrec& e : el) e.xRead = e.x;
}

// Positions that came horizontal get their distances along the ground, rounded to a
// hundredth of their typical gap when the ground is not flat.
void DeriveAlongSurface(elecarray& el, const arofcomplexM& topography, bool flat) {
  for (int i = 1; i < el.Length(); ++i)
    el[i].xRead = TopoDistance(topography, el[i].x, el[0].x) + el[0].xRead;
  arofdoubleM gaps;
  if (DistinctGapCount(AlongSurface(el), 1, &gaps) < kMinimumGaps) return;
  SortDoubles(gaps);
  const double step = RoundToPowerOfTen(gaps[(gaps.Length() - 1) / 3], -2) / 100;
  if (step == 0 || flat) return;
  for (int i = 0; i + 1 < el.Length(); ++i) el[i].xRead = step * std::nearbyint(el[i].xRead / step);
}

}  // namespace

void ConvertSlopeDistances(arofcomplexM& topography) {
  const int n = topography.Length();
  if (n == 0) return;
  arofdoubleM h(n);
  h[0] = topography[0].re;
  for (int i = 1; i < n; ++i) {
    const double dl2 = std::pow(topography[i - 1].re - topography[i].re, 2);
    double dz2 = std::pow(topography[i - 1].im - topography[i].im, 2);
    if (!(dl2 - dz2 > 0)) {
      platform::ShowMessage(SlopeErrorMessage, platform::MessageKind::Warning);
      topography[i].im = topography[i - 1].im;
      dz2 = 0;
    }
    h[i] = h[i - 1] + std::sqrt(std::max(dl2 - dz2, 0.0));
  }
  for (int i = 0; i < n; ++i) topography[i].re = h[i];
}

void ReconcileTopography(MainState& st, PrepareHost& host) {
  RawImport& raw = st.raw;
  elecarray& el = st.data.Electrodes;
  const TopoReference kept = raw.TopoReferencePoint;
  // The file's "^" mark: the topography is converted here once and for all.
  const bool markedSlope = raw.TopoSlopeDistances && !raw.TopoPoints.IsEmpty();
  bool slopeDistances = markedSlope;

  for (int attempt = 1;; ++attempt) {
    if (slopeDistances && !raw.TopoPoints.IsEmpty()) {
      ConvertSlopeDistances(raw.TopoPoints);
      const double first = raw.TopoPoints[0].re;
      raw.TopoReferencePoint = TopoReference{first, first};
    }
    const arofcomplexM& topo = raw.TopoPoints;
    if (topo.Length() < 2 || el.IsEmpty()) break;

    const TopoReference& reference = raw.TopoReferencePoint;
    if (reference.x != NoValue) {
      const arofdoubleM x =
          TopoDistancesToX(topo, reference.x, reference.distance, AlongSurface(el));
      for (int i = 0; i < el.Length(); ++i) el[i].x = x[i];
    }
    const bool flat =
        std::all_of(topo.begin(), topo.end(), [&](const complex& p) { return p.im == topo[0].im; });
    const bool unchanged =
        std::all_of(el.begin(), el.end(), [](const elecrec& e) { return e.x == e.xRead; });
    if (unchanged) DeriveAlongSurface(el, topo, flat);

    if (flat) break;
    const int horizontalGaps = DistinctGapCount(Horizontal(el), 0);
    const int surfaceGaps = DistinctGapCount(AlongSurface(el), 0);
    const elecrec& last = el[el.High()];
    if (attempt < kAttemptLimit && (horizontalGaps - 1) / 2 < surfaceGaps - 1 &&
        last.xRead < last.x) {
      // During script playback the question is skipped: the positions stay.
      if (host.ScriptRunMode() == 2 ||
          !platform::AskYesNo("Topography key may be incorrect! change it?", false))
        break;
      AlongSurfaceFromHorizontal(el);
      slopeDistances = true;  // the topography was measured along the slope after all
      continue;
    }
    if (2 * (horizontalGaps - 1) < surfaceGaps - 1) AlongSurfaceFromHorizontal(el);
    break;
  }

  if (markedSlope) {
    // The topography is horizontal now and the positions count along the ground from
    // its first point: later runs take it so and convert nothing again.
    raw.TopoSlopeDistances = false;
  } else {
    raw.TopoReferencePoint = kept;
  }
}

}  // namespace qv
