/*
 * Supplies the arithmetic behind the layered inversion: reading and exchanging the data set's
 * values, damping outliers, bounding parameters and building the smoothing matrix. Nothing is kept
 * between calls; SwapParameterData and RobustReweight change the records they are given. Receivers
 * are walked source by source, so the membership flags and the gathered vectors share one order. A
 * LayeredBoundedTransform must pass SetupBoundedTransform first, since the forward, inverse and
 * derivative functions rely on its stored slope and offset.
 */
#include "layered/layered_inversion_types.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qv {

namespace {

constexpr double kLn10 = 2.3026;

// The (observed, calculated) arrays of parameter p with `paramMode` active: the active
// parameter's values stand in the first slots, the other's in their twins.
struct Slots {
  const arofdoubleM* observed;
  const arofdoubleM* calculated;
};

// paramMode must match what the arrays hold now: after SwapParameterData the other mode has to be
// passed, or the two parameters are read crosswise.
Slots SlotsOf(const source& s, int p, int paramMode) {
  if (p == paramMode) return {&s.appObs, &s.appCalc};
  return {&s.appObsAlt, &s.appCalcAlt};
}

double At(const arofdoubleM& a, int i) {
  return i < a.Length() ? a[i] : NoValue;
}

template <typename T>
void SwapElement(DynArray<T>& a, DynArray<T>& b, int i) {
  if (i < a.Length() && i < b.Length()) std::swap(a[i], b[i]);
}

}  // namespace

double GetReceiverValue(const Asource& data, int s, int r, int p, int k, int paramMode) {
  if (s < 0 || s >= data.Length()) return NoValue;
  const source& src = data[s];
  if (r < 0 || r >= src.receivers.Length()) return NoValue;
  const Slots slots = SlotsOf(src, p, paramMode);
  const double observed = At(*slots.observed, r);
  const double weight = At(src.weight, r);
  // This test precedes the choice of value kind, so a receiver without weight drops out of the
  // observed, calculated and weight vectors alike.
  if (observed == NoValue || weight == NoValue || weight == 0.0) return NoValue;
  switch (k) {
    case CalculatedValue:
      return At(*slots.calculated, r);
    case ObservedValue:
      return observed;
    default:
      return weight;
  }
}

double ReceiverCalculated(const source& s, int r, int p, int paramMode) {
  return At(*SlotsOf(s, p, paramMode).calculated, r);
}

arofdoubleM CollectDataVector(const Asource& data, int p, int k, int paramMode,
                              const arofboolM& membership) {
  arofdoubleM v;
  int a = 0;
  for (int s = 0; s < data.Length(); ++s)
    for (int r = 0; r < data[s].receivers.Length(); ++r, ++a) {
      const double value = GetReceiverValue(data, s, r, p, k, paramMode);
      if (value == NoValue) continue;
      // The counter a also runs over skipped receivers, because membership has one flag per
      // receiver, not per kept value. Receivers past its end count as members, so an empty array
      // admits all.
      const bool member = k != WeightValue || a >= membership.Length() || membership[a];
      v.Append(member ? value : 0.0);
    }
  return v;
}

void SwapParameterData(Asource& data) {
  for (source& s : data)
    for (int r = 0; r < s.receivers.Length(); ++r) {
      SwapElement(s.resObs, s.resObsAlt, r);
      SwapElement(s.dvCalc, s.dvCalcAlt, r);
      SwapElement(s.appObs, s.appObsAlt, r);
      SwapElement(s.appCalc, s.appCalcAlt, r);
      if (r < s.weight.Length()) std::swap(s.weight[r], s.receivers[r].ipWeight);
    }
}

double Log10OffsetDerivative(double a, double v) {
  // The bracket times a equals a + |v|, so a must not be 0. With a = 1 and v = 9 the result is 1 /
  // (10 * 2.3026), about 0.0434.
  return 1.0 / ((std::fabs(v) / a + 1.0) * a * kLn10);
}

void RobustReweight(std::vector<LayerDatum>& data) {
  for (int kind = 0; kind <= 12; ++kind) {
    if (kind == 8 || kind == 9) continue;  // gravity and magnetic data keep their weights
    std::vector<LayerDatum*> entries;
    for (LayerDatum& d : data)
      if (d.DataKind == kind) entries.push_back(&d);
    if (entries.size() <= 4) continue;
    double s1 = 0.0, s2 = 0.0;
    for (const LayerDatum* d : entries) {
      const double r = std::fabs(d->ObservedT - d->CalculatedT), w = d->Weight;
      s1 += std::sqrt(w) * r;
      s2 += std::pow(w, 0.25) * std::sqrt(r);
    }
    // All weighted residuals of the kind are zero, and the ratio s1 / s2 below would divide by
    // zero.
    if (s2 == 0.0) continue;
    for (LayerDatum* d : entries) {
      const double r = std::fabs(d->ObservedT - d->CalculatedT);
      if (r == 0.0) continue;
      // Five entries of weight 1 with residuals 1, 1, 1, 1 and 9 give s1 = 13 and s2 = 7. The last
      // one's limit is 1/9 * 13/7, about 0.21, and its weight drops to that; the others' limit of
      // 1.86 leaves them at 1.
      const double c = std::sqrt(d->Weight) / r * s1 / s2;
      if (d->Weight > c) d->Weight = c;
    }
  }
}

