/*
 * Smooths a decay curve by averaging many robust polynomial fits in ln t. FitDecayCurve leaves out
 * each point in turn for every coefficient count. It hands the rest to FitPolynomialRobust and
 * evaluates the result at all abscissas through PolyValues. Only the averaged values are
 * transformed back and limited to the bounds, so everything before that happens in the fit scale.
 */
#include "dataprep/qc/decay_fit.h"

#include <algorithm>
#include <cmath>

#include "numeric/array_helpers.h"
#include "numeric/arrays.h"
#include "numeric/ldlt_solver.h"

namespace qv::decay {

namespace {

constexpr int kIterations = 10;

// Gives the linear scale the same signature as the logarithmic one, so the fit can call either
// through `back`.
double Identity(double v, double) {
  return v;
}
double FromSignedLog(double v, double a) {
  return SignedExp10(v, a);
}

bool Outside(double v, double maximum, double minimum) {
  return (minimum != NoValue && v < minimum) || (maximum != NoValue && v > maximum);
}

}  // namespace

std::vector<double> PolyValues(const std::vector<double>& c, const std::vector<double>& x) {
  std::vector<double> m(x.size(), 0.0);
  for (size_t i = 0; i < x.size(); ++i) {
    double v = 0.0;
    // Horner's scheme from the highest power down: c = {1, 2, 3} at x = 2 gives 3, then 8, then
    // 17. An empty c yields 0.
    for (size_t p = c.size(); p-- > 0;) v = v * x[i] + c[p];
    m[i] = v;
  }
  return m;
}

std::vector<double> FitPolynomialRobust(const std::vector<double>& x, const std::vector<double>& y,
                                        int f, double maximum, double minimum,
                                        double (*back)(double, double), double scale) {
  const size_t n = x.size(), nf = static_cast<size_t>(std::max(f, 1));
  std::vector<double> c(nf, 0.0), e(n, 1.0);
  for (size_t i = 0; i < n; ++i)
    if (Outside(back(y[i], scale), maximum, minimum)) e[i] = 0.01;
  std::vector<double> m = PolyValues(c, x);
  double lambda = 0.0;
  for (int it = 0; it < kIterations; ++it) {
    std::vector<double> N(nf * nf, 0.0), g(nf, 0.0), basis(nf);
    for (size_t i = 0; i < n; ++i) {
      // The residual carries one factor e and the gradient adds another, matching the e squared in
      // N. A start weight of 0.01 therefore counts as 0.0001 in the equations.
      const double r = (m[i] - y[i]) * e[i];
      double power = 1.0;
      for (size_t p = 0; p < nf; ++p, power *= x[i]) basis[p] = power;
      for (size_t p = 0; p < nf; ++p) {
        g[p] += basis[p] * e[i] * r;
        for (size_t q = 0; q < nf; ++q) N[p * nf + q] += e[i] * e[i] * basis[p] * basis[q];
      }
    }
    if (it == 0) {
      double sum = 0.0;
      int count = 0;
      for (size_t p = 0; p < nf; ++p)
        if (N[p * nf + p] != 0.0) {
          sum += std::log(N[p * nf + p]);
          ++count;
        }
      lambda = count ? std::exp(sum / count / static_cast<double>(nf)) / 100.0 : 0.0;
    }
    // The damping keeps the system solvable when there are fewer points than coefficients, as with
    // a two-point curve. It halves at each pass, so late steps are nearly undamped.
    for (size_t p = 0; p < nf; ++p) N[p * nf + p] += lambda;
    lambda /= 2.0;
    const std::vector<double> delta = SolveLDLT(N, g);
    for (size_t p = 0; p < nf; ++p) c[p] -= delta[p];
    m = PolyValues(c, x);

    double num = 0.0, den = 0.0;
    std::vector<double> d(n);
    for (size_t i = 0; i < n; ++i) {
      d[i] = std::abs(m[i] - y[i]) * e[i];
      num += std::sqrt(e[i]) * d[i];
      den += std::pow(e[i], 0.25) * std::sqrt(d[i]);
    }
    // All weighted residuals are zero here, so the ratio would be 0/0; the weights stay as they
    // are.
    if (den == 0.0) continue;
    const double ratio = num / den;
    for (size_t i = 0; i < n; ++i) {
      if (d[i] == 0.0) continue;
      // Large residuals lose weight. With weights 1 and d = 1, 1, 4 the ratio is 6 / 4 = 1.5, so
      // tau is 1.5, 1.5 and 0.375, and only the third weight drops.
      const double tau = std::sqrt(e[i]) / d[i] * ratio;
      // Weights can only fall, so a point down-weighted at the start never regains influence.
      if (tau < e[i]) e[i] = tau;
    }
  }
  return c;
}

Curve FitDecayCurve(const Curve& curve, bool signedLog, int maxOrder, double maximum,
                    double minimum) {
  const size_t n = curve.size();
  if (n < 2) return curve;
  for (const auto& [t, v] : curve)
    if (!(t > 0.0) || !std::isfinite(t) || !std::isfinite(v)) return curve;

  std::vector<double> x(n), y(n);
  double a = 1.0;
  if (signedLog) {
    double sum = 0.0;
    int count = 0;
    for (const auto& p : curve)
      if (p.second != 0.0) {
        sum += std::log(std::abs(p.second));
        ++count;
      }
    // The scale is a thousandth of the geometric mean of the nonzero magnitudes. The same a must
    // go into both directions of the transform.
    a = count ? std::exp(sum / count) / 1000.0 : 1.0;
  }
  for (size_t j = 0; j < n; ++j) {
    x[j] = std::log(curve[j].first);
    y[j] = signedLog ? SignedLog10(curve[j].second, a) : curve[j].second;
  }
  double (*back)(double, double) = signedLog ? FromSignedLog : Identity;

  // The cast comes before the subtraction because n - 3 would wrap around in size_t for n = 2.
  // With n = 8 and maxOrder = 10, f runs from 3 to 5, which makes 24 fits.
  const int last = std::max(3, std::min(maxOrder, static_cast<int>(n) - 3));
  std::vector<double> sum(n, 0.0);
  int fits = 0;
  for (int f = 3; f <= last; ++f)
    for (size_t j = 0; j < n; ++j) {
      std::vector<double> xs, ys;
      for (size_t i = 0; i < n; ++i)
        if (i != j) {
          xs.push_back(x[i]);
          ys.push_back(y[i]);
        }
      // The polynomial is evaluated at every abscissa, the left-out one included, so each sum
      // receives one value per fit.
      const std::vector<double> m =
          PolyValues(FitPolynomialRobust(xs, ys, f, maximum, minimum, back, a), x);
      for (size_t i = 0; i < n; ++i) sum[i] += m[i];
      ++fits;
    }

  Curve result(curve);
  for (size_t j = 0; j < n; ++j) {
    double v = back(sum[j] / fits, a);
    if (minimum != NoValue && v < minimum) v = minimum;
    if (maximum != NoValue && v > maximum) v = maximum;
    result[j].second = v;
  }
  return result;
}

}  // namespace qv::decay
