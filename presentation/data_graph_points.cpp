/*
 * Turns the records of all sources into graph curves. CollectGraphCurves walks sources and
 * receivers, assigns each accepted record to a curve by the graphics type, then sorts the curves
 * and labels their last points. CollectResistanceCurves makes the same walk for resistance against
 * geometric factor, but keeps one curve per source in record order, without sorting or labels.
 * Both number records with a running flat index that also counts the skipped ones.
 */
#include "presentation/data_graph_points.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "dataio/error_weight.h"
#include "state/main_state.h"

namespace qv {

namespace {

// Value arrays may be shorter than the receiver list; a missing entry reads as no value instead of
// running past the end.
double At(const arofdoubleM& values, int r) {
  return r >= 0 && r < values.Length() ? values[r] : NoValue;
}

bool PassesFilter(const MainState& state, const grpar& g) {
  const int filter = state.prep.RecordFilterIndex;
  // A negative index means no filter; otherwise the sign of the array kind is ignored.
  return filter < 0 || std::abs(g.arrayKind) == filter;
}

int CurveOf(const MainState& state, int source, const grpar& g) {
  // These cases must stay in step with GraphCurveCount, which sizes the vector this number
  // indexes.
  switch (state.view.GraphicsType) {
    case 1:
      return g.coefficientLevel;
    case 2:
      return g.receiverPairIndex;
    default:
      return source;
  }
}

// The error gate of an observed value from its weight; the value itself without one.
void SetGate(GraphPoint& p, bool observed, const source& s, int r, const DataViewOptions& o) {
  p.upper = p.lower = p.y;
  const double w = At(s.weight, r);
  if (!observed || w == NoValue) return;
  ErrorBounds(o.ParamMode == 1, p.upper, p.lower, w, p.y);
}

void LabelLastPoints(std::vector<GraphCurve>& curves) {
  for (size_t c = 0; c < curves.size(); ++c)
    if (!curves[c].empty()) curves[c].back().label += std::to_string(c + 1);
}

}  // namespace

int GraphCurveCount(const MainState& state) {
  switch (state.view.GraphicsType) {
    case 1:
      return state.lists.CoefficientLevels.Length();
    case 2:
      return state.lists.ReceiverPairs.Length();
    default:
      return state.data.Sources.Length();
  }
}

std::vector<GraphCurve> CollectGraphCurves(const MainState& state, bool observed,
                                           const DataViewOptions& options) {
  std::vector<GraphCurve> curves(static_cast<size_t>(std::max(0, GraphCurveCount(state))));
  int flat = -1;
  const Asource& sources = state.data.Sources;
  for (int si = 0; si < sources.Length(); ++si) {
    const source& s = sources[si];
    for (int r = 0; r < ReceiverCount(s); ++r) {
      // Counted before any record is skipped, so the number identifies the record whatever the
      // filter: after a first source with 3 records, the second source starts at 3.
      ++flat;
      if (r >= s.receivers.Length()) continue;
      const grpar& g = s.receivers[r];
      if (!g.activeRes || !PassesFilter(state, g)) continue;
      const int curve = CurveOf(state, si, g);
      if (curve < 0 || curve >= static_cast<int>(curves.size())) continue;
      const double value = RecordGraphValue(s, r, observed, options);
      if (value == NoValue || !std::isfinite(value)) continue;
      GraphPoint p;
      p.x = state.view.GraphicsType == 2 ? g.secondX : g.pseudoX;
      p.y = value;
      p.flat = flat;
      p.kind = std::abs(g.arrayKind);
      p.dipole = g.receiverDipole;
      SetGate(p, observed, s, r, options);
      curves[static_cast<size_t>(curve)].push_back(std::move(p));
    }
  }
  // Sorting must precede labelling, since the label belongs to the point that ends up last.
  for (GraphCurve& curve : curves) SortGraphPoints(curve);
  LabelLastPoints(curves);
  return curves;
}

void SortGraphPoints(GraphCurve& curve) {
  const size_t n = curve.size();
  if (n < 2) return;
  // True when a has to come after b. Dipoles 5 and 10 swap since 9 > 5; 9.5 and 10 count as equal
  // (0.5 / 10 is below 0.1) and are ordered by x. The 0.1 floor prevents division by a zero
  // dipole.
  auto mustSwap = [](const GraphPoint& a, const GraphPoint& b) {
    if (a.kind != b.kind) return a.kind > b.kind;
    const double li = a.dipole, lj = b.dipole;
    if (0.9 * lj > li) return true;
    return std::abs(li - lj) / std::max(lj, 0.1) < 0.1 && a.x > b.x;
  };
  // Passes of neighbour swaps until one swaps nothing. The tolerances make the order
  // not quite transitive, so the passes are bounded: a few more than a consistent
  // order could ever need.
  const size_t mostPasses = 4 * n + 10;
  for (size_t pass = 0; pass < mostPasses; ++pass) {
    bool swapped = false;
    for (size_t i = 0; i + 1 < n; ++i) {
      if (mustSwap(curve[i], curve[i + 1])) {
        std::swap(curve[i], curve[i + 1]);
        swapped = true;
      }
    }
    if (!swapped) break;
  }
  for (size_t i = 0; i < n; ++i) {
    curve[i].breakAfter = false;
    if (i + 1 == n) break;
    const GraphPoint& a = curve[i];
    const GraphPoint& b = curve[i + 1];
    const double li = a.dipole, lj = b.dipole;
    // Dipoles 10 and 9.5 stay joined (0.5 against 1.0), 10 and 8.5 are separated. The small
    // constant keeps the limit above zero when both dipoles are zero.
    curve[i].breakAfter =
        a.kind != b.kind || std::abs(li - lj) > 0.1 * (std::max(std::abs(li), std::abs(lj)) + 1e-8);
  }
}

std::vector<GraphCurve> CollectResistanceCurves(const MainState& state, bool observed,
                                                const DataViewOptions& options) {
  const Asource& sources = state.data.Sources;
  std::vector<GraphCurve> curves(static_cast<size_t>(sources.Length()));
  const bool signedValues = state.raw.SignedResistance;
  int flat = -1;
  for (int si = 0; si < sources.Length(); ++si) {
    const source& s = sources[si];
    for (int r = 0; r < ReceiverCount(s); ++r) {
      ++flat;
      if (r >= s.receivers.Length()) continue;
      const grpar& g = s.receivers[r];
      if (!PassesFilter(state, g)) continue;
      // Applies to the calculated pane too, so that it shows no point whose record lacks an
      // observed value.
      if (options.HasData && At(s.resObs, r) == NoValue) continue;
      const double resistance = observed ? At(s.resObs, r) : At(s.dvCalc, r);
      if (resistance == NoValue || !std::isfinite(resistance) || !std::isfinite(g.geomFactor))
        continue;
      GraphPoint p;
      p.x = signedValues ? g.geomFactor : std::abs(g.geomFactor);
      p.y = signedValues ? resistance : std::abs(resistance);
      p.flat = flat;
      p.kind = std::abs(g.arrayKind);
      p.dipole = g.receiverDipole;
      // Called once y has its final sign, because the gate is built around p.y.
      SetGate(p, observed, s, r, options);
      curves[static_cast<size_t>(si)].push_back(std::move(p));
    }
  }
  return curves;
}

}  // namespace qv
