#include <algorithm>
#include <cmath>

#include "tdip/res_forward_invers_td.h"
#include "tdip/td_inversion_terms.h"

// The smoothness term of the full-waveform inversion over the flatness filter of the
// parameter groups: its value, robust weights, gradient and operator, and the objective
// that joins it to the data and coupling terms.
namespace qv {

namespace {

// The weight of the reference (damping) term in every stencil row.
constexpr double kReferenceWeight = 0.01;

double At(const arofdoubleM& v, int i) {
  return i >= 0 && i < v.Length() ? v[i] : 0.0;
}

}  // namespace

bool ResForwardInversTD::StencilKind(int kind) const {
  return InvertParam[kind] && !(kind == KindChargeability && TDSingleCharge);
}

// K of every stencil row (indexed by model-vector entry) for class cls (0: all entries,
// the one-stencil mode). mode 0: rho_e = RW at m; 1: the filter's robust weight rw for
// the kind TDMaskIndex, RW at m for the others; 2: rho_e = 1. Without reference the
// rows leave out the reference term.
void ResForwardInversTD::StencilPass(const arofdoubleM& m, const arofdoubleM& u, int cls, int mode,
                                     arofdoubleM& k, bool reference) const {
  k = arofdoubleM(ParamCount, 0.0);
  const int classes = engine_.DirectionClasses();
  const int d = ParamOffsets[TDMaskIndex];
  for (int kind = 0; kind < kColeColeKinds; ++kind) {
    if (!StencilKind(kind)) continue;
    const int q = ParamOffsets[kind];
    const double sk = ParamSmoothWeights[kind];
    for (int p = 0; p < CellsPerParam && p < FlatnessFilter.Length() && q + p < ParamCount; ++p) {
      double c = 0.0, sum = 0.0;
      for (const td::filtrec& e : FlatnessFilter[p]) {
        if (cls > 0 && e.Direction != cls) continue;
        const int nb = e.Neighbour;
        if (nb < 0 || nb >= CellsPerParam || q + nb >= ParamCount) continue;
        double rho = 1.0;
        if (mode == 0 || (mode == 1 && kind != TDMaskIndex))
          rho = engine_.Robust(At(m, d + nb) - At(m, d + p));
        else if (mode == 1)
          rho = e.RobustWeight;
        const double g = sk * e.Weight * rho;
        c += g;
        sum -= g * u[q + nb];
      }
      const double r = reference ? kReferenceWeight : 0.0;
      if (cls == 0)
        sum += (c + r) * u[q + p];
      else if (c != 0.0)
        sum += (c + r / classes) * u[q + p];
      k[q + p] = sum;
    }
  }
}

// result += the transposed stencil of class cls applied to t; robust: rho_e = rw, else 1.
void ResForwardInversTD::StencilTranspose(const arofdoubleM& m, const arofdoubleM& t, int cls,
                                          bool robust, arofdoubleM& result) const {
  const int classes = engine_.DirectionClasses();
  for (int kind = 0; kind < kColeColeKinds; ++kind) {
    if (!StencilKind(kind)) continue;
    const int q = ParamOffsets[kind];
    const double sk = ParamSmoothWeights[kind];
    for (int p = 0; p < CellsPerParam && p < FlatnessFilter.Length() && q + p < ParamCount; ++p) {
      double c = 0.0;
      for (const td::filtrec& e : FlatnessFilter[p]) {
        if (e.Direction != cls) continue;
        const int nb = e.Neighbour;
        if (nb < 0 || nb >= CellsPerParam || q + nb >= ParamCount) continue;
        const double g = sk * e.Weight * (robust ? e.RobustWeight : 1.0);
        c += g;
        result[q + nb] -= g * t[q + p];
      }
      if (c != 0.0) result[q + p] += (c + kReferenceWeight / classes) * t[q + p];
    }
  }
}

void ResForwardInversTD::SetFilterRobustWeights(const arofdoubleM& m) {
  const int d = ParamOffsets[TDMaskIndex];
  const bool robust = ModelNorm == 1 || ModelNorm == 4;
  for (int p = 0; p < FlatnessFilter.Length(); ++p) {
    for (td::filtrec& e : FlatnessFilter[p]) {
      if (!robust) {
        e.RobustWeight = 1.0;
        continue;
      }
      const int nb = e.Neighbour;
      const double delta = At(m, d + nb) - At(m, d + p);
      const double slope =
          (engine_.Robust(delta + 0.0001) - engine_.Robust(delta - 0.0001)) / 0.0002;
      e.RobustWeight =
          engine_.Robust(delta) + slope * ((At(m, d + p) - At(ReferenceModel, d + p)) -
                                           (At(m, d + nb) - At(ReferenceModel, d + nb)));
    }
  }
}

double ResForwardInversTD::RegularisationValue(const arofdoubleM& weightsModel,
                                               const arofdoubleM& m) const {
  if (!(ModelNorm == 1 || ModelNorm == 4) || m.Length() < ParamCount) return 0.0;
  arofdoubleM u(ParamCount);
  for (int i = 0; i < ParamCount; ++i) u[i] = m[i] - At(ReferenceModel, i);
  const int classes = engine_.DirectionClasses();
  arofdoubleM k;
  double value = 0.0;
  if (engine_.FlatnessMode != 0) {
    for (int c = 1; c <= classes; ++c) {
      StencilPass(weightsModel, u, c, 0, k);
      const bool weighted = !TDPlainModelWeights && c - 1 < TDDirectionWeights.Length();
      for (int i = 0; i < ParamCount; ++i)
        value += k[i] * k[i] * (weighted ? At(TDDirectionWeights[c - 1], i) : 1.0);
    }
  } else {
    StencilPass(weightsModel, u, 0, 0, k);
    for (int i = 0; i < ParamCount; ++i)
      value += std::fabs(k[i]) * (!TDPlainModelWeights ? At(TDModelWeights, i) : 1.0);
  }
  return value;
}

void ResForwardInversTD::RobustModelWeights(const arofdoubleM& m) {
  TDModelWeights = arofdoubleM(ParamCount, -1e-9);
  TDDirectionWeights = ararofdoubleM(8);
  for (arofdoubleM& w : TDDirectionWeights) w = arofdoubleM(ParamCount, -1e-9);
  const bool directional = engine_.FlatnessMode != 0;
  const int classes = engine_.DirectionClasses();
  // The roughness rows without the reference term.
  arofdoubleM k;
  auto roughness = [&](int cls) { StencilPass(m, m, cls, 0, k, false); };
  if (!directional) {
    roughness(0);
    for (int kind = 0; kind < kColeColeKinds; ++kind) {
      if (!StencilKind(kind)) continue;
      const int q = ParamOffsets[kind];
      for (int p = 0; p < CellsPerParam && q + p < ParamCount; ++p)
        TDModelWeights[q + p] = std::fabs(k[q + p]);
    }
    return;
  }
  for (int c = 1; c <= classes && c <= 8; ++c) {
    roughness(c);
    arofdoubleM& w = TDDirectionWeights[c - 1];
    for (int kind = 0; kind < kColeColeKinds; ++kind) {
      if (!StencilKind(kind)) continue;
      const int q = ParamOffsets[kind];
      for (int p = 0; p < CellsPerParam && q + p < ParamCount; ++p)
        w[q + p] = std::fabs(k[q + p]) + std::max(w[q + p], 0.0);
    }
  }
  for (int c = 0; c < 8; ++c) {
    arofdoubleM& w = TDDirectionWeights[c];
    for (int kind = 0; kind < kColeColeKinds; ++kind) {
      if (!InvertParam[kind]) continue;
      const int q = ParamOffsets[kind];
      if (kind == KindChargeability && TDSingleCharge) {
        if (q < ParamCount) w[q] = 1.0;
        continue;
      }
      const int n = std::min(CellsPerParam, ParamCount - q);
      double sum = 0.0;
      for (int i = 0; i < n; ++i)
        if (w[q + i] >= 0.0) sum += w[q + i];
      if (sum == 0.0)
        for (int i = 0; i < n; ++i) w[q + i] = 1.0;
      double s = 0.0;
      int f = 0;
      for (int i = 0; i < n; ++i) {
        if (w[q + i] < 0.0) continue;
        w[q + i] = 1.0 / (std::fabs(w[q + i]) + engine_.RobustScale);
        s += std::sqrt(w[q + i]);
        ++f;
      }
      for (int i = 0; i < n; ++i)
        w[q + i] = w[q + i] >= 0.0 && s > 0.0 ? std::sqrt(w[q + i]) / s * f : 0.0;
    }
  }
}

arofdoubleM ResForwardInversTD::RegularisationGradient(const arofdoubleM& m) {
  arofdoubleM result(ParamCount, 0.0);
  if (!(ModelNorm == 1 || ModelNorm == 4) || m.Length() < ParamCount) return result;
  SetFilterRobustWeights(m);
  arofdoubleM u(ParamCount);
  for (int i = 0; i < ParamCount; ++i) u[i] = m[i] - At(ReferenceModel, i);
  arofdoubleM t;
  if (engine_.FlatnessMode != 0) {
    for (int c = 1; c <= engine_.DirectionClasses(); ++c) {
      StencilPass(m, u, c, 0, t);
      if (!TDPlainModelWeights && c - 1 < TDDirectionWeights.Length())
        for (int i = 0; i < ParamCount; ++i) t[i] *= At(TDDirectionWeights[c - 1], i);
      StencilTranspose(m, t, c, ModelNorm == 1, result);
    }
    if (TDLimitBased)
      for (int i = 0; i < ParamCount; ++i) result[i] *= At(TDRowWeights, i);
  } else {
    StencilPass(m, u, 0, 0, result);
    if (!TDPlainModelWeights)
      for (int i = 0; i < ParamCount; ++i) result[i] *= At(TDModelWeights, i);
  }
  return result;
}

void ResForwardInversTD::ApplyRegularisation(const arofdoubleM& m, const TSSEVector& x,
                                             TSSEVector& y, double lambda) {
  const int n = std::min(ParamCount, x.Length());
  auto rowWeight = [&](int i) { return TDLimitBased ? At(TDRowWeights, i) : 1.0; };
  if (ModelNorm == 2 || ModelNorm == 3) {
    for (int i = 0; i < n; ++i)
      y.SetValue(i, static_cast<float>(y.GetValue(i) + lambda * x.GetValue(i) * rowWeight(i)));
    return;
  }
  arofdoubleM v(ParamCount, 0.0);
  for (int i = 0; i < n; ++i) v[i] = x.GetValue(i) * rowWeight(i);
  const int mode = ModelNorm != 0 ? 1 : 2;
  arofdoubleM result(ParamCount, 0.0), t;
  if (engine_.FlatnessMode != 0) {
    for (int c = 1; c <= engine_.DirectionClasses(); ++c) {
      StencilPass(m, v, c, mode, t);
      if (!TDPlainModelWeights && c - 1 < TDDirectionWeights.Length())
        for (int i = 0; i < ParamCount; ++i) t[i] *= At(TDDirectionWeights[c - 1], i);
      StencilTranspose(m, t, c, ModelNorm == 1, result);
    }
  } else {
    StencilPass(m, v, 0, mode, result);
    if (!TDPlainModelWeights)
      for (int i = 0; i < ParamCount; ++i) result[i] *= At(TDModelWeights, i);
  }
  for (int i = 0; i < n; ++i)
    y.SetValue(i, static_cast<float>(y.GetValue(i) + lambda * result[i] * rowWeight(i)));
}

CouplingLayout ResForwardInversTD::CurrentCouplingLayout() const {
  CouplingLayout l;
  l.Groups = CellsPerParam;
  for (int k = 0; k < kColeColeKinds; ++k)
    if (InvertParam[k]) ++l.ActiveBlocks;
  l.SingleCharge = TDSingleCharge && InvertParam[KindChargeability];
  l.ChargeValues = TDChargeValues;
  const int columns = ResGrid.Length(), rows = columns > 0 ? ResGrid[0].Length() : 0;
  ararofintM grid(columns);
  for (int c = 0; c < columns; ++c) grid[c] = arofintM(rows, -1);
  for (int i = 0; i < CellsPerParam && i < ParamGroup.Length(); ++i) {
    const int g = ParamGroup[i];
    if (g < 0 || g >= ParamCells.Length()) continue;
    for (const IntPoint c : ParamCells[g])
      if (c.x >= 0 && c.x < columns && c.y >= 0 && c.y < rows) grid[c.x][c.y] = i;
  }
  l.Neighbours = BuildGroupNeighbours(grid, CellsPerParam);
  return l;
}

arofdoubleM ResForwardInversTD::CouplingValues(const arofdoubleM& model) const {
  const CouplingLayout l = CurrentCouplingLayout();
  return engine_.CorrelationCriterion ? CorrelationValues(l, model) : CrossGradientValues(l, model);
}

double ResForwardInversTD::Objective(bool regularise) {
  const double d = DataObjective();
  if (PlotProcess) Host().AddProgressPoint(0, TDIteration, d);
  double result = d;
  if (regularise) {
    const double r =
        ParamCount > 0 ? RegularisationValue(TDRefModelSaved, ModelVector) / ParamCount : 0.0;
    if (PlotProcess) Host().AddProgressPoint(1, TDIteration, r);
    // Weighted as in the time-domain engine: by the square of the smoothing factor, over
    // the cells of one parameter too. Weighted by the factor alone the term was two to
    // four times the data term, and a smoothing search chose the model nearest the
    // reference rather than the one that fits.
    RegTerm = CellsPerParam > 0 ? DampingFactor * DampingFactor * r / CellsPerParam : 0.0;
    result += RegTerm;
  }
  if (CouplingActive) {
    const arofdoubleM q = CouplingValues(ModelVector);
    double sum = 0.0;
    for (double v : q) sum += v * v;
    const double k = std::max(1, q.Length());
    if (PlotProcess) Host().AddProgressPoint(4, TDIteration, sum / k);
    result += sum * PushingFactor / k;
  }
  TotalTerm = DataTerm + RegTerm;
  return result;
}

}  // namespace qv
