/*
 * Turns the Hankel integral into weighted sums over fixed wavenumbers, for apparent resistivities
 * and for their derivatives. One shared state, guarded by its mutex, holds the wavenumbers, the
 * pseudo-inverse of the test-function matrix and a weight vector per distinct distance. Records
 * refer to distances by index, so PrepareVesFilters has to run before weights are looked up;
 * VesForward and VesJacobian call it first and then lock again for their sums. Both multiply by
 * GeomFactor without computing it, so VesGeomFactor must have filled it earlier: its default of 0
 * makes the results 0.
 */
#include "methods/ves1d.h"

#include <libalglib/linalg.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "numeric/linear_algebra.h"

namespace qv {
namespace {

constexpr long double kTwoPi = 6.283185307179586477L;

// Filter state of the run: built on first use, distances only ever appended.
struct VesFilterState {
  // Not recursive: code that holds it must not call PrepareVesFilters, VesWavenumbers or
  // VesDistanceCount, which lock it themselves.
  std::mutex mutex;
  aroffloatM wavenumbers;
  araroffloatM inverse;
  std::vector<double> distances;
  // Parallel to distances: weights[d][i] belongs to distances[d] and wavenumbers[i]. Records keep
  // d, so entries must not be moved or removed.
  std::vector<std::vector<long double>> weights;
};

VesFilterState& State() {
  static VesFilterState state;
  return state;
}

aroffloatM MakeWavenumbers() {
  aroffloatM w(VesWavenumberCount);
  // i = 0 gives 1e-8 and i = 89 gives 1e-8 * 1e11 = 1e3; neighbours differ by a factor of about
  // 1.33.
  for (int i = 0; i < VesWavenumberCount; ++i)
    w[i] = 1e-8L * std::pow(1e11L, static_cast<long double>(i) / (VesWavenumberCount - 1));
  return w;
}

// Test function j at wavenumber lambda, and its Hankel transform at distance r.
long double TestFunction(long double lambda, long double lambdaJ) {
  const long double x = lambda / lambdaJ;
  return x * std::exp(-x * x);
}
long double TestTransform(long double r, long double lambdaJ) {
  const long double x = r * lambdaJ / 2;
  return lambdaJ / 2 * std::exp(-x * x);
}

// The caller holds the mutex. Rows of the matrix are wavenumbers and columns test functions, so
// weights w that integrate the test functions satisfy w A = b, which FilterAt solves as b times
// the pseudo-inverse.
void EnsureFilter(VesFilterState& s) {
  if (s.wavenumbers.IsEmpty()) s.wavenumbers = MakeWavenumbers();
  if (!s.inverse.IsEmpty()) return;
  araroffloatM a = MakeMatrix<aroffloatM>(VesWavenumberCount, VesWavenumberCount);
  for (int i = 0; i < VesWavenumberCount; ++i)
    for (int j = 0; j < VesWavenumberCount; ++j)
      a[i][j] = TestFunction(s.wavenumbers[i], s.wavenumbers[j]);
  s.inverse = PseudoInverseAlglib(a);
}

std::vector<long double> FilterAt(const VesFilterState& s, double r) {
  std::vector<long double> b(VesWavenumberCount), w(VesWavenumberCount, 0.0L);
  for (int j = 0; j < VesWavenumberCount; ++j) b[j] = TestTransform(r, s.wavenumbers[j]);
  // Without an inverse the weights are zeros, still of full length, so the sums that index them
  // stay in range.
  if (s.inverse.Length() != VesWavenumberCount) return w;
  for (int i = 0; i < VesWavenumberCount; ++i) {
    long double sum = 0.0L;
    for (int j = 0; j < VesWavenumberCount; ++j) sum += b[j] * s.inverse[j][i];
    w[i] = sum;
  }
  return w;
}

void IndexDistance(VesFilterState& s, double r, std::int32_t& index) {
  // Written as a negation so that NaN, too, counts as absent.
  if (!(r < VesAbsentDistance)) {
    index = -1;
    return;
  }
  const int count = static_cast<int>(s.distances.size());
  // Shortcut for a record indexed earlier. The stored value is compared as well, so a distance
  // edited since then goes on to the search.
  if (index >= 0 && index < count && s.distances[index] == r) return;
  const auto found = std::find(s.distances.begin(), s.distances.end(), r);
  if (found != s.distances.end()) {
    index = static_cast<std::int32_t>(found - s.distances.begin());
    return;
  }
  s.distances.push_back(r);
  s.weights.push_back(FilterAt(s, r));
  index = count;
}

double Tanh(double x) {
  // Beyond 40 the exponential is below double precision and the quotient is 1 anyway; on the
  // negative side the cut keeps exp from overflowing into inf / inf.
  if (x > 40.0) return 1.0;
  if (x < -40.0) return -1.0;
  const double e = std::exp(-2.0 * x);
  return (1.0 - e) / (1.0 + e);
}

// Distances in use by the records, and for each its position in the run's list.
std::vector<int> DistancesInUse(const vesdata& records) {
  // The run's list may also hold distances of other records; leaving them out saves their sums.
  std::vector<int> used;
  for (const VesRecord& r : records)
    for (std::int32_t i : {r.AMIndex, r.ANIndex, r.BMIndex, r.BNIndex})
      if (i >= 0 && std::find(used.begin(), used.end(), i) == used.end()) used.push_back(i);
  return used;
}

// Combines per-distance values (indexed by run distance index) into one record value.
double Combine(const VesRecord& r, const std::vector<double>& v) {
  auto at = [&](std::int32_t i) { return i >= 0 ? v[i] : 0.0; };
  // The signs must match those in VesGeomFactor: over a uniform earth v = rho / (2 pi r), and the
  // product with K then gives back rho.
  return (at(r.AMIndex) - at(r.ANIndex) - at(r.BMIndex) + at(r.BNIndex)) * r.GeomFactor;
}

}  // namespace

bool VesGeomFactor(VesRecord& record) {
  double sum = 0.0;
  const double signs[4] = {1.0, -1.0, -1.0, 1.0};
  const double d[4] = {record.AM, record.AN, record.BM, record.BN};
  for (int i = 0; i < 4; ++i) {
    if (std::isnan(d[i]) || d[i] <= 0.0) return false;
    if (d[i] < VesAbsentDistance) sum += signs[i] / d[i];
  }
  const double k = static_cast<double>(kTwoPi) / sum;
  // The sum is judged relative to the largest reciprocal distance, so a rounding remainder of
  // cancelling terms counts as zero. AM = 1, AN = 2, BM = 2, BN = 1 gives sum = 1 and K = 6.283.
  if (!(std::abs(sum) > 1e-12 * (1.0 / std::min({d[0], d[1], d[2], d[3]}))) || !std::isfinite(k))
    return false;
  record.GeomFactor = k;
  return true;
}

araroffloatM PseudoInverseAlglib(const araroffloatM& a) {
  const int m = a.Length();
  if (m == 0) return {};
  const int n = a[0].Length();
  alglib::real_1d_array w;
  alglib::real_2d_array u, vt;
  try {
    alglib::real_2d_array x;
    x.setlength(m, n);
    for (int i = 0; i < m; ++i)
      for (int j = 0; j < n; ++j) x[i][j] = static_cast<double>(a[i][j]);
    // The two 1s ask for the leading min(m, n) singular vectors, so u is m x k and vt is k x n, as
    // the product below indexes them.
    if (!alglib::rmatrixsvd(x, m, n, 1, 1, 2, w, u, vt)) return {};
  } catch (const alglib::ap_error&) {
    return {};
  }
  const int k = std::min(m, n);
  double largest = 0.0;
  for (int i = 0; i < k; ++i) largest = std::max(largest, w[i]);
  std::vector<long double> inv(k, 0.0L);
  // The second test matters for a zero matrix, where largest is 0 and the first would let 1 / 0
  // through.
  for (int i = 0; i < k; ++i)
    if (w[i] >= 1e-12 * largest && w[i] > 0.0) inv[i] = 1.0L / w[i];
  // (n x m) = V diag(inv) U^T
  araroffloatM p = MakeMatrix<aroffloatM>(n, m);
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < m; ++c) {
      long double sum = 0.0L;
      for (int s = 0; s < k; ++s)
        if (inv[s] != 0.0L) sum += static_cast<long double>(vt[s][r]) * inv[s] * u[c][s];
      p[r][c] = sum;
    }
  return p;
}

