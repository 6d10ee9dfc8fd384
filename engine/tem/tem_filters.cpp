/*
 * Designs the linear filters of the TEM calculation by least squares. Test functions are sampled
 * at the abscissae, the pseudo-inverse of that matrix is taken and kept, and each design
 * multiplies the functions' known transforms by it. The inverse depends on the abscissae, k and
 * the threshold but not on the distance or time, so further distances or times reuse the one held
 * in TEMFilterCaches. The log-spaced entry points build the abscissae first; for the time filters
 * the first list built stays in force.
 */
#include "engine/tem/tem_filters.h"

#include <cmath>

#include "numeric/filter_design.h"

namespace qv::tem {

namespace {

constexpr long double kPi = 3.1415926535897932385L;

// NaN fails the comparison with zero, infinity the second test.
bool PositiveFinite(double v) {
  return v > 0.0 && std::isfinite(v);
}

bool ValidAbscissae(const arofdoubleM& x, int k) {
  if (x.IsEmpty() || k < 1 || k > x.Length()) return false;
  for (double v : x) {
    if (!PositiveFinite(v)) return false;
  }
  return true;
}

// The cached inverse of the given key, built by `build` when the cache holds another.
template <class Build>
const araroffloatM& CachedInverse(FilterInverseCache& cache, const arofdoubleM& x, int k,
                                  long double threshold, Build build) {
  // The reference handed back points into the cache, so its contents last only until the next
  // build for the same cache. The abscissae are cloned so that the key cannot change with the
  // caller's array.
  if (!cache.Holds(x, k, threshold)) {
    cache.abscissae = x.Clone();
    cache.k = k;
    cache.threshold = threshold;
    cache.inverse = PseudoInverseExtended(build(), threshold);
  }
  return cache.inverse;
}

}  // namespace

// An empty inverse never matches, so a cleared cache leads to a new build.
bool FilterInverseCache::Holds(const arofdoubleM& x, int columns, long double limit) const {
  return !inverse.IsEmpty() && k == columns && threshold == limit && SameValues(abscissae, x);
}

void TEMFilterCaches::EmptyInverses() {
  HankelInverseCache0.Clear();
  HankelInverseCache1.Clear();
  TimeInverseCacheSine.Clear();
  TimeInverseCacheCosine.Clear();
}

long double HankelKernel0(long double denominator, long double numerator) {
  const long double u = numerator / denominator;
  return u * std::exp(-u * u);
}

long double HankelKernel1(long double denominator, long double numerator) {
  const long double u = numerator / denominator;
  return u * u * std::exp(1.0L - u * u);
}

long double HankelTransform0(long double r, long double c) {
  const long double h = c * r / 2.0L;
  return c / 2.0L * std::exp(-h * h);
}

long double HankelTransform1(long double r, long double c) {
  const long double h = c * r / 2.0L;
  return r * (c / 2.0L) * (c / 2.0L) * std::exp(1.0L - h * h);
}

arofdoubleM LogSpaced(int n, double low, double high) {
  if (n < 2 || !PositiveFinite(low) || !PositiveFinite(high)) return {};
  arofdoubleM x(n);
  const long double ratio = static_cast<long double>(high) / low;
  for (int i = 0; i < n; ++i) {
    // Equal steps of the exponent: n = 3 from 1 to 100 gives 1, 10 and 100. The refusal of n < 2
    // above also keeps n - 1 from being zero here.
    x[i] = static_cast<double>(low * std::pow(ratio, static_cast<long double>(i) / (n - 1)));
  }
  return x;
}

bool DesignHankelFilter(TEMFilterCaches& caches, int kind, const arofdoubleM& x,
                        const arofdoubleM& r, ararofdoubleM& W, int k, bool timeDomain) {
  // Emptied first, so that a refusal cannot leave the weights of an earlier design with the
  // caller.
  W = {};
  if ((kind != 0 && kind != 1) || !ValidAbscissae(x, k)) return false;
  const int n = x.Length();
  const long double threshold = (kind == 0 && timeDomain) ? 1e-10L : 1e-12L;
  // Row i samples the test functions at the wavenumber x_i; column j is the function of
  // width x_j, so u = x_i / x_j, the orientation the closed-form transforms belong to.
  const araroffloatM& p = CachedInverse(
      kind == 0 ? caches.HankelInverseCache0 : caches.HankelInverseCache1, x, k, threshold, [&] {
        araroffloatM a(n);
        for (int i = 0; i < n; ++i) {
          a[i].SetLength(k);
          for (int j = 0; j < k; ++j) {
            a[i][j] = kind == 0 ? HankelKernel0(x[j], x[i]) : HankelKernel1(x[j], x[i]);
          }
        }
        return a;
      });
  W.SetLength(r.Length());
  aroffloatM b(k);
  for (int i = 0; i < r.Length(); ++i) {
    // The weights should satisfy Σ_j W[i][j] a[j][q] = b[q] for each test function q; the
    // least-squares answer is the row b times the k x n inverse.
    for (int q = 0; q < k; ++q) {
      b[q] = kind == 0 ? HankelTransform0(r[i], x[q]) : HankelTransform1(r[i], x[q]);
    }
    W[i].SetLength(n);
    for (int j = 0; j < n; ++j) {
      long double s = 0.0L;
      for (int q = 0; q < k; ++q) s += b[q] * p[q][j];
      W[i][j] = static_cast<double>(s);
    }
  }
  return true;
}

bool DesignHankelFilterLog(TEMFilterCaches& caches, int kind, int n, int k, ararofdoubleM& W,
                           arofdoubleM& abscissae, const arofdoubleM& distances, double xHigh,
                           double xLow, bool timeDomain) {
  abscissae = LogSpaced(n, xLow, xHigh);
  return DesignHankelFilter(caches, kind, abscissae, distances, W, k, timeDomain);
}

bool TimeFilterAt(TEMFilterCaches& caches, const arofdoubleM& omega, int k, bool sine,
                  arofdoubleM& w, double t) {
  w = {};
  if (!ValidAbscissae(omega, k) || !PositiveFinite(t)) return false;
  const int n = omega.Length();
  const araroffloatM& p = CachedInverse(
      sine ? caches.TimeInverseCacheSine : caches.TimeInverseCacheCosine, omega, k, 1e-12L, [&] {
        araroffloatM a(n);
        for (int i = 0; i < n; ++i) {
          a[i].SetLength(n);
          for (int j = 0; j < k; ++j) a[i][j] = GaussTestKernel(sine, omega[j], omega[i]);
        }
        return a;
      });
  aroffloatM b(k);
  for (int j = 0; j < k; ++j) b[j] = GaussTestTransform(sine, omega[j], t);
  // Scales the fitted transform by 2/π ≈ 0.6366, with a minus sign for the cosine.
  const long double s = (sine ? 1.0L : -1.0L) * 2.0L / kPi;
  w.SetLength(n);
  for (int i = 0; i < n; ++i) {
    long double sum = 0.0L;
    for (int j = 0; j < k; ++j) sum += b[j] * p[j][i];
    w[i] = static_cast<double>(s * sum);
  }
  return true;
}

bool TimeFilterAtLog(TEMFilterCaches& caches, int n, int k, arofdoubleM& abscissae, arofdoubleM& w,
                     bool sine, double t, double omegaHigh, double omegaLow) {
  // n and the two limits count only while no list is kept. Later calls get the kept frequencies
  // whatever they pass, and k is checked against the length of that list.
  if (caches.TimeFilterAbscissae.IsEmpty()) {
    const arofdoubleM x = LogSpaced(n, omegaLow, omegaHigh);
    if (x.IsEmpty()) {
      w = {};
      return false;
    }
    caches.TimeFilterAbscissae = x;
  }
  abscissae = caches.TimeFilterAbscissae.Clone();
  return TimeFilterAt(caches, caches.TimeFilterAbscissae, k, sine, w, t);
}

}  // namespace qv::tem
