#pragma once

#include <cmath>
#include <complex>
#include <utility>
#include <vector>

// A plain dense solver for checking the band and sparse solvers in tests.
namespace qv::testing {

// Gaussian elimination with partial pivoting (T real or std::complex).
template <typename T>
std::vector<T> DenseSolve(std::vector<std::vector<T>> a, std::vector<T> b) {
  using std::abs;
  const int n = static_cast<int>(b.size());
  for (int k = 0; k < n; ++k) {
    int p = k;
    for (int i = k + 1; i < n; ++i)
      if (abs(a[i][k]) > abs(a[p][k])) p = i;
    std::swap(a[k], a[p]);
    std::swap(b[k], b[p]);
    for (int i = k + 1; i < n; ++i) {
      const T f = a[i][k] / a[k][k];
      for (int j = k; j < n; ++j) a[i][j] -= f * a[k][j];
      b[i] -= f * b[k];
    }
  }
  std::vector<T> x(n);
  for (int i = n - 1; i >= 0; --i) {
    T s = b[i];
    for (int j = i + 1; j < n; ++j) s -= a[i][j] * x[j];
    x[i] = s / a[i][i];
  }
  return x;
}

}  // namespace qv::testing
