#include "engine/model_term.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/res_forward_invers.h"

// The model regularisation term: value, robust weights, gradient and product.
namespace qv {
namespace {

// Weight entries not set by UpdateModelWeights start at this (negative: unset).
constexpr double kUnsetWeight = -1e-10;
// Step of the central difference of the robust weight.
constexpr double kWeightStep = 0.0001;
// The weight of a partner row whose cell no ray covers.
constexpr double kUncoveredFactor = 2.0;

double Entry(const arofdoubleM& a, int j, double missing) {
  return j >= 0 && j < a.Length() ? a[j] : missing;
}

// What the term covers for models of a given length.
struct TermLayout {
  int rows = 0;           // G: main rows (cell parameters)
  int partnerOffset = 0;  // the partner's first variable
  bool partner = false;   // the partner rows are evaluated
  int kinds = 1;          // passes: 1 (L1) or the direction count b
  bool l1 = false;
  double eps = 0.0;  // added to the diagonal of a pass: eps (L1) or eps / b
};

TermLayout Layout(const ResForwardInvers& calc, int length) {
  TermLayout t;
  t.rows = std::min(calc.FlatnessFilter.Length(), length);
  t.partnerOffset = calc.MainParameterCount;
  t.partner =
      calc.crossGradientJoint && t.partnerOffset >= t.rows && t.partnerOffset + t.rows <= length;
  t.l1 = calc.modelNorm == ModelNormL1;
  const int b = LinkDirectionCount(calc.modelNorm, calc.Settings().Diagonalflatnessfilter1);
  t.kinds = t.l1 ? 1 : b;
  t.eps = t.l1 ? calc.FocusingThreshold : calc.FocusingThreshold / b;
  return t;
}

// A link of the pass (kind 0: every link) whose neighbour is a main row.
bool InPass(const FilterLink& link, int kind, int rows) {
  return (kind == 0 || link.Kind == kind) && link.Col >= 0 && link.Col < rows;
}

// The sums of one row: Sw = sum a w and Sr = -sum a w dm[n + offset], w the robust
// weight of the main difference u[n] - u[i].
struct RowSums {
  double sw = 0.0;
  double sr = 0.0;
};

class RowEvaluator {
 public:
  RowEvaluator(const ResForwardInvers& calc, const TermLayout& t, const arofdoubleM& u,
               const arofdoubleM& m)
      : calc_(calc), t_(t), u_(u), m_(m), m0_(calc.referenceModel) {}

  double Dm(int j) const { return m_[j] - Entry(m0_, j, 0.0); }

  RowSums Sums(int i, int kind, int offset) const {
    RowSums s;
    for (const FilterLink& link : calc_.FlatnessFilter[i]) {
      if (!InPass(link, kind, t_.rows)) continue;
      const double w = link.Weight * calc_.RobustWeight(u_[link.Col] - u_[i]);
      s.sw += w;
      s.sr -= w * Dm(offset + link.Col);
    }
    return s;
  }

  // rho of main row i.
  double Main(int i, int kind) const {
    const RowSums s = Sums(i, kind, 0);
    if (!t_.l1 && s.sw == 0.0) return s.sr;
    return s.sr + (s.sw + t_.eps) * Dm(i);
  }

  // rho of partner row i (variable partnerOffset + i).
  double Partner(int i, int kind) const {
    const RowSums s = Sums(i, kind, t_.partnerOffset);
    const double dm = Dm(t_.partnerOffset + i);
    if (!t_.l1 && s.sw == 0.0) return s.sr;
    if (!Covered(calc_, i)) return kUncoveredFactor * (s.sr + s.sw * dm);
    return s.sr + (s.sw + t_.eps) * dm;
  }

  // |Sw dm[i] + Sr|, the raw robust weight of a row (doubled for an uncovered partner).
  double Raw(int i, int kind, bool partner) const {
    const int offset = partner ? t_.partnerOffset : 0;
    const RowSums s = Sums(i, kind, offset);
    const double raw = std::abs(s.sw * Dm(offset + i) + s.sr);
    return partner && !Covered(calc_, i) ? kUncoveredFactor * raw : raw;
  }

  static bool Covered(const ResForwardInvers& calc, int i) {
    return i >= calc.partnerRayCoverage.Length() || calc.partnerRayCoverage[i];
  }

