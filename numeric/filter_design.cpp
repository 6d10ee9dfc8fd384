/*
 * Designs matrices that turn spectrum samples into transform values at given times.
 * DesignLogFilter spaces the abscissae and passes them to DesignTransformFilter, which samples the
 * Gaussian test functions there, inverts that matrix with PseudoInverseExtended and multiplies the
 * known transforms by the inverse. GaussTestKernel and GaussTestTransform must stay a matching
 * pair, or the fit aims at the wrong values.
 */
#include "numeric/filter_design.h"

#include <algorithm>
#include <cmath>

#include "numeric/linear_algebra.h"

namespace qv {

namespace {

constexpr long double kSqrtPi = 1.7724538509055160273L;
constexpr long double kPi = 3.1415926535897932385L;

}  // namespace

long double GaussTestKernel(bool sine, long double a, long double lambda) {
  const long double g = std::exp(-a * a * lambda * lambda);
  return sine ? g * lambda : g;
}

long double GaussTestTransform(bool sine, long double a, long double t) {
  const long double e = std::exp(-t * t / (4.0L * a * a));
  if (sine) return kSqrtPi * t / (4.0L * a * a * a) * e;
  return kSqrtPi / (2.0L * a) * e;
}

araroffloatM PseudoInverseExtended(const araroffloatM& a, long double threshold) {
  const int m = a.Length();
  const int n = m > 0 ? a[0].Length() : 0;
  araroffloatM u(m);
  // The decomposition replaces u by the left singular vectors, which the product below reads, so
  // it is given cloned rows.
  for (int i = 0; i < m; ++i) u[i] = a[i].Clone();
  araroffloatM x(n);
  for (int i = 0; i < n; ++i) x[i].SetLength(m);
  if (m == 0 || n == 0 || m < n) return x;
  SvdFactorsExtended f = SvdDecomposeExtended(u);
  long double largest = 0.0L;
  for (int v = 0; v < n; ++v) largest = std::max(largest, f.w[v]);
  aroffloatM inv(n);
  for (int v = 0; v < n; ++v) {
    // The test for > 0 matters when every singular value is zero: 0 >= threshold * 0 holds, and
    // the division would give infinity.
    inv[v] = (f.w[v] >= threshold * largest && f.w[v] > 0.0L) ? 1.0L / f.w[v] : 0.0L;
  }
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < m; ++j) {
      long double s = 0.0L;
      for (int v = 0; v < n; ++v) s += f.v[i][v] * inv[v] * u[j][v];
      x[i][j] = s;
    }
  }
  return x;
}

ararofdoubleM DesignTransformFilter(const arofdoubleM& lambda, const arofdoubleM& times, int k,
                                    bool sine) {
  const int n = lambda.Length();
  const int m = times.Length();
  if (n < 1 || n > MaxFilterDesignColumns || k < 1 || k > n) return {};
  araroffloatM a(n);
  for (int i = 0; i < n; ++i) {
    a[i].SetLength(n);
    for (int j = 0; j < k; ++j) a[i][j] = GaussTestKernel(sine, lambda[j], lambda[i]);
  }
  const araroffloatM p = PseudoInverseExtended(a, 1e-8L);
  // The scale is applied once to each finished sum, so the test functions carry neither the 2/π
  // nor the sign.
  const long double s = (sine ? 1.0L : -1.0L) * 2.0L / kPi;
  ararofdoubleM w(m);
  for (int i = 0; i < m; ++i) {
    aroffloatM b(k);
    for (int q = 0; q < k; ++q) b[q] = GaussTestTransform(sine, lambda[q], times[i]);
    w[i].SetLength(n);
    for (int j = 0; j < n; ++j) {
      long double sum = 0.0L;
      // Row i of the filter is the row of exact transforms at times[i] multiplied by the inverse.
      for (int q = 0; q < k; ++q) sum += b[q] * p[q][j];
      w[i][j] = static_cast<double>(s * sum);
    }
  }
  return w;
}

LogFilterDesign DesignLogFilter(int n, int k, const arofdoubleM& times, bool sine, double low,
                                double high) {
  if (n < 2 || n > MaxFilterDesignColumns || k < 1 || k > n) return {};
  // Written as !(x > 0) so that a NaN limit is refused as well.
  if (!(low > 0.0) || !(high > 0.0) || !std::isfinite(low) || !std::isfinite(high)) return {};
  LogFilterDesign d;
  d.abscissae.SetLength(n);
  const long double ratio = static_cast<long double>(high) / low;
  for (int i = 0; i < n; ++i) {
    // Limits 1 and 100 with n = 3 give 1, 10 and 100. The check for n >= 2 keeps the divisor n - 1
    // from being zero.
    d.abscissae[i] =
        static_cast<double>(low * std::pow(ratio, static_cast<long double>(i) / (n - 1)));
  }
  d.filter = DesignTransformFilter(d.abscissae, times, k, sine);
  return d;
}

}  // namespace qv
