/*
 * Smooths a decay curve in place by fitting a few polynomials to its samples against log time.
 * SmoothDecayCurve filters and transforms the samples, gets a noise value for each from
 * EstimatePointNoise, and writes the fitted curve back through the inverse transform. In between,
 * FitSmoothCurve limits the result of SelectSmoothOrder, which adds one Chebyshev polynomial at a
 * time and runs RobustSmoothFit on each set. The inner functions divide by spacings and by sigma,
 * so they rely on SmoothDecayCurve to reject equal times and to raise sigma above 0 first.
 */
#include "tdip/decay_smoothing.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "numeric/array_helpers.h"
#include "numeric/arrays.h"

namespace qv {
namespace {

using Matrix = std::vector<std::vector<double>>;

// Noise-free stretches give sigma 0 and infinite point weights: sigma is held at least
// kSigmaFloor of the largest |y| (1e-12 when every y is 0) and at least kSigmaSpread of
// the largest sigma, so that no point outweighs another more than a hundredfold.
constexpr double kSigmaFloor = 1e-6;
constexpr double kSigmaSpread = 1e-2;

// Each level takes slopes between neighbours, multiplies them by the harmonic mean of the spacings
// and moves x to the midpoints. For x = 0, 1, 3 and y = 0, 1, 9 the slopes 1 and 4 become -4/3 and
// -16/3 (the spacings count as negative), and the second level gives their difference, 4.
// Neighbouring x must differ, or dx is 0.
double LevelDifference(std::vector<double> x, std::vector<double> y, int order) {
  for (int level = 0; level < order; ++level) {
    const int terms = static_cast<int>(y.size()) - 1;
    double inverseSum = 0.0;
    std::vector<double> ny(terms), nx(terms);
    for (int k = 0; k < terms; ++k) {
      const double dx = x[k] - x[k + 1];
      ny[k] = (y[k] - y[k + 1]) / dx;
      inverseSum += 1.0 / dx;
      nx[k] = (x[k] + x[k + 1]) / 2;
    }
    for (double& v : ny) v *= terms / inverseSum;
    x = std::move(nx);
    y = std::move(ny);
  }
  return y.empty() ? 0.0 : y[0];
}

// Symmetric elimination without pivoting; a zero pivot leaves that unknown 0.
std::vector<double> SolveSymmetric(Matrix a, std::vector<double> b) {
  const int n = static_cast<int>(b.size());
  for (int k = 0; k < n; ++k) {
    if (a[k][k] == 0.0) continue;
    for (int i = k + 1; i < n; ++i) {
      const double f = a[i][k] / a[k][k];
      if (f == 0.0) continue;
      for (int j = k; j < n; ++j) a[i][j] -= f * a[k][j];
      b[i] -= f * b[k];
    }
  }
  std::vector<double> x(n, 0.0);
  for (int k = n - 1; k >= 0; --k) {
    if (a[k][k] == 0.0) continue;
    double s = b[k];
    for (int j = k + 1; j < n; ++j) s -= a[k][j] * x[j];
    x[k] = s / a[k][k];
  }
  return x;
}

std::vector<double> Combination(const Matrix& basis, const std::vector<double>& c, int rows) {
  std::vector<double> model(rows, 0.0);
  for (size_t p = 0; p < basis.size(); ++p)
    for (int l = 0; l < rows; ++l) model[l] += c[p] * basis[p][l];
  return model;
}

}  // namespace

double NormalisedDifference(const std::vector<double>& x, const std::vector<double>& y, int start,
                            int stride, int order) {
  std::vector<double> px, py;
  for (int j = 0; j <= order; ++j) {
    px.push_back(x[start + j * stride]);
    py.push_back(y[start + j * stride]);
  }
  return LevelDifference(px, py, order);
}

double AscendingSecondDifference(const std::vector<double>& x, const std::vector<double>& y,
                                 int start) {
  std::vector<double> px{x[start]}, py{y[start]};
  // The points need not be sorted: x = 0, 2, 1, 3 from the first point takes 0, 2, 3, so no
  // spacing is 0.
  for (size_t k = start + 1; k < x.size() && px.size() < 3; ++k)
    if (x[k] > px.back()) {
      px.push_back(x[k]);
      py.push_back(y[k]);
    }
  if (px.size() < 3) return 0.0;
  return LevelDifference(px, py, 2);
}

std::vector<double> EstimatePointNoise(const std::vector<double>& x, const std::vector<double>& y) {
  const int n = static_cast<int>(x.size());
  if (n < 3) return {};
  std::vector<double> s(n, 0.0), w(n, 0.0);
  // Adds one squared difference to the running mean of its target points, weighted by scale / span
  // so that close points count more. Differences of order 2 and 3 cancel a constant level and a
  // steady slope, so curvature and noise remain.
  auto add = [&](int order, int stride, int start, int span, double scale,
                 std::initializer_list<int> targets) {
    const double dx = std::abs(x[start] - x[start + span]);
    if (dx == 0.0) return;
    const double d = scale / dx;
    const double diff = NormalisedDifference(x, y, start, stride, order);
    for (int t : targets) {
      s[t] += diff * diff * d;
      w[t] += d;
    }
  };
  for (int i = 0; i + 2 < n; ++i) add(2, 1, i, 2, 1.0, {i + 1});
  // A third difference over four neighbours has no middle point, so its two inner points share it
  // at half weight each.
  for (int i = 0; i + 3 < n; ++i) add(3, 1, i, 3, 0.5, {i + 1, i + 2});
  for (int i = 0; i + 4 < n; ++i) add(2, 2, i, 4, 1.0, {i + 2});
  for (int i = 0; i + 6 < n; ++i) add(3, 2, i, 6, 1.0, {i + 3});
  for (int i = 0; i + 6 < n; ++i) add(2, 3, i, 6, 1.0, {i + 3});
  std::vector<double> local(n, 0.0), sigma(n, 0.0);
  for (int i = 0; i < n; ++i) local[i] = w[i] != 0.0 ? std::sqrt(s[i] / w[i]) : 0.0;
  // No difference is centred on the first or last point, so each takes the value of its neighbour.
  sigma[0] = local[1];
  sigma[n - 1] = local[n - 2];
  for (int i = 1; i + 1 < n; ++i) sigma[i] = (local[i - 1] + local[i] + local[i + 1]) / 3;
  return sigma;
}

SmoothFit RobustSmoothFit(const Matrix& basis, const std::vector<double>& rowNorms,
                          const std::vector<double>& y, const std::vector<double>& sigma,
                          double smoothingWeight) {
  const int n = static_cast<int>(y.size());
  const int rows = static_cast<int>(rowNorms.size());
  const int m = static_cast<int>(basis.size());
  std::vector<double> target(rows, 0.0), w0(rows);
  for (int l = 0; l < n; ++l) target[l] = y[l];
  double mean = 0.0;
  for (int l = 0; l < n; ++l) mean += rowNorms[l];
  mean /= n;
  // Data rows weigh 1 / sigma. The weight of a curvature row is divided by the root of its norm
  // relative to the mean data row: with a mean of 2 and a row norm of 8 it is halved. A norm near
  // 0, as for the constant polynomial alone, leaves the weight undivided.
  for (int l = 0; l < rows; ++l) {
    const double base = l < n ? 1.0 / sigma[l] : smoothingWeight;
    const double norm = l < n ? 1.0 : (mean != 0.0 ? rowNorms[l] / mean : 0.0);
    w0[l] = std::abs(norm) > 1e-5 ? base / std::sqrt(norm) : base;
  }
  std::vector<double> w = w0, c(m, 0.0), model(rows, 0.0);
  SmoothFit best;
  double lambda = 0.0, firstStep = 0.0;
  for (int d = 1; d <= 100; ++d) {
    std::vector<double> e(rows);
    // The misfit belongs to the coefficients before this pass's step and to the current robust
    // weights. A misfit that is not finite fails the comparison, so best keeps its earlier values.
    double misfit = 0.0;
    for (int l = 0; l < rows; ++l) {
      e[l] = (model[l] - target[l]) * w[l];
      misfit += e[l] * e[l];
    }
    if (misfit < best.misfit) {
      best.misfit = misfit;
      best.values.assign(model.begin(), model.begin() + n);
    }
    Matrix a(m, std::vector<double>(m, 0.0));
    std::vector<double> rhs(m, 0.0);
    for (int l = 0; l < rows; ++l) {
      const double wl2 = w[l] * w[l];
      for (int p = 0; p < m; ++p) {
        rhs[p] += basis[p][l] * w[l] * e[l];
        for (int q = p; q < m; ++q) a[p][q] += basis[p][l] * basis[q][l] * wl2;
      }
    }
    for (int p = 0; p < m; ++p)
      for (int q = 0; q < p; ++q) a[p][q] = a[q][p];
    // The damping starts at a tenth of the geometric mean of the nonzero diagonal: 4 and 100 give
    // 20, so lambda = 2. It shrinks by 1.5 after each of the first 19 passes and then stays, about
    // 2200 times smaller.
    if (d == 1) {
      double logSum = 0.0;
      int count = 0;
      for (int p = 0; p < m; ++p)
        if (a[p][p] != 0.0) {
          logSum += std::log(std::abs(a[p][p]));
          ++count;
        }
      lambda = count > 0 ? std::exp(logSum / count) / 10.0 : 1.0;
    }
    for (int p = 0; p < m; ++p) a[p][p] += lambda;
    if (d < 20) lambda /= 1.5;
    const std::vector<double> step = SolveSymmetric(a, rhs);
    double stepLength = 0.0;
    for (int p = 0; p < m; ++p) {
      c[p] -= step[p];
      stepLength += step[p] * step[p];
    }
    model = Combination(basis, c, rows);
    // Robust reweighting of the data rows.
    std::vector<double> res(n);
    double sumA = 0.0, sumRoot = 0.0;
    for (int l = 0; l < n; ++l) {
      res[l] = std::abs(model[l] - target[l]);
      sumA += res[l];
      sumRoot += std::sqrt(res[l]);
    }
    // p * p acts as a typical residual, and residuals up to 10 * p * p keep full weight. Larger
    // ones are scaled by the harmonic mean of the kept residuals over their own: ninety residuals
    // of 1 and one of 100 give p = 1.9, a limit of 36.1 and a factor of 0.01. Starting from w0
    // each time lets a point regain its weight.
    if (sumRoot > 0.0) {
      const double p = sumA / sumRoot;
      double q = 0.0;
      int count = 0;
      for (int l = 0; l < n; ++l)
        if (res[l] > 0.0 && p / res[l] >= 1.0 / (10.0 * p)) {
          q += p / res[l];
          ++count;
        }
      if (count > 0) q /= count;
      for (int l = 0; l < n; ++l) {
        if (!(res[l] > 0.0)) continue;
        const double ratio = p / res[l];
        if (ratio >= 1.0 / (10.0 * p)) {
          w[l] = w0[l];
        } else {
          double u = q / ratio;
          if (u > 1.0) u = 1.0 / u;
          w[l] = w0[l] * u;
        }
      }
    }
    if (d == 1) firstStep = stepLength;
    // Step lengths are squared, so this stops when the step is about 0.3% of the first, after at
    // least 11 passes.
    if (d >= 11 && stepLength < 1e-5 * firstStep) break;
  }
  return best;
}

SmoothFit SelectSmoothOrder(const std::vector<double>& x, const std::vector<double>& y,
                            const std::vector<double>& sigma, double smoothingWeight) {
  const int n = static_cast<int>(x.size());
  const double lo = *std::min_element(x.begin(), x.end());
  const double hi = *std::max_element(x.begin(), x.end());
  std::vector<double> u(n);
  // Maps x onto -0.9 .. 0.9, inside the range -1 .. 1 of the Chebyshev polynomials.
  for (int k = 0; k < n; ++k) u[k] = hi > lo ? (x[k] - lo) / (hi - lo) * 1.8 - 0.9 : 0.0;
  const int half = static_cast<int>(std::nearbyint(n / 2.0));  // ties to even
  const int orders = std::max(4, std::min(15, half));
  const int rows = n + std::max(0, n - 2);
  SmoothFit best;
  best.misfit = 1e10;
  Matrix basis;
  std::vector<double> norms(rows, 0.0);
  for (int order = 1; order <= orders; ++order) {
    std::vector<double> row(rows);
    for (int k = 0; k < n; ++k) row[k] = ChebyshevT(order - 1, u[k]);
    const std::vector<double> values(row.begin(), row.begin() + n);
    for (int k = 0; k + 2 < n; ++k) row[n + k] = AscendingSecondDifference(x, values, k);
    for (int l = 0; l < rows; ++l) norms[l] += row[l] * row[l];
    basis.push_back(row);
    SmoothFit fit = RobustSmoothFit(basis, norms, y, sigma, smoothingWeight);
    if (fit.misfit < best.misfit) best = std::move(fit);
  }
  // No fit came below the starting misfit of 1e10, so the data is returned unsmoothed.
  if (best.values.empty()) best.values = y;
  return best;
}

std::vector<double> FitSmoothCurve(const std::vector<double>& x, const std::vector<double>& y,
                                   const std::vector<double>& sigma, double smoothingWeight) {
  const double lo = *std::min_element(y.begin(), y.end());
  const double hi = *std::max_element(y.begin(), y.end());
  // Data from 1 to 6 gives a margin of 1, so the curve stays within 0 .. 7.
  const double r = 0.2 * (hi - lo);
  std::vector<double> f = SelectSmoothOrder(x, y, sigma, smoothingWeight).values;
  for (double& v : f) v = std::clamp(v, lo - r, hi + r);
  return f;
}

void SmoothDecayCurve(const std::vector<double>& times, std::vector<double>& values, int scaleMode,
                      bool signedLog, double a, double smoothingWeight) {
  if (times.size() != values.size()) return;
  std::vector<int> valid;
  std::vector<double> x, y;
  for (size_t k = 0; k < values.size(); ++k) {
    const double v = values[k], t = times[k];
    if (v == NoValue) continue;
    if (!std::isfinite(v) || !std::isfinite(t) || !(t > 0.0)) return;
    if (!signedLog && scaleMode == 0 && !(v > 0.0)) return;
    valid.push_back(static_cast<int>(k));
    x.push_back(std::log(t));
    y.push_back(signedLog ? SignedLog10(v, a) : scaleMode == 0 ? std::log(v) : v);
  }
  if (valid.size() < 3) return;
  // Checked on the logs in a sorted copy, since equal values need not be neighbours and x must
  // keep the samples' order.
  std::vector<double> sorted = x;
  std::sort(sorted.begin(), sorted.end());
  if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) return;
  std::vector<double> sigma = EstimatePointNoise(x, y);
  const int n = static_cast<int>(sigma.size());
  // Works left to right in place, so a filled value is passed on: 0, 0, 3, 0, 0 becomes 0, 3, 3,
  // 3, 3, and the remaining 0 is raised to the floor below.
  for (int i = 0; i < n; ++i) {
    if (sigma[i] != 0.0) continue;
    if (i > 0 && sigma[i - 1] != 0.0)
      sigma[i] = sigma[i - 1];
    else if (i + 1 < n && sigma[i + 1] != 0.0)
      sigma[i] = sigma[i + 1];
  }
  double largest = 0.0;
  for (double v : y) largest = std::max(largest, std::abs(v));
  const double noisiest = *std::max_element(sigma.begin(), sigma.end());
  const double floor =
      std::max(largest > 0.0 ? kSigmaFloor * largest : 1e-12, kSigmaSpread * noisiest);
  for (double& s : sigma) s = std::max(s, floor);
  const std::vector<double> f = FitSmoothCurve(x, y, sigma, smoothingWeight);
  for (size_t k = 0; k < valid.size(); ++k)
    values[valid[k]] = signedLog ? SignedExp10(f[k], a) : scaleMode == 0 ? std::exp(f[k]) : f[k];
}

}  // namespace qv