// ---- Bounded transform

namespace {

// Maps Lo to -Beta and Hi to +Beta, which keeps artanh finite at both ends of the range.
double UnitPosition(const LayeredBoundedTransform& t, double y) {
  return (y - t.Lo) * 2.0 * t.Beta / (t.Hi - t.Lo) - t.Beta;
}

double PhysicalToLine(const LayeredBoundedTransform& t, double x) {
  return t.LogScale ? std::log(x) : x;
}

}  // namespace

bool SetupBoundedTransform(LayeredBoundedTransform& t, bool logScale, double lo, double hi) {
  if (!std::isfinite(lo) || !std::isfinite(hi) || !(hi > lo)) return false;
  if (logScale && !(lo > 0.0)) return false;
  t.LogScale = logScale ? 1 : 0;
  t.Lo = PhysicalToLine(t, lo);
  t.Hi = PhysicalToLine(t, hi);
  t.Beta = 0.9;
  const double d = t.Hi - t.Lo;
  // Slope and offset make the points at 1/5, 1/2 and 4/5 of the range map to themselves. For 0 to
  // 10 the slope is about 4.97 and the offset 5, so 2, 5 and 8 stay put while 10 goes to about
  // 12.3. Lo, Hi and Beta must be set before this line.
  t.Slope = 0.6 * d / (BoundedArtanh(t, t.Hi - d / 5) - BoundedArtanh(t, t.Lo + d / 5));
  t.Offset = (t.Lo + d / 2) - BoundedArtanh(t, t.Lo + d / 2) * t.Slope;
  return true;
}

double BoundedArtanh(const LayeredBoundedTransform& t, double y) {
  return std::atanh(UnitPosition(t, y));
}

double BoundedForward(const LayeredBoundedTransform& t, double x) {
  double u = UnitPosition(t, PhysicalToLine(t, x));
  // Written as a negation so that NaN, from the logarithm of a negative x, is caught as well.
  if (!(u > -1.0)) u = -0.9999;
  if (u >= 1.0) u = 0.9999;
  return std::atanh(u) * t.Slope + t.Offset;
}

double BoundedInverse(const LayeredBoundedTransform& t, double value) {
  // As tanh reaches towards 1 while Beta is 0.9, the result can pass Lo or Hi by up to 1/18 of the
  // range: for 0 to 10, up to about 10.56.
  const double y =
      (std::tanh((value - t.Offset) / t.Slope) * (t.Hi - t.Lo) + t.Beta * t.Lo + t.Beta * t.Hi) /
      (2.0 * t.Beta);
  return t.LogScale ? std::exp(y) : y;
}

double BoundedDerivative(const LayeredBoundedTransform& t, double x) {
  const double u = UnitPosition(t, PhysicalToLine(t, x));
  const double d = (t.Hi - t.Lo) * (1.0 - u * u) / (2.0 * t.Beta * t.Slope);
  // On a log scale y is ln x, so dx = x dy brings in the factor x.
  return t.LogScale ? d * x : d;
}

// ---- Roughness

ararofdoubleM BuildRoughness(const std::vector<par>& params) {
  const int n = static_cast<int>(params.size());
  ararofdoubleM d(n), r(n);
  for (int i = 0; i < n; ++i) {
    d[i] = arofdoubleM(n, 0.0);
    r[i] = arofdoubleM(n, 0.0);
  }
  for (int i = 0; i < n; ++i) {
    double s = 0.0;
    if (params[i].Neighbours.empty()) s = 1.0;
    for (const ParamNeighbour& nb : params[i].Neighbours) {
      if (nb.Index < 0 || nb.Index >= n) continue;
      s += nb.Weight;
      d[i][nb.Index] -= nb.Weight;
    }
    // Adding the old diagonal keeps the share of a neighbour entry that names the parameter
    // itself. Two parameters that are each other's neighbour with weight 1 give D rows (1.1, -1)
    // and (-1, 1.1), hence R rows (2.21, -2.2) and (-2.2, 2.21).
    d[i][i] = s + 0.1 + d[i][i];
  }
  // Neighbours are adjacent list entries, so the band of ±4 holds all of DᵀD.
  for (int i = 0; i < n; ++i)
    for (int j = i; j <= std::min(i + 4, n - 1); ++j) {
      double p = 0.0;
      // Neighbours up to two entries away fit this band; lists reaching further can lose products.
      for (int k = std::max(i - 4, 0); k <= std::min(i + 4, n - 1); ++k) p += d[k][i] * d[k][j];
      r[i][j] += p;
      if (j != i) r[j][i] += p;
    }
  return r;
}

}  // namespace qv
