#include "engine/tem/tem_half_space.h"

#include <algorithm>
#include <cmath>

#include "engine/tem/tem_kernel.h"

namespace qv::tem {

namespace {

using C = HalfSpaceComplex;

// Below this |x| the series of h: the closed form cancels 3 against 3 + x²/2 + ...
constexpr double kSeriesLimit = 1.0;
constexpr int kSeriesTerms = 30;  // |x|^28 / 30! < 1e-30 for |x| < 1

// h(x) = [3 - (3 + 3x + x²) e^{-x}] / x² = Σ_{n≥2} b_n x^{n-2}, and h'(x), with
// b_n = (-1)^{n+1} (n - 1)(n - 3) / n!.
void ShapeAndSlope(C x, C& h, C& slope) {
  if (std::abs(x) < kSeriesLimit) {
    h = 0.0;
    slope = 0.0;
    double factorial = 2.0;  // n!
    C power = 1.0;           // x^{n-2}
    C previous = 0.0;        // x^{n-3}
    for (int n = 2; n < kSeriesTerms; ++n) {
      if (n > 2) {
        factorial *= n;
        previous = power;
        power *= x;
      }
      const double b = ((n % 2 == 0) ? -1.0 : 1.0) * (n - 1) * (n - 3) / factorial;
      h += b * power;
      if (n > 2) slope += b * (n - 2) * previous;
    }
    return;
  }
  const C e = std::exp(-x);
  const C g = 3.0 - (3.0 + 3.0 * x + x * x) * e;
  const C dg = (x + x * x) * e;
  h = g / (x * x);
  slope = dg / (x * x) - 2.0 * g / (x * x * x);
}

}  // namespace

C HalfSpaceWavenumber(C rho, double omega) {
  C kappa = std::sqrt(C(0.0, omega * MU0) / rho);
  if (kappa.real() < 0.0) kappa = -kappa;
  return kappa;
}

C HalfSpaceLoopTransform(C kappa, double r) {
  C h, slope;
  ShapeAndSlope(kappa * r, h, slope);
  return h / (r * r);
}

C HalfSpaceLoopTransformByRho(C kappa, C rho, double r) {
  C h, slope;
  ShapeAndSlope(kappa * r, h, slope);
  // dT/dρ = h'(x) (dx/dρ) / r², x = κ r, dκ/dρ = -κ / (2ρ).
  return -slope * kappa / (2.0 * rho * r);
}

LoopQuadrature LoopQuadratureFor(double rMax, double topThickness) {
  // Six-point Gauss-Legendre on [0, 1].
  static constexpr double x[6] = {0.033765242898423987, 0.16939530676686776, 0.38069040695840155,
                                  0.61930959304159845,  0.83060469323313224, 0.96623475710157601};
  static constexpr double w[6] = {0.085662246189585173, 0.18038078652406931, 0.23395696728634552,
                                  0.23395696728634552,  0.18038078652406931, 0.085662246189585173};
  LoopQuadrature q;
  if (!(rMax > 0.0) || !(topThickness > 0.0) || !std::isfinite(rMax) ||
      !std::isfinite(topThickness))
    return q;
  constexpr double kPi = 3.14159265358979323846;
  // A period of J1 at rMax per panel, halved until it is within a quarter of the decay
  // length: six points integrate either to 1e-6. The kernel is down to e^{-23} at the
  // last panel. The panels move with the top thickness only by whole halvings and by
  // their count, so that the response is a smooth function of it (the derivatives of
  // the inversion are those of this sum).
  double width = 2.0 * kPi / rMax;
  for (int k = 0; k < 60 && width > kPi / (4.0 * topThickness); ++k) width /= 2.0;
  const double top = std::min(11.5 / topThickness, 5000.0);
  const int panels =
      std::clamp(static_cast<int>(std::ceil(top / width)), 1, kLoopQuadratureMaxPanels);
  auto panel = [&](double a, double b) {
    for (int i = 0; i < 6; ++i) {
      q.lambda.push_back(a + (b - a) * x[i]);
      q.weight.push_back((b - a) * w[i]);
    }
  };
  // The first panel halved five times towards 0, where the kernel turns on.
  double a = 0.0, b = width / 32.0;
  panel(a, b);
  for (int k = 0; k < 5; ++k) {
    a = b;
    b *= 2.0;
    panel(a, b);
  }
  for (int k = 1; k < panels; ++k) panel(k * width, (k + 1) * width);
  return q;
}

}  // namespace qv::tem