const aroffloatM& VesWavenumbers() {
  VesFilterState& s = State();
  std::lock_guard lock(s.mutex);
  // Once filled, the array is not assigned again, so the returned reference stays valid after the
  // lock is released.
  if (s.wavenumbers.IsEmpty()) s.wavenumbers = MakeWavenumbers();
  return s.wavenumbers;
}

void PrepareVesFilters(vesdata& records) {
  VesFilterState& s = State();
  std::lock_guard lock(s.mutex);
  EnsureFilter(s);
  for (VesRecord& r : records) {
    IndexDistance(s, r.AM, r.AMIndex);
    IndexDistance(s, r.AN, r.ANIndex);
    IndexDistance(s, r.BM, r.BMIndex);
    IndexDistance(s, r.BN, r.BNIndex);
  }
}

int VesDistanceCount() {
  VesFilterState& s = State();
  std::lock_guard lock(s.mutex);
  return static_cast<int>(s.distances.size());
}

double ResistivityTransform(const arofdoubleM& rho, const arofdoubleM& h, double lambda) {
  const int n = rho.Length();
  if (n == 0) return 0.0;
  // Recursion from the half-space upwards. With rho = {100, 10}, a large lambda * h gives t = 1
  // and (100 + 10) / (1 + 0.1) = 100, the top layer; t = 0 gives 10, the layer below.
  double t_ = rho[n - 1];
  for (int i = n - 2; i >= 0; --i) {
    const double t = Tanh(lambda * h[i]);
    t_ = (rho[i] * t + t_) / (1.0 + t * t_ / rho[i]);
  }
  return t_;
}

