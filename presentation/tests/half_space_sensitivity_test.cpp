#include "presentation/half_space_sensitivity.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <numbers>

#include "numeric/arrays.h"

namespace qv {
namespace {

constexpr double kPi = std::numbers::pi;

// Adaptive 15-point Gauss-Kronrod quadrature: an interval is halved until the
// difference of its Gauss and Kronrod sums is below the tolerance share of its length.
class Quadrature {
 public:
  explicit Quadrature(std::function<double(double)> f) : f_(std::move(f)) {}

  double Integrate(double a, double b, double tolerance) {
    return Adapt(a, b, tolerance / (b - a), 0);
  }

 private:
  double Adapt(double a, double b, double tolerancePerLength, int depth) {
    double error = 0;
    const double value = Kronrod(a, b, error);
    if (error <= tolerancePerLength * (b - a) || depth >= 40) return value;
    const double m = (a + b) / 2;
    return Adapt(a, m, tolerancePerLength, depth + 1) + Adapt(m, b, tolerancePerLength, depth + 1);
  }

  double Kronrod(double a, double b, double& error) const {
    static constexpr std::array<double, 8> x{
        0.991455371120812639206854697526329, 0.949107912342758524526189684047851,
        0.864864423359769072789712788640926, 0.741531185599394439863864773280788,
        0.586087235467691130294144845693013, 0.405845151377397166906606412076961,
        0.207784955007898467600689403773245, 0.0};
    static constexpr std::array<double, 8> wk{
        0.022935322010529224963732008058970, 0.063092092629978553290700663189204,
        0.104790010322250183839876322541518, 0.140653259715525918745189590510238,
        0.169004726639267902826583426598550, 0.190350578064785409913256402421014,
        0.204432940075298892414161999234649, 0.209482141084727828012999174891714};
    // Gauss weights of the nodes x[1], x[3], x[5], x[7].
    static constexpr std::array<double, 4> wg{
        0.129484966168869693270611432679082, 0.279705391489276667901467771423780,
        0.381830050505118944950369775488975, 0.417959183673469387755102040816327};
    const double c = (a + b) / 2, h = (b - a) / 2;
    const double fc = f_(c);
    double kronrod = wk[7] * fc, gauss = wg[3] * fc;
    for (int i = 0; i < 7; ++i) {
      const double sum =
          f_(c - h * x[static_cast<size_t>(i)]) + f_(c + h * x[static_cast<size_t>(i)]);
      kronrod += wk[static_cast<size_t>(i)] * sum;
      if (i % 2 == 1) gauss += wg[static_cast<size_t>(i / 2)] * sum;
    }
    error = std::abs(kronrod - gauss) * h;
    return kronrod * h;
  }

