#include "numeric/interpolation.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "numeric/array_helpers.h"

namespace qv {

// ---- Piecewise-linear interpolation ----------------------------------------------

double LinInterp(double x, double x1, double x2, double y1, double y2) {
  if (x1 == x2) return y1;
  return y1 + (x - x1) / (x2 - x1) * (y2 - y1);
}

namespace {

// The first index i with u <= x(i), or n when there is none (also for a NaN u).
template <class XAt>
int FirstNodeAtOrAbove(int n, double u, XAt x) {
  int i = 0;
  while (i < n && !(u <= x(i))) ++i;
  return i;
}

// Piecewise-linear y at x over n pairs given by their abscissa and ordinate.
template <class X, class Y>
double InterpolateHeld(int n, double x, X xAt, Y yAt) {
  if (n == 0) return 0.0;
  const int i = FirstNodeAtOrAbove(n, x, xAt);
  if (i == 0) return yAt(0);
  if (i == n) return yAt(n - 1);
  return LinInterp(x, xAt(i - 1), xAt(i), yAt(i - 1), yAt(i));
}

}  // namespace

double InterpolatePairs(const arofXYPairM& pairs, double x) {
  return InterpolateHeld(
      pairs.Length(), x, [&](int k) { return pairs[k].x; }, [&](int k) { return pairs[k].y; });
}

double InterpolatePairs(const arofcomplexM& pairs, double x) {
  return InterpolateHeld(
      pairs.Length(), x, [&](int k) { return pairs[k].re; }, [&](int k) { return pairs[k].im; });
}

double ExtrapolatePairs(const arofXYPairM& pairs, double x) {
  const int n = pairs.Length();
  if (n == 0) return 0.0;
  if (n == 1) return pairs[0].y;
  int i = FirstNodeAtOrAbove(n, x, [&](int k) { return pairs[k].x; });
  // Outside the range the first or the last segment is extended.
  if (i == 0) i = 1;
  if (i == n) i = n - 1;
  return LinInterp(x, pairs[i - 1].x, pairs[i].x, pairs[i - 1].y, pairs[i].y);
}

double InterpolateXY(const arofdoubleM& x, const arofdoubleM& y, double u) {
  const int n = x.Length();
  if (n == 0) return 0.0;
  assert(y.Length() >= n);
  const int i = FirstNodeAtOrAbove(n, u, [&](int k) { return x[k]; });
  if (i == 0) return y[0];
  if (i == n) return y[n - 1];
  return LinInterp(u, x[i - 1], x[i], y[i - 1], y[i]);
}

arofdoubleM InterpolateXYArray(const arofdoubleM& values, const arofdoubleM& x,
                               const arofdoubleM& y) {
  const int count = values.Length();
  const int n = x.Length();
  arofdoubleM result(count);
  if (n == 0) return result;
  assert(y.Length() >= n);
  int i = 0;  // carried from one value to the next
  for (int v = 0; v < count; ++v) {
    const double u = values[v];
    while (i < n && !(u <= x[i])) ++i;
    if (i == 0)
      result[v] = y[0];
    else if (i == n)
      result[v] = y[n - 1];
    else
      result[v] = LinInterp(u, x[i - 1], x[i], y[i - 1], y[i]);
  }
  return result;
}

// ---- Cubic interpolating spline ---------------------------------------------------

void CubicSplineCoefficients(const arofdoubleM& x, const arofdoubleM& y, arofdoubleM& b,
                             arofdoubleM& c, arofdoubleM& d) {
  const int n = x.Length();
  assert(y.Length() >= n);
  // Fresh arrays, so that arrays the caller shares elsewhere are left alone.
  b = arofdoubleM(n);
  c = arofdoubleM(n);
  d = arofdoubleM(n);
  if (n < 2) return;
  if (n == 2) {
    b[0] = b[1] = (y[1] - y[0]) / (x[1] - x[0]);
    return;
  }

  // Tridiagonal system for the second-derivative terms: d holds the interval lengths,
  // b the diagonal, c the right-hand side (second divided differences).
  const int last = n - 1;
  d[0] = x[1] - x[0];
  c[1] = (y[1] - y[0]) / d[0];
  for (int i = 1; i <= n - 2; ++i) {
    d[i] = x[i + 1] - x[i];
    b[i] = 2.0 * (d[i - 1] + d[i]);
    c[i + 1] = (y[i + 1] - y[i]) / d[i];
    c[i] = c[i + 1] - c[i];
  }

  // End conditions: third derivatives of the cubics through the end four points
  // (zero with only three points).
  b[0] = -d[0];
  b[last] = -d[n - 2];
  c[0] = 0.0;
  c[last] = 0.0;
  if (n > 3) {
    c[0] = c[2] / (x[3] - x[1]) - c[1] / (x[2] - x[0]);
    c[last] = c[n - 2] / (x[last] - x[n - 3]) - c[n - 3] / (x[n - 2] - x[n - 4]);
    c[0] = c[0] * d[0] * d[0] / (x[3] - x[0]);
    c[last] = -c[last] * d[n - 2] * d[n - 2] / (x[last] - x[n - 4]);
  }

  for (int i = 1; i <= last; ++i) {
    const double t = d[i - 1] / b[i - 1];
    b[i] = b[i] - t * d[i - 1];
    c[i] = c[i] - t * c[i - 1];
  }

  c[last] = c[last] / b[last];
  for (int i = n - 2; i >= 0; --i) c[i] = (c[i] - d[i] * c[i + 1]) / b[i];

  b[last] = (y[last] - y[n - 2]) / d[n - 2] + d[n - 2] * (c[n - 2] + 2.0 * c[last]);
  for (int i = 0; i <= n - 2; ++i) {
    b[i] = (y[i + 1] - y[i]) / d[i] - d[i] * (c[i + 1] + 2.0 * c[i]);
    d[i] = (c[i + 1] - c[i]) / d[i];
    c[i] = 3.0 * c[i];
  }
  c[last] = 3.0 * c[last];
  d[last] = d[n - 2];
}

double CubicSplineEvaluate(const arofdoubleM& x, const arofdoubleM& y, const arofdoubleM& b,
                           const arofdoubleM& c, const arofdoubleM& d, double u) {
  const int n = x.Length();
  if (n == 0) return 0.0;
  assert(y.Length() >= n && b.Length() >= n && c.Length() >= n && d.Length() >= n);
  if (u < x[0]) return y[0];
  if (u > x[n - 1]) return y[n - 1];
  for (int k = 0; k < n; ++k)
    if (u == x[k]) return y[k];

  // Bisection on 1-based positions for x[k] < u < x[k+1].
  int i = 1;
  int j = n + 1;
  while (j > i + 1) {
    const int m = (i + j) / 2;
    if (u < x[m - 1])
      j = m;
    else
      i = m;
  }
  const int k = i - 1;
  const double t = u - x[k];
  return y[k] + t * (b[k] + t * (c[k] + t * d[k]));
}

double CubicSplineInterpolate(const arofdoubleM& x, const arofdoubleM& y, double u) {
  arofdoubleM b, c, d;
  CubicSplineCoefficients(x, y, b, c, d);
  return CubicSplineEvaluate(x, y, b, c, d, u);
}

// ---- Akima spline -------------------------------------------------------------------

namespace {

constexpr int kAkimaHeader = 3;  // length, kind, node count

arofdoubleM FirstN(const arofdoubleM& a, int n) {
  arofdoubleM copy(n);
  std::copy_n(a.begin(), n, copy.begin());
  return copy;
}

// The node count of a well-formed table, or 0.
int AkimaNodeCount(const arofdoubleM& table) {
  if (table.Length() < kAkimaHeader) return 0;
  const double stored = table[2];
  if (!std::isfinite(stored)) return 0;
  const double n = std::nearbyint(stored);
  if (n < 2 || 5.0 * n - 1.0 > table.Length()) return 0;
  return static_cast<int>(n);
}

// Position L of the node starting the interval used for u (see the table layout);
// a value equal to an inner node takes the interval to its left.
int AkimaLeftPosition(const arofdoubleM& table, int n, double u) {
  int left = kAkimaHeader;
  int right = n + 2;
  while (left != right - 1) {
    const int middle = (left + right) / 2;
    if (u <= table[middle])
      right = middle;
    else
      left = middle;
  }
  return left;
}

}  // namespace

double ThreePointDerivative(double t, double x0, double f0, double x1, double f1, double x2,
                            double f2) {
  const double p = x1 - x0;
  const double q = x2 - x0;
  const double a = (f2 - f0 - q / p * (f1 - f0)) / (q * q - p * q);
  const double b = (f1 - f0 - a * p * p) / p;
  return 2.0 * a * (t - x0) + b;
}

arofdoubleM BuildHermiteTable(const arofdoubleM& x, const arofdoubleM& y, const arofdoubleM& d,
                              int n) {
  assert(n >= 2 && x.Length() >= n && y.Length() >= n && d.Length() >= n);
  arofdoubleM xs = FirstN(x, n);
  arofdoubleM ys = FirstN(y, n);
  arofdoubleM ds = FirstN(d, n);
  HeapSortWithTwoTags(xs, ys, ds, n);

  arofdoubleM table(5 * n - 1);
  table[0] = 5 * n - 1;
  table[1] = 3.0;
  table[2] = n;
  for (int i = 0; i < n; ++i) table[kAkimaHeader + i] = xs[i];
  for (int i = 0; i <= n - 2; ++i) {
    const double h = xs[i + 1] - xs[i];
    const int k = n + 3 + 4 * i;
    table[k] = ys[i];
    table[k + 1] = ds[i];
    table[k + 2] = (3.0 * (ys[i + 1] - ys[i]) - 2.0 * ds[i] * h - ds[i + 1] * h) / (h * h);
    table[k + 3] = (2.0 * (ys[i] - ys[i + 1]) + ds[i] * h + ds[i + 1] * h) / (h * h * h);
  }
  return table;
}

arofdoubleM BuildAkimaSpline(const arofdoubleM& x, const arofdoubleM& y, int n) {
  if (n < 5) throw std::invalid_argument("BuildAkimaSpline: N<5!");
  assert(x.Length() >= n && y.Length() >= n);
  arofdoubleM xs = FirstN(x, n);
  arofdoubleM ys = FirstN(y, n);
  HeapSortWithTag(xs, ys, n);

  arofdoubleM slope(n - 1);
  for (int i = 0; i <= n - 2; ++i) slope[i] = (ys[i + 1] - ys[i]) / (xs[i + 1] - xs[i]);
  arofdoubleM weight(n - 1);
  for (int i = 1; i <= n - 2; ++i) weight[i] = std::fabs(slope[i] - slope[i - 1]);

  arofdoubleM deriv(n);
  for (int i = 2; i <= n - 3; ++i) {
    if (std::fabs(weight[i - 1]) + std::fabs(weight[i + 1]) != 0.0) {
      deriv[i] = (weight[i + 1] * slope[i - 1] + weight[i - 1] * slope[i]) /
                 (weight[i + 1] + weight[i - 1]);
    } else {
      deriv[i] = ((xs[i + 1] - xs[i]) * slope[i - 1] + (xs[i] - xs[i - 1]) * slope[i]) /
                 (xs[i + 1] - xs[i - 1]);
    }
  }
  // The two nodes at each end take the slopes of the parabola through the end three.
  deriv[0] = ThreePointDerivative(xs[0], xs[0], ys[0], xs[1], ys[1], xs[2], ys[2]);
  deriv[1] = ThreePointDerivative(xs[1], xs[0], ys[0], xs[1], ys[1], xs[2], ys[2]);
  deriv[n - 2] = ThreePointDerivative(xs[n - 2], xs[n - 3], ys[n - 3], xs[n - 2], ys[n - 2],
                                      xs[n - 1], ys[n - 1]);
  deriv[n - 1] = ThreePointDerivative(xs[n - 1], xs[n - 3], ys[n - 3], xs[n - 2], ys[n - 2],
                                      xs[n - 1], ys[n - 1]);

  return BuildHermiteTable(xs, ys, deriv, n);
}

double AkimaSplineValue(const arofdoubleM& table, double u) {
  const int n = AkimaNodeCount(table);
  assert(n >= 2);
  if (n < 2) return std::numeric_limits<double>::quiet_NaN();
  const int left = AkimaLeftPosition(table, n, u);
  const int k = n + 3 + 4 * (left - kAkimaHeader);
  const double t = u - table[left];
  return table[k] + t * (table[k + 1] + t * (table[k + 2] + t * table[k + 3]));
}

double AkimaSplineDerivative(const arofdoubleM& table, double u) {
  const int n = AkimaNodeCount(table);
  assert(n >= 2);
  if (n < 2) return std::numeric_limits<double>::quiet_NaN();
  const int left = AkimaLeftPosition(table, n, u);
  const int k = n + 3 + 4 * (left - kAkimaHeader);
  const double t = u - table[left];
  return table[k + 1] + 2.0 * table[k + 2] * t + 3.0 * table[k + 3] * t * t;
}

// ---- Smoothing ------------------------------------------------------------------------

arofdoubleM SmoothThreePoint(const arofdoubleM& values, int w) {
  const int n = values.Length();
  if (n <= 3) return values;
  const double weight = w;
  arofdoubleM r(n);
  r[0] = (weight * values[0] + values[1]) / (weight + 1.0);
  r[n - 1] = (weight * values[n - 1] + values[n - 2]) / (weight + 1.0);
  for (int i = 1; i < n - 1; ++i)
    r[i] = (values[i - 1] + weight * values[i] + values[i + 1]) / (weight + 2.0);
  return r;
}

// ---- Colour scales ----------------------------------------------------------------------

namespace {

int Channel(std::int32_t colour, int shift) {
  return static_cast<int>((static_cast<std::uint32_t>(colour) >> shift) & 0xFFu);
}

// Rounds half to even; a channel value is always finite and within 0..255 here.
int RoundChannel(double v) {
  return std::clamp(static_cast<int>(std::nearbyint(v)), 0, 255);
}

}  // namespace

arofintM InterpolateColors(int n, const arofintM& keys, int m) {
  if (n < 0) return arofintM();
  arofintM table(n + 1);
  if (m >= n) {
    assert(keys.Length() >= n + 1);
    for (int i = 0; i <= n; ++i) table[i] = keys[i];
    return table;
  }
  assert(keys.Length() >= m + 1);
  for (int j = 0; j < m; ++j) {
    // Integer division floors here: n and j are not negative.
    const int e = n * j / m;
    const int l = n * (j + 1) / m;
    std::int32_t colour = 0;
    for (int i = e; i <= l; ++i) {
      colour = 0;
      for (int shift : {0, 8, 16}) {
        const int from = Channel(keys[j], shift);
        const int to = Channel(keys[j + 1], shift);
        const double v = static_cast<double>(i - e) * (to - from) / (l - e) + from;
        colour |= static_cast<std::int32_t>(RoundChannel(v) << shift);
      }
      table[i] = colour;
    }
  }
  return table;
}

arofdoubleM BuildScaleLevels(int size, int count, int labelSize, double lo, double hi,
                             bool logarithmic) {
  arofdoubleM levels;
  // Without a band there is no boundary; the level formula would divide by zero.
  if (count < 1) return levels;

  // A zero or negative size would give an infinite or NaN step: any step beyond the
  // band count keeps just the first boundary, which is what no room for labels means.
  double ratio = 2.0 * std::abs(labelSize) * (count - 1.0) / size;
  if (std::isnan(ratio)) ratio = 1.0;
  ratio = std::clamp(ratio, 1.0, static_cast<double>(count));
  const int step = std::max(static_cast<int>(std::nearbyint(ratio)), 1);

  int last = 0;
  if (step > count - 2) {
    last = count - 1;
  } else {
    for (int t = 0; t < count && last + step <= count - 2; ++t) last += step;
  }

  int k = static_cast<int>(std::nearbyint(std::abs(count - 1 - last) / 2.0));
  const double logLo = logarithmic ? std::log10(lo) : 0.0;
  const double logHi = logarithmic ? std::log10(hi) : 0.0;
  for (int repeat = 0; repeat < count; ++repeat) {
    levels.Append(logarithmic ? std::pow(10.0, logLo + (logHi - logLo) * (k + 1.0) / count)
                              : lo + (k + 1.0) / count * (hi - lo));
    k += step;
    if (k > count - 2) break;
  }
  return levels;
}

}  // namespace qv