arofdoubleM VesForward(const arofdoubleM& rho, const arofdoubleM& h, vesdata& records) {
  // Must come before the lock below, since it takes the same mutex.
  PrepareVesFilters(records);
  arofdoubleM result(records.Length());
  if (rho.IsEmpty()) return result;
  VesFilterState& s = State();
  std::lock_guard lock(s.mutex);
  std::vector<double> kernel(VesWavenumberCount);
  // T tends to rho[0] at large lambda, so the difference dies out and suits the filter. The
  // constant part has the exact transform rho[0] / r, added back below.
  for (int i = 0; i < VesWavenumberCount; ++i)
    kernel[i] = ResistivityTransform(rho, h, static_cast<double>(s.wavenumbers[i])) - rho[0];
  std::vector<double> v(s.distances.size(), 0.0);
  for (int d : DistancesInUse(records)) {
    long double sum = 0.0L;
    for (int i = 0; i < VesWavenumberCount; ++i) sum += s.weights[d][i] * kernel[i];
    v[d] = static_cast<double>((sum + rho[0] / s.distances[d]) / kTwoPi);
  }
  for (int k = 0; k < records.Length(); ++k) {
    records[k].CalculatedRhoA = std::abs(Combine(records[k], v));
    result[k] = records[k].CalculatedRhoA;
  }
  return result;
}

VesDerivatives VesJacobian(const arofdoubleM& rho, const arofdoubleM& h, vesdata& records) {
  PrepareVesFilters(records);
  const int n = rho.Length(), m = records.Length();
  VesDerivatives out{MakeMatrix<arofdoubleM>(n, m), MakeMatrix<arofdoubleM>(n, m)};
  if (n == 0) return out;
  VesFilterState& s = State();
  std::lock_guard lock(s.mutex);
  // dK/drho[p][i], dK/dh[p][i] per wavenumber i.
  std::vector<std::vector<double>> dRho(n, std::vector<double>(VesWavenumberCount));
  std::vector<std::vector<double>> dH(n, std::vector<double>(VesWavenumberCount, 0.0));
  std::vector<double> t(n), tt(n);
  for (int w = 0; w < VesWavenumberCount; ++w) {
    const double lambda = static_cast<double>(s.wavenumbers[w]);
    // tt[i] is the transform at the top of layer i, so tt[0] is T itself. The downward pass needs
    // these values, hence the upward pass first.
    tt[n - 1] = rho[n - 1];
    for (int i = n - 2; i >= 0; --i) {
      t[i] = Tanh(lambda * h[i]);
      tt[i] = (rho[i] * t[i] + tt[i + 1]) / (1.0 + t[i] * tt[i + 1] / rho[i]);
    }
    // Holds dT / dtt[i] on entering step i; multiplying by dtt[i] / dtt[i + 1] carries it one
    // layer down.
    double chain = 1.0;
    for (int i = 0; i < n; ++i) {
      if (i == n - 1) {
        dRho[i][w] = chain;
        break;
      }
      const double ti = t[i], next = tt[i + 1], r = rho[i];
      const double den = (r + ti * next) * (r + ti * next);
      dRho[i][w] = chain * ti * (r * r + 2.0 * r * ti * next + next * next) / den;
      dH[i][w] = chain * (ti * ti - 1.0) * r * lambda * (next * next - r * r) / den;
      chain *= r * r * (1.0 - ti * ti) / den;
    }
    // The filtered kernel is T - rho[0], so its derivative by rho[0] is one less. fill puts the 1
    // back as extra / (2 pi r); for a single layer that is the whole derivative.
    dRho[0][w] -= 1.0;
  }
  const std::vector<int> used = DistancesInUse(records);
  std::vector<double> v(s.distances.size(), 0.0);
  // v is reused between calls: the entries in use are overwritten, and Combine reads no others.
  auto fill = [&](const std::vector<double>& dk, double extra, arofdoubleM& row) {
    for (int d : used) {
      long double sum = 0.0L;
      for (int i = 0; i < VesWavenumberCount; ++i) sum += s.weights[d][i] * dk[i];
      v[d] = static_cast<double>(sum / kTwoPi) +
             extra / (static_cast<double>(kTwoPi) * s.distances[d]);
    }
    for (int k = 0; k < m; ++k) row[k] = Combine(records[k], v);
  };
  for (int p = 0; p < n; ++p) fill(dRho[p], p == 0 ? 1.0 : 0.0, out.byResistivity[p]);
  for (int p = 0; p + 1 < n; ++p) fill(dH[p], 0.0, out.byThickness[p]);
  return out;
}

}  // namespace qv