  std::function<double(double)> f_;
};

// The strike integral of the 3D point-source kernel for current electrode A and
// potential electrode M on the surface, at (x, z):
// integral over y of (r_A . r_M) / (4 pi^2 |r_A|^3 |r_M|^3), over y = t / (1 - t).
double StrikeIntegral(complex a, complex m, double x, double z) {
  auto kernel3d = [&](double y) {
    const double ax = x - a.re, az = z - a.im, mx = x - m.re, mz = z - m.im;
    const double ra2 = ax * ax + y * y + az * az, rm2 = mx * mx + y * y + mz * mz;
    return (ax * mx + y * y + az * mz) / (4 * kPi * kPi * std::pow(ra2, 1.5) * std::pow(rm2, 1.5));
  };
  Quadrature q([&](double t) {
    const double y = t / (1 - t);
    return kernel3d(y) / ((1 - t) * (1 - t));
  });
  const double scale = std::abs(kernel3d(0));
  return 2 * q.Integrate(0, 1, 1e-10 * scale);
}

TEST(EllipticIntegralsKE, EndsAndAgainstTheirIntegrals) {
  double K, E;
  EllipticIntegralsKE(K, E, 0, 1e-12);
  EXPECT_DOUBLE_EQ(K, kPi / 2);
  EXPECT_DOUBLE_EQ(E, kPi / 2);
  EllipticIntegralsKE(K, E, 1, 1e-12);
  EXPECT_EQ(K, 1e40);
  EXPECT_EQ(E, 1);
  EllipticIntegralsKE(K, E, 0.7, 1e-12);
  EXPECT_NEAR(K, 1.8456940, 5e-8);
  EXPECT_NEAR(E, 1.3556611, 5e-8);

  for (double k : {0.1, 0.5, 0.9, 0.999}) {
    EllipticIntegralsKE(K, E, k, 1e-12);
    Quadrature first(
        [k](double t) { return 1 / std::sqrt(1 - k * k * std::sin(t) * std::sin(t)); });
    Quadrature second([k](double t) { return std::sqrt(1 - k * k * std::sin(t) * std::sin(t)); });
    EXPECT_NEAR(K, first.Integrate(0, kPi / 2, 1e-13), 1e-11) << k;
    EXPECT_NEAR(E, second.Integrate(0, kPi / 2, 1e-13), 1e-11) << k;
  }
}

// The kernel of a pair of surface electrodes is the strike integral of the product of
// their point-source fields. Points as far from one electrode as from the other are
// moved off that distance by 1e-5 relative, which the 0.1 % bound covers.
TEST(SensitivityKernel2D, MatchesTheStrikeIntegralOfThePointSourceKernel) {
  struct Case {
    complex a, m;
    double x, z;
  };
  const Case cases[] = {
      {{0, 0}, {10, 0}, 5, 3},      // as far from A as from M
      {{0, 0}, {10, 0}, 2, 1},      // near A
      {{0, 0}, {10, 0}, 9, 4},      // near M
      {{0, 0}, {10, 0}, 5, 0.3},    // shallow between them
      {{0, 0}, {10, 0}, 30, 15},    // far outside
      {{0, 0}, {10, 0}, -6, 8},     // behind A
      {{100, 0}, {112, 0}, 95, 7},  // away from the origin
      {{-40, 0}, {-5, 0}, -20, 2},
  };
  for (const Case& c : cases) {
    const double exact = StrikeIntegral(c.a, c.m, c.x, c.z);
    const double kernel = SensitivityKernel2D(c.m, c.a, c.x, c.z);
    EXPECT_NEAR(kernel, exact, 1e-3 * std::abs(exact)) << c.x << " " << c.z;
  }
}

TEST(SensitivityKernel2D, SymmetricAndUndefinedOnTheElectrodes) {
  const complex p{3, 0}, q{-7, 0};
  for (complex at : {complex{0, 2}, complex{-7, 5}, complex{20, 1}})
    EXPECT_EQ(SensitivityKernel2D(p, q, at.re, at.im), SensitivityKernel2D(q, p, at.re, at.im));
  EXPECT_EQ(SensitivityKernel2D(p, p, 3, 0), NoValue);  // both electrodes and the point
  EXPECT_EQ(SensitivityKernel2D(p, q, 3, 0), NoValue);  // on one electrode
  EXPECT_EQ(SensitivityKernel2D(p, q, -7, 0), NoValue);
}

TEST(HalfSpaceSensitivity, PolePoleIsTheFirstTermAndRecordsAreReciprocal) {
  const complex none{NoValue, 0};
  const complex a{0, 0}, b{30, 0}, m{10, 0}, n{20, 0};
  for (complex at : {complex{5, 2}, complex{15, 6}, complex{-8, 3}, complex{40, 12}}) {
    // Pole-pole: surface current electrode, its image is itself.
    EXPECT_EQ(HalfSpaceSensitivity(m, none, a, none, at.re, at.im),
              SensitivityKernel2D(m, a, at.re, at.im));
    // A buried current electrode: the mean with its image above the surface.
    const complex deep{0, 4};
    EXPECT_DOUBLE_EQ(HalfSpaceSensitivity(m, none, deep, none, at.re, at.im),
                     (SensitivityKernel2D(m, deep, at.re, at.im) +
                      SensitivityKernel2D(m, {0, -4}, at.re, at.im)) /
                         2);
    // Exchanging the current and the potential pair leaves the sensitivity.
    EXPECT_NEAR(HalfSpaceSensitivity(m, n, a, b, at.re, at.im),
                HalfSpaceSensitivity(a, b, m, n, at.re, at.im), 1e-15);
    // The four-electrode record combines the pairs as its potential difference does.
    EXPECT_DOUBLE_EQ(
        HalfSpaceSensitivity(m, n, a, b, at.re, at.im),
        SensitivityKernel2D(m, a, at.re, at.im) - SensitivityKernel2D(n, a, at.re, at.im) -
            SensitivityKernel2D(m, b, at.re, at.im) + SensitivityKernel2D(n, b, at.re, at.im));
  }
  // On an electrode the record has no sensitivity value.
  EXPECT_EQ(HalfSpaceSensitivity(m, n, a, b, 20, 0), NoValue);
  EXPECT_EQ(HalfSpaceSensitivity(none, none, none, none, 5, 5), 0);
}

}  // namespace
}  // namespace qv
