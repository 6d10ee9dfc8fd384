/*
 * Turns a computed model step into a new model and into the numbers that judge it. The step is
 * added to the iteration's start model, that model is solved forward, and the transforms picked
 * from the fresh calculated potentials go into the objective. Residual and robust weights use the
 * same transforms, so PrepareDataScales has to run after a forward solution and before them.
 * CurrentWeights links the last two: BuildResidual applies it, UpdateRobustWeights lowers it in
 * place.
 */
#include "engines64/model_update.h"

#include <algorithm>
#include <cmath>

#include "engines64/engine_host.h"
#include "engines64/engine_objective.h"
#include "engines64/engine_parameters.h"
#include "engines64/forward64.h"
#include "engines64/vector_kernels.h"

namespace qv::engine64 {
namespace {

// Calls body(datum, record, receiver) in the flat data order.
template <class Body>
void ForEachDatum(const EngineState& st, const Body& body) {
  int d = 0;
  for (int si = 0; si < st.SourceList.Length(); ++si)
    for (int j = 0; j < ReceiverCount(st.SourceList[si]); ++j) body(d++, si, j);
}

// An index past the end reads as 0, which PrepareDataScales leaves out of the scale and never
// gives kind 0.
double Entry(const arofdoubleM& a, int i) {
  return i < a.Length() ? a[i] : 0.0;
}

// Transformed observed and calculated value of a datum.
void TransformedPair(const EngineState& st, int d, const Source& s, int j, double& c, double& e) {
  // c is the observed side and e the calculated one, so c - e below means observed minus
  // calculated.
  c = DataTransform(st, d, Entry(s.ObsPotential, j), Entry(s.ObsApparent, j));
  e = DataTransform(st, d, Entry(s.CalcPotential, j), Entry(s.CalcApparent, j));
}

// Two zeros mean no own limits; one non-zero bound makes both count.
bool HasOwnLimits(const EngineState& st, const IntPoint& c) {
  return c.x < st.CellBounds.Length() && c.y < st.CellBounds[c.x].Length() &&
         (st.CellBounds[c.x][c.y].re != 0.0 || st.CellBounds[c.x][c.y].im != 0.0);
}

}  // namespace

double ApplyModelUpdate(EngineState& st, SolveState& ss, double step, double /*lambda*/) {
  (void)ss;
  st.StopFlag = StopRequested(st);
  if (st.StopFlag) return 1.0;
  // Every trial restarts from the saved grid, so calls with different steps do not add up.
  CopyGridValues(st.IterationStartGrid, st.ParamGrid);
  const bool weighted = st.ModelStep.Length() == st.ParamWeights.Length();
  auto u = [&](int i) {
    if (i >= st.ModelStep.Length()) return 0.0;
    return double(st.ModelStep[i]) * (weighted ? double(st.ParamWeights[i]) : 1.0);
  };
  const bool ip = st.IPMode == 1;
  for (int i = 0; i < st.FilterParam.Length(); ++i) {
    const int p = st.FilterParam[i];
    if (p < 0 || p >= st.ParamCells.Length() || st.ParamCells[p].IsEmpty()) continue;
    const IntPoint c = st.ParamCells[p][0];
    const double v0 = st.ParamGrid[c.x][c.y];
    // The step acts in the transformed space: outside IP mode, v0 = 100, step = 0.5 and u = 0.2
    // give 100 exp(0.1) = 110.5. The logarithm needs v0 > 0 there.
    double v = ip ? InverseSignedLog(SignedLog(v0, st.IPScale) + step * u(i), st.IPScale)
                  : std::exp(std::log(v0) + step * u(i));
    double lo = st.ParamMin, hi = st.ParamMax;
    // Own limits can only narrow the global range: 5 to 5000 inside 1 to 1000 leaves 5 to 1000.
    if (HasOwnLimits(st, c)) {
      lo = std::max(st.CellBounds[c.x][c.y].re, lo);
      hi = std::min(st.CellBounds[c.x][c.y].im, hi);
    }
    v = std::min(std::max(v, lo), hi);
    for (const IntPoint& cell : st.ParamCells[p]) st.ParamGrid[cell.x][cell.y] = v;
    if (i == 0 && st.InvertWater && st.WaterLevels[0] != NoValue && st.IPMode == 0)
      st.WaterResistivity = v;
  }
  ForwardSolveParallel(st, false);
  PrepareDataScales(st);
  if (st.InversionStyle != 0 && st.SmoothnessOn) {
    GridToModelVector(st);
    if (st.ReferenceKind != 2) st.ReferenceVector = BuildReferenceModel(st);
    return CalcObjective(st, true);
  }
  return CalcObjective(st, false);
}

void PrepareDataScales(EngineState& st) {
  double m = 1e19;
  ForEachDatum(st, [&](int, int si, int j) {
    const double o = std::abs(Entry(st.SourceList[si].ObsPotential, j));
    if (o != 0.0) m = std::min(m, o);
  });
  double floor = 10.0 * m;
  if (st.AutoResistivityScale) floor = 0.0;
  // A smallest magnitude of 0.002 gives the scale 0.02; 1e-8 gives 1e-7, which is raised to 1e-6.
  const double s = floor > 1e-6 ? floor : 1e-6;
  int n = 0;
  for (const Source& r : st.SourceList) n += ReceiverCount(r);
  if (st.DataTransformKind.Length() != n) st.DataTransformKind = arofintM(n);
  if (st.DataScale.Length() != n) st.DataScale = arofdoubleM(n);
  ForEachDatum(st, [&](int d, int si, int j) {
    const Source& r = st.SourceList[si];
    const double U = Entry(r.CalcPotential, j), o = Entry(r.ObsPotential, j);
    int kind = 1;
    if (st.KeepSign) {
      // Kind 0 is the plain logarithm, so signed data need both values positive; without KeepSign
      // non-zero is enough.
      if (st.BFactor != -1 && U > 0.0 && o > 0.0) kind = 0;
    } else if (U != 0.0 && o != 0.0) {
      kind = 0;
    }
    st.DataTransformKind[d] = kind;
    if (kind == 1 || st.KeepSign) st.DataScale[d] = s;
  });
}

void BuildResidual(EngineState& st, SolveState& ss) {
  const int n = st.DataCount;
  ss.Residual = arofdoubleM(n);
  if (st.CurrentWeights.Length() != n) st.CurrentWeights = arofdoubleM(n);
  if (st.Response.Length() != n) st.Response = arofdoubleM(n);
  if (ss.ResidualSingle.Length() != n) ss.ResidualSingle = arofsingleM(n);
  ForEachDatum(st, [&](int d, int si, int j) {
    if (d >= n) return;
    double c, e;
    TransformedPair(st, d, st.SourceList[si], j, c, e);
    // A datum without weight adds nothing, also when its value is not finite.
    ss.Residual[d] = st.CurrentWeights[d] == 0.0 ? 0.0 : (c - e) * st.CurrentWeights[d];
    ss.ResidualSingle[d] = static_cast<float>(ss.Residual[d]);
    st.Response[d] = e * st.CurrentWeights[d];
  });
}

void UpdateRobustWeights(EngineState& st) {
  if (st.JacobianUpdated) return;
  const int n = st.CurrentWeights.Length();
  arofdoubleM a(n);
  double s1 = 0.0, s2 = 0.0;
  ForEachDatum(st, [&](int d, int si, int j) {
    if (d >= n) return;
    // Leaves a[d] at 0, so the second loop passes over the datum and its values never reach the
    // sums.
    if (st.CurrentWeights[d] == 0.0) return;
    double c, e;
    TransformedPair(st, d, st.SourceList[si], j, c, e);
    a[d] = std::abs((c - e) * st.CurrentWeights[d]);
    s1 += std::sqrt(st.CurrentWeights[d]) * a[d];
    s2 += std::pow(st.CurrentWeights[d], 0.25) * std::sqrt(a[d]);
  });
  if (s2 == 0.0) return;
  for (int i = 0; i < n; ++i) {
    if (a[i] == 0.0) continue;
    // With weights 1 and a = 1 and 4, s1 = 5 and s2 = 3: the first candidate 1.67 is rejected, the
    // second weight drops to 0.42.
    const double w = std::sqrt(st.CurrentWeights[i]) / a[i] * (s1 / s2);
    if (w < st.CurrentWeights[i]) st.CurrentWeights[i] = w;
  }
}

}  // namespace qv::engine64
