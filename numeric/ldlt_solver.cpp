/*
 * Factors the lower triangle in place, one column at a time, then turns a copy of g into the
 * solution by forward substitution, pivot division and back substitution.
 */
#include "numeric/ldlt_solver.h"

#include <cmath>
#include <cstddef>

namespace qv {

std::vector<double> SolveLDLT(std::vector<double>& N, const std::vector<double>& g) {
  const size_t n = g.size();
  if (N.size() < n * n) return std::vector<double>(n, 0.0);
  auto a = [&](size_t i, size_t j) -> double& { return N[i * n + j]; };
  std::vector<double> d(n, 0.0);
  // L below the diagonal of N, D on it.
  for (size_t j = 0; j < n; ++j) {
    double djj = a(j, j);
    for (size_t k = 0; k < j; ++k) djj -= a(j, k) * a(j, k) * d[k];
    d[j] = djj;
    a(j, j) = djj;
    for (size_t i = j + 1; i < n; ++i) {
      double lij = a(i, j);
      for (size_t k = 0; k < j; ++k) lij -= a(i, k) * a(j, k) * d[k];
      // For rows (4, 2) and (2, 3) this stores 2 / 4 = 0.5, and the next pivot becomes 3 - 0.5 *
      // 0.5 * 4 = 2.
      a(i, j) = djj != 0.0 ? lij / djj : 0.0;
    }
  }
  std::vector<double> x(g);
  for (size_t i = 0; i < n; ++i)
    for (size_t k = 0; k < i; ++k) x[i] -= a(i, k) * x[k];
  for (size_t i = 0; i < n; ++i) x[i] = d[i] != 0.0 && std::isfinite(d[i]) ? x[i] / d[i] : 0.0;
  for (size_t i = n; i-- > 0;)
    for (size_t k = i + 1; k < n; ++k) x[i] -= a(k, i) * x[k];
  return x;
}

}  // namespace qv
