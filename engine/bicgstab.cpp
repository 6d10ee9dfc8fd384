/*
 * Solves a linear system known only through its product, with single-precision vectors and
 * double-precision scalars. Each step forms two products, one along the search direction p and one
 * on the half-step residual, and both correct x. The squared residual relative to b then decides
 * whether x is copied to xBest, from which the solution is read. The work vectors are cleared on
 * entry, so no iterate carries over between solves.
 */
#include "engine/bicgstab.h"

#include <cmath>

namespace qv {
namespace {

constexpr double kStartBest = 1e30;
// Being squared, 1e-7 means |r| has fallen to about 3.2e-4 of |b|.
constexpr double kTolerance = 1e-7;  // on the squared relative residual
constexpr int kLeastIterations = 10;

}  // namespace

int BiCGStabSolve(const SystemProduct& product, const TSSEVector& b, int maxIterations,
                  BiCGStabWork& w, arofdoubleM& solution) {
  const std::int32_t n = b.Length();
  solution = arofdoubleM(n);
  w.brokeDownAtOnce = false;
  if (n == 0) return 0;
  for (TSSEVector* v : {&w.r, &w.rHat, &w.x, &w.xBest, &w.v, &w.t, &w.p}) {
    if (v->Length() != n) v->SetSize(n);
    v->Clear();
  }
  w.r.Assign(b);
  w.rHat.Assign(b);
  double a = 0.0;
  for (std::int32_t i = 0; i < n; ++i) a += static_cast<double>(b.GetValue(i)) * b.GetValue(i);
  if (a == 0.0) return 0;

  w.p.Assign(w.r);
  double best = kStartBest;
  int products = 0;
  for (int i = 1; i <= maxIterations; ++i) {
    product(w.p, w.v);
    ++products;
    const double rho = w.r.Dot(w.rHat);
    const double alpha = rho / w.rHat.Dot(w.v);
    w.r.AddScaled(w.v, static_cast<float>(-alpha));  // now the intermediate residual s
    product(w.r, w.t);
    ++products;
    // t = A s vanishes only with s: the half step has solved the system, and a second
    // one (0 / 0) would turn the solved iterate into NaN.
    const double tt = w.t.Dot(w.t);
    const double omega = tt == 0.0 ? 0.0 : static_cast<double>(w.t.Dot(w.r)) / tt;
    w.x.AddScaled(w.p, static_cast<float>(alpha));
    // r still holds s here, so this has to come before r is updated with t.
    w.x.AddScaled(w.r, static_cast<float>(omega));
    w.r.AddScaled(w.t, static_cast<float>(-omega));
    // After a solved half step omega is 0 and beta becomes NaN, but c is still 0, so x is saved
    // first; the NaN spreads through p and ends the next step.
    const double beta = (w.r.Dot(w.rHat) / rho) * alpha / omega;
    w.p.AddScaled(w.v, static_cast<float>(-omega));
    w.p.ScaleAdd(w.r, static_cast<float>(beta));
    const double c = w.r.Dot(w.r) / a;
    if (std::isnan(c)) {
      w.brokeDownAtOnce = i == 1;
      break;
    }
    // The first iterate is stored even if c exceeds kStartBest, so xBest is not left at zero.
    if (c < best || i == 1) {
      w.xBest.Assign(w.x);
      best = c;
    }
    if (c < kTolerance && i > kLeastIterations) break;
  }
  for (std::int32_t i = 0; i < n; ++i) solution[i] = w.xBest.GetValue(i);
  return products;
}

double DotProduct(const arofdoubleM& a, const arofdoubleM& b) {
  long double sum = 0.0L;
  for (int i = 0; i < a.Length(); ++i) sum += static_cast<long double>(a[i]) * b[i];
  return static_cast<double>(sum);
}

}  // namespace qv
