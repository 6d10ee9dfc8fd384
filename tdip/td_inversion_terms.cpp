/*
 * Computes numbers the inversion loop asks for and keeps no state between calls. The transform and
 * its derivative must be given the same n, a and f, since the slope belongs to exactly that curve.
 * The coefficient estimate and the solver both measure their progress against the value they began
 * with.
 */
#include "tdip/td_inversion_terms.h"

#include <cmath>

#include "numeric/array_helpers.h"

namespace qv {

namespace {
constexpr double kLn10 = 2.302585;

bool LinearTransform(double n, double a) {
  return n == -1.0 || a < 0.0;
}
}  // namespace

double DataTransform(double v, double n, double a, double f) {
  if (LinearTransform(n, a)) return v / std::fabs(n);
  const double sign = v >= 0.0 ? 1.0 : -1.0;
  // The + 1 maps zero to zero: with n, a and f all 1, v = 9 gives 1 and v = -9 gives -1.
  return sign * std::log10(std::fabs(v / n) / (a * f) + 1.0);
}

double DataTransformDerivative(double v, double n, double a, double f) {
  if (LinearTransform(n, a)) return 1.0 / std::fabs(n);
  return 1.0 / (n * (std::fabs(v / n) + a * f) * kLn10);
}

double TrendFactorFor(int iteration, int maxIterations) {
  if (maxIterations <= 1) return 1.0;
  const double ln5 = std::log(5.0);
  return std::exp(ln5 - ln5 * iteration / (maxIterations - 1));
}

double EstimateLogCoeffOf(const std::vector<std::vector<double>>& decays) {
  double vmin = 1e30, vmax = -1e30;
  for (const auto& d : decays)
    for (double v : d) {
      const double a = std::fabs(v);
      if (a > 1e-8) vmin = std::min(vmin, a);
      vmax = std::max(vmax, a);
    }
  double q = vmin / 5.0, s0 = 0.0;
  for (int pass = 0;; ++pass) {
    double s = 0.0;
    for (const auto& d : decays)
      for (size_t j = 0; j + 1 < d.size(); ++j)
        if ((d[j] >= 0.0) == (d[j + 1] >= 0.0))
          s += std::fabs(SignedLog10(d[j], q) - SignedLog10(d[j + 1], q));
    // Each pass is compared with the first one, not with the one before. Without usable values q
    // starts at 2e29, above vmax, so the first pass ends the loop.
    if (pass == 0)
      s0 = s;
    else if (s0 > 0.0 && s / s0 < 0.8)
      break;
    if (q > vmax) break;
    q *= 2.0;
  }
  return 5.0 * q;
}

arofdoubleM SolveNormalEquationsTD(const NormalProduct& product, int maxIterations,
                                   const arofdoubleM& b, int inversionIteration, int* products) {
  const int n = b.Length();
  arofdoubleM result(n, 0.0);
  int count = 0;
  if (products) *products = 0;
  if (n == 0) return result;
  TSSEVector r(n), rHat(n), p(n), v(n), t(n), x(n), best(n);
  for (TSSEVector* w : {&r, &rHat, &p, &v, &t, &x, &best}) w->Clear();
  for (int i = 0; i < n; ++i) r.SetValue(i, static_cast<float>(b[i]));
  rHat.Assign(r);
  const double beta0 = r.Dot(r);
  if (!(beta0 > 0.0)) return result;
  p.Assign(r);
  auto apply = [&](const TSSEVector& in, TSSEVector& out) {
    out.Clear();
    product(in, out);
    ++count;
  };
  double bestRatio = 1e30;
  for (int i = 0; i < maxIterations; ++i) {
    apply(p, v);
    const float rho = r.Dot(rHat);
    const float alpha = rho / v.Dot(rHat);
    // r is the half-step residual until omega is applied to it, so x must take its omega part
    // before r changes again.
    r.AddScaled(v, -alpha);  // s
    apply(r, t);
    const float omega = t.Dot(r) / t.Dot(t);
    x.AddScaled(p, alpha);
    x.AddScaled(r, omega);
    r.AddScaled(t, -omega);
    const float rhoNext = r.Dot(rHat);
    p.AddScaled(v, -omega);
    p.ScaleAdd(r, (alpha / omega) * (rhoNext / rho));
    const double ratio = r.Dot(r) / beta0;
    // best still holds the best earlier iterate, or zeros when the first step already fails.
    if (std::isnan(ratio)) break;
    if (ratio < bestRatio || i == 0) {
      bestRatio = ratio;
      best.Assign(x);
    }
    if (ratio < 1e-6 && i + 1 > 20 && inversionIteration < 6) break;
  }
  for (int i = 0; i < n; ++i) result[i] = best.GetValue(i);
  if (products) *products = count;
  return result;
}

}  // namespace qv
