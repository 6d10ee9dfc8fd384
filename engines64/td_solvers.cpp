/*
 * Solves a linear system known only through a callback that applies its matrix, and separately
 * multiplies a set of rows by a vector. Both rest on Dot, which takes its length from the first
 * argument, so the second must be at least as long.
 */
#include "engines64/td_solvers.h"

#include <cmath>

#include "engine/worker_pool.h"
#include "engines64/single_vectors.h"

namespace qv::engine64::td {

namespace {

float Dot(const arofsingleM& a, const arofsingleM& b) {
  return DotSingles4(a.data(), b.data(), a.Length());
}

}  // namespace

BiCGStabResultTD SolveNormalEquationsTD(const NormalOperatorTD& normal, const arofsingleM& b,
                                        arofsingleM& x, int limit, bool preconditioned,
                                        const NormalOperatorTD& precondition) {
  const int n = b.Length();
  x = arofsingleM(n);
  BiCGStabResultTD result;
  const float nb = Dot(b, b);
  // The residual ratio below divides by nb, so a zero right side must leave here.
  if (nb == 0) return result;
  arofsingleM r = b.Clone(), rHat = b.Clone(), p = b.Clone();
  arofsingleM v(n), s(n), t(n), best(n), pHat, sHat;
  auto inverse = [&](const arofsingleM& in, arofsingleM& out) {
    if (precondition)
      precondition(in, out);
    else
      out = in;
  };
  // The flag only sets this minimum; the callback decides whether preconditioning happens. The
  // earliest converged stop is iteration 6 or 21.
  const int minimum = preconditioned ? 5 : 20;
  for (int it = 0; it < limit; ++it) {
    inverse(p, pHat);
    normal(pHat, v);
    const float rr = Dot(r, rHat);
    const float alpha = rr / Dot(v, rHat);
    for (int k = 0; k < n; ++k) s[k] = r[k] - alpha * v[k];
    inverse(s, sHat);
    normal(sHat, t);
    const float omega = Dot(t, s) / Dot(t, t);
    for (int k = 0; k < n; ++k) {
      // The steps use pHat and sHat, so x needs no back-transformation at the end.
      x[k] += alpha * pHat[k] + omega * sHat[k];
      r[k] = s[k] - omega * t[k];
    }
    const float beta = Dot(r, rHat) / rr * alpha / omega;
    for (int k = 0; k < n; ++k) p[k] = r[k] + beta * (p[k] - omega * v[k]);
    result.iterations = it + 1;
    const double q = static_cast<double>(Dot(r, r)) / nb;
    // Leaving before best is touched keeps a NaN iterate out of x.
    if (std::isnan(q)) break;
    // bestRatio starts at 0, so the first iterate has to be taken unconditionally.
    if (it == 0 || q < result.bestRatio) {
      result.bestRatio = q;
      for (int k = 0; k < n; ++k) best[k] = x[k];
    }
    if (q < 1e-5 && it + 1 > minimum) break;
  }
  x = best;
  return result;
}

void NormalProductTD(const DynArray<arofsingleM>& rows, const arofsingleM& r, arofsingleM& result,
                     WorkerPool* pool) {
  const int n = rows.Length();
  if (result.Length() != n) result = arofsingleM(n);
  auto one = [&](int k) { result[k] = Dot(rows[k], r); };
  // Each item writes only its own result[k], so the order of the items does not matter.
  if (pool && pool->ThreadCount() >= 2 && n > 3000)
    pool->Run(WorkerPool::UnitShape::Items, n, [&](int k, int, int) { one(k); });
  else
    for (int k = 0; k < n; ++k) one(k);
}

}  // namespace qv::engine64::td