 private:
  const ResForwardInvers& calc_;
  const TermLayout& t_;
  const arofdoubleM& u_;
  const arofdoubleM& m_;
  const arofdoubleM& m0_;
};

// Scale of variable j between the model term and the scaled system.
double VariableScale(const ResForwardInvers& calc, int j) {
  double s = Entry(calc.ParamScale, j, 1.0);
  if (calc.transforms.BoundedInversion) s *= Entry(calc.BoundScale, j, 1.0);
  return s;
}

// Robust model weights of direction kind k (0: L1) for variable j; 1 while unweighted.
double ModelWeight(const ResForwardInvers& calc, int k, int j) {
  if (calc.UnweightedModelTerm) return 1.0;
  return Entry(calc.ModelWeights[k], j, 1.0);
}

// UpdateModelWeights, step 3, over the entries [from, to) of one array: the entries that
// were set become 1/(|w| + e), normalised to the mean 1; the others 0.
void NormaliseWeights(arofdoubleM& w, int from, int to, double e) {
  double sum = 0.0;
  for (int j = from; j < to; ++j)
    if (w[j] >= 0.0) sum += w[j];
  if (sum == 0.0)
    for (int j = from; j < to; ++j) w[j] = 1.0;
  for (int j = from; j < to; ++j)
    if (w[j] >= 0.0) w[j] = 1.0 / (std::abs(w[j]) + e);
  double total = 0.0;
  int n = 0;
  for (int j = from; j < to; ++j)
    if (w[j] >= 0.0) {
      total += std::sqrt(w[j]);
      ++n;
    }
  for (int j = from; j < to; ++j) w[j] = w[j] > 0.0 ? std::sqrt(w[j]) / total * n : 0.0;
}

}  // namespace

double ResForwardInvers::RobustWeight(double x) const {
  double w = 1.0;
  if (inversionStyle == StyleFocused) {
    w = 2.0 * eps / (eps + x * x);
  } else if (inversionStyle == StyleOccam && x != 0.0) {
    w = std::atan(std::abs(x)) / std::abs(x);
  }
  return std::max(w, 0.001);
}

double ResForwardInvers::ModelRoughness(const arofdoubleM& u, const arofdoubleM& m,
                                        double& partnerSum, double& mainSum) const {
  partnerSum = 0.0;
  mainSum = 0.0;
  const TermLayout t = Layout(*this, std::min(u.Length(), m.Length()));
  const RowEvaluator rows(*this, t, u, m);
  for (int k = t.l1 ? 0 : 1; k <= (t.l1 ? 0 : t.kinds); ++k)
    for (int i = 0; i < t.rows; ++i) {
      auto add = [&](double& sum, double rho, int j) {
        const double v = rho * ModelWeight(*this, k, j);
        sum += t.l1 ? 0.5 * std::abs(v) : 0.5 * v * v;
      };
      add(mainSum, rows.Main(i, k), i);
      if (t.partner) add(partnerSum, rows.Partner(i, k), t.partnerOffset + i);
    }
  return mainSum + partnerSum;
}

void ResForwardInvers::UpdateModelWeights(const arofdoubleM& u, const arofdoubleM& m) {
  const int length = m.Length();
  for (arofdoubleM& w : ModelWeights) w = arofdoubleM(length, kUnsetWeight);
  const TermLayout t = Layout(*this, std::min(u.Length(), length));
  const RowEvaluator rows(*this, t, u, m);
  for (int k = t.l1 ? 0 : 1; k <= (t.l1 ? 0 : t.kinds); ++k) {
    arofdoubleM& w = ModelWeights[k];
    for (int i = 0; i < t.rows; ++i) {
      w[i] = rows.Raw(i, k, false);
      if (t.partner) w[t.partnerOffset + i] = rows.Raw(i, k, true);
    }
  }
  // Partner entries follow the main ones (at the partner's offset when it takes part).
  const int partnerFrom = t.partner ? t.partnerOffset : t.rows;
  const int partnerTo = std::min(partnerFrom + t.rows, length);
  for (arofdoubleM& w : ModelWeights) {
    NormaliseWeights(w, 0, t.rows, eps);
    if (partnerFrom < partnerTo) {
      if (t.partner) {
        NormaliseWeights(w, partnerFrom, partnerTo, eps);
      } else {
        // Nothing was set there: no partner weights.
        for (int j = partnerFrom; j < partnerTo; ++j) w[j] = 0.0;
      }
    }
  }
}

void ResForwardInvers::ModelTermGradient(const arofdoubleM& m, arofdoubleM& g) {
  g = arofdoubleM(m.Length());
  const TermLayout t = Layout(*this, m.Length());
  const RowEvaluator rows(*this, t, m, m);
  const bool occam = inversionStyle == StyleOccam;
  const bool robust = occam || inversionStyle == StyleFocused;

  // Derivative weights: d(w(dn - di) (di - dn)) / d(dn) = -(w + w' (dn - di)), with
  // d = m - m0 and w' the central difference of the robust weight. For "Focused" that
  // slope turns negative beyond |dn - di| = sqrt(e), and the system would lose its
  // positive model term at every sharp boundary the style is meant to build; it takes
  // w - w' (dn - di) instead, which stays between w and 3 w while m0 is uniform (the
  // median reference).
  for (int i = 0; i < t.rows; ++i)
    for (FilterLink& link : FlatnessFilter[i]) {
      link.WorkWeight = 1.0;
      if (!robust || link.Col < 0 || link.Col >= t.rows) continue;
      const double delta = m[link.Col] - m[i];
      const double slope = (RobustWeight(delta + kWeightStep) - RobustWeight(delta - kWeightStep)) /
                           (2.0 * kWeightStep);
      const double spread = rows.Dm(link.Col) - rows.Dm(i);
      link.WorkWeight = RobustWeight(delta) + (occam ? slope * spread : -slope * spread);
    }

  if (t.l1) {
    for (int i = 0; i < t.rows; ++i) {
      g[i] = rows.Main(i, 0) * ModelWeight(*this, 0, i);
      const int j = t.partnerOffset + i;
      if (t.partner) g[j] = rows.Partner(i, 0) * ModelWeight(*this, 0, j);
    }
    for (int j = 0; j < g.Length(); ++j) g[j] /= VariableScale(*this, j);
    return;
  }

  std::vector<double> r(t.rows), rp(t.partner ? t.rows : 0);
  for (int k = 1; k <= t.kinds; ++k) {
    for (int i = 0; i < t.rows; ++i) {
      r[i] = rows.Main(i, k) * ModelWeight(*this, k, i);
      if (t.partner) rp[i] = rows.Partner(i, k) * ModelWeight(*this, k, t.partnerOffset + i);
    }
    for (int i = 0; i < t.rows; ++i) {
      double sum = 0.0;
      for (const FilterLink& link : FlatnessFilter[i]) {
        if (!InPass(link, k, t.rows)) continue;
        const double q = occam ? link.WorkWeight : 1.0;
        g[link.Col] -= q * link.Weight * r[i];
        sum += q * link.Weight;
      }
      if (sum != 0.0) g[i] += (sum + t.eps) * r[i];
    }
    if (!t.partner) continue;
    for (int i = 0; i < t.rows; ++i) {
      const bool covered = RowEvaluator::Covered(*this, i);
      const double h = covered ? 1.0 : kUncoveredFactor;
      double sum = 0.0;
      for (const FilterLink& link : FlatnessFilter[i]) {
        if (!InPass(link, k, t.rows)) continue;
        const double q = occam ? RobustWeight(m[link.Col] - m[i]) : 1.0;
        g[t.partnerOffset + link.Col] -= q * h * link.Weight * rp[i];
        sum += q * link.Weight;
      }
      if (sum != 0.0)
        g[t.partnerOffset + i] += (covered ? sum + t.eps : kUncoveredFactor * sum) * rp[i];
    }
  }
}

void ResForwardInvers::ApplyModelTerm(const arofdoubleM& u, const TFVector& x, TFVector& y,
                                      double lambda) const {
  const int n = std::min(x.Length(), y.Length());
  const TermLayout t = Layout(*this, n);
  const bool partner = t.partner && u.Length() >= t.rows;
  const bool occam = inversionStyle == StyleOccam;
  const bool smoothness = inversionStyle == StyleSmoothness;
  std::vector<double> s(n);
  for (int j = 0; j < n; ++j) s[j] = x.GetValue(j) * VariableScale(*this, j);

  // Forward rows: r = (S + eps) s[i] - sum q a s[n] over the pass; q the derivative
  // weight (main rows, not for "Smoothness constrained") or the robust weight (partner).
  auto forward = [&](int i, int kind, bool isPartner) {
    const int offset = isPartner ? t.partnerOffset : 0;
    double sum = 0.0, r = 0.0;
    for (const FilterLink& link : FlatnessFilter[i]) {
      if (!InPass(link, kind, t.rows)) continue;
      const double q =
          isPartner ? RobustWeight(u[link.Col] - u[i]) : (smoothness ? 1.0 : link.WorkWeight);
      r -= q * link.Weight * s[offset + link.Col];
      sum += q * link.Weight;
    }
    if (isPartner && !RowEvaluator::Covered(*this, i))
      return kUncoveredFactor * (r + sum * s[offset + i]);
    if (sum != 0.0 || t.l1) r += (sum + t.eps) * s[offset + i];
    return r;
  };

  if (t.l1) {
    for (int i = 0; i < t.rows; ++i) {
      const double r = forward(i, 0, false) * ModelWeight(*this, 0, i);
      y.SetValue(i, static_cast<float>(y.GetValue(i) + lambda * r / VariableScale(*this, i)));
      if (!partner) continue;
      const int j = t.partnerOffset + i;
      const double rp = forward(i, 0, true) * ModelWeight(*this, 0, j);
      y.SetValue(j, static_cast<float>(y.GetValue(j) + lambda * rp / VariableScale(*this, j)));
    }
    return;
  }

  std::vector<double> total(n, 0.0), r(t.rows), rp(partner ? t.rows : 0);
  for (int k = 1; k <= t.kinds; ++k) {
    for (int i = 0; i < t.rows; ++i) {
      r[i] = forward(i, k, false) * ModelWeight(*this, k, i);
      if (partner) rp[i] = forward(i, k, true) * ModelWeight(*this, k, t.partnerOffset + i);
    }
    // Transposed rows, as in the gradient.
    for (int i = 0; i < t.rows; ++i) {
      double sum = 0.0;
      for (const FilterLink& link : FlatnessFilter[i]) {
        if (!InPass(link, k, t.rows)) continue;
        const double q = occam ? link.WorkWeight : 1.0;
        total[link.Col] -= q * link.Weight * r[i];
        sum += q * link.Weight;
      }
      if (sum != 0.0) total[i] += (sum + t.eps) * r[i];
    }
    if (!partner) continue;
    for (int i = 0; i < t.rows; ++i) {
      const bool covered = RowEvaluator::Covered(*this, i);
      const double h = covered ? 1.0 : kUncoveredFactor;
      double sum = 0.0;
      for (const FilterLink& link : FlatnessFilter[i]) {
        if (!InPass(link, k, t.rows)) continue;
        const double q = occam ? RobustWeight(u[link.Col] - u[i]) : 1.0;
        total[t.partnerOffset + link.Col] -= q * h * link.Weight * rp[i];
        sum += q * link.Weight;
      }
      if (sum != 0.0)
        total[t.partnerOffset + i] += (covered ? sum + t.eps : kUncoveredFactor * sum) * rp[i];
    }
  }
  for (int j = 0; j < n; ++j) y.SetValue(j, static_cast<float>(y.GetValue(j) + lambda * total[j]));
}

void ResForwardInvers::CalcModelGradient() {
  const int P = parameterCount;
  modelGradient = arofdoubleM(P);
  arofdoubleM g;
  ModelTermGradient(modelVector, g);
  for (int j = 0; j < std::min(P, g.Length()); ++j) modelGradient[j] = g[j];
  const bool shifts = (staticShiftMode != 0 && !staticShifts.IsEmpty()) ||
                      (settings_.MTJoint && settings_.MTStaticShifts);
  if (!shifts) return;
  for (int j = std::max(firstStaticShift, 0); j < std::min(P, modelVector.Length()); ++j)
    modelGradient[j] = 2.0 * (modelVector[j] - Entry(referenceModel, j, 0.0));
}

}  // namespace qv
