#include "presentation/half_space_sensitivity.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "numeric/arrays.h"

namespace qv {

namespace {

constexpr double kTwoPiSquared = 19.739208802178717;
constexpr double kTolerance = 1e-12;
constexpr int kMostMeanSteps = 100;
// A point at the same distance from both electrodes is moved off the removable
// singularity of the first formula.
constexpr double kEqualDistanceStretch = 1.00001;

bool Present(complex e) {
  return e.re != NoValue;
}

// The pair term: the kernel for the current electrode and for its mirror image in the
// surface, averaged.
double PairTerm(complex potential, complex current, double x, double z) {
  const complex image{current.re, -current.im};
  return (SensitivityKernel2D(potential, current, x, z) +
          SensitivityKernel2D(potential, image, x, z)) /
         2;
}

}  // namespace

void EllipticIntegralsKE(double& K, double& E, double k, double tolerance) {
  if (k == 1) {
    K = 1e40;
    E = 1;
    return;
  }
  double a = 1 + k, b = 1 - k;
  double sum = 0, weight = 1;  // weight = 2^(j - 1)
  for (int step = 1; step <= kMostMeanSteps; ++step) {
    const double a1 = (a + b) / 2, b1 = std::sqrt(a * b);
    sum += weight * (a1 * a1 - b1 * b1);
    weight *= 2;
    a = a1;
    b = b1;
    if (std::abs(a - b) <= tolerance) break;
  }
  K = std::numbers::pi / 2 / a;
  E = (2 - sum) * K / 2;
}

double SensitivityKernel2D(complex p, complex q, double x, double z) {
  if (std::hypot(p.re, p.im) < std::hypot(q.re, q.im)) std::swap(p, q);
  const double px = p.re - q.re, pz = p.im - q.im;
  const double dx = x - q.re, dz = z - q.im;
  double g = dx * dx + dz * dz;                                    // squared distance from Q
  const double h = (dx - px) * (dx - px) + (dz - pz) * (dz - pz);  // from P
  // On an electrode the field of its point source is unbounded.
  if (g == 0 || h == 0) return NoValue;
  const double dot = dx * px + dz * pz;
  double K, E;
  if (g >= h) {
    if (g == h) g *= kEqualDistanceStretch;
    EllipticIntegralsKE(K, E, std::sqrt((g - h) / g), kTolerance);
    const double d = g - h;
    return ((g * E - h * K) / d - dot * (E * (g + h) - 2 * h * K) / (d * d)) /
           (kTwoPiSquared * std::sqrt(g) * h);
  }
  EllipticIntegralsKE(K, E, std::sqrt((h - g) / h), kTolerance);
  const double d = h - g;
  return ((K - E) / d - dot * (E * (g + h) - 2 * g * K) / (g * d * d)) /
         (kTwoPiSquared * std::sqrt(h));
}

double HalfSpaceSensitivity(complex m, complex n, complex a, complex b, double x, double z) {
  const double t1 = Present(m) && Present(a) ? PairTerm(m, a, x, z) : 0;
  const double t2 = Present(n) && Present(a) ? PairTerm(n, a, x, z) : 0;
  const double t3 = Present(m) && Present(b) ? PairTerm(m, b, x, z) : 0;
  const double t4 = Present(n) && Present(b) ? PairTerm(n, b, x, z) : 0;
  if (!(t1 + t2 + t3 + t4 < NoValue / 2)) return NoValue;
  return t1 - t2 - t3 + t4;
}

}  // namespace qv
