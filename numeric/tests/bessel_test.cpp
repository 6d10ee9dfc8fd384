#include "numeric/bessel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace qv {
namespace {

// Log-spaced arguments from 1e-3 to 50 with the switch points and their neighbours.
std::vector<double> Arguments() {
  std::vector<double> xs;
  for (int k = 0; k <= 600; ++k) xs.push_back(1e-3 * std::pow(5e4, k / 600.0));
  for (double x : {2.0, 3.75}) {
    xs.push_back(std::nextafter(x, 0.0));
    xs.push_back(x);
    xs.push_back(std::nextafter(x, 10.0));
  }
  return xs;
}

// The handbook's approximations against the standard library's special functions.
// The tolerances are what the approximations guarantee, relative: the bound of the
// large-argument forms of I0 and I1 is 1.9e-7 and 2.2e-7 on e^-x·sqrt(x)·I, about
// 0.4, hence 5e-7 and 6e-7; K0 and K1 stay within 2e-7 (the small-argument K0 form
// holds 1e-8 absolute, 1e-7 relative at x = 2, and 9.8.6 1.9e-7 on a value >= 1);
// the ratio carries the errors of both. Measured worst cases: I0 3.0e-7, I1 3.4e-7,
// K0 1.5e-7, K1 1.7e-7, K1/K0 3.1e-7.
TEST(Bessel, MatchesReferenceFunctionsFrom1em3To50) {
  struct Case {
    const char* name;
    std::function<double(double)> ours;
    std::function<double(double)> reference;
    double tolerance;
  } cases[] = {
      {"I0", BesselI0, [](double x) { return std::cyl_bessel_i(0.0, x); }, 5e-7},
      {"I1", BesselI1, [](double x) { return std::cyl_bessel_i(1.0, x); }, 6e-7},
      {"K0", BesselK0, [](double x) { return std::cyl_bessel_k(0.0, x); }, 2e-7},
      {"K1", BesselK1, [](double x) { return std::cyl_bessel_k(1.0, x); }, 2e-7},
      {"K1/K0", BesselK1K0Ratio,
       [](double x) { return std::cyl_bessel_k(1.0, x) / std::cyl_bessel_k(0.0, x); }, 4e-7},
  };
  for (const Case& c : cases) {
    double worst = 0;
    double worstAt = 0;
    for (double x : Arguments()) {
      const double want = c.reference(x);
      const double error = std::abs(c.ours(x) - want) / std::abs(want);
      if (error > worst) {
        worst = error;
        worstAt = x;
      }
    }
    EXPECT_LT(worst, c.tolerance) << c.name << " at x = " << worstAt;
  }
}

TEST(Bessel, KnownValues) {
  EXPECT_NEAR(BesselK0(1), 0.4210244382, 1e-7 * 0.4210244382);
  EXPECT_NEAR(BesselK1(1), 0.6019072302, 1e-7 * 0.6019072302);
  EXPECT_NEAR(BesselI0(1), 1.2660658778, 1e-7 * 1.2660658778);
  EXPECT_EQ(BesselI0(0), 1.0);
  EXPECT_EQ(BesselI1(0), 0.0);
}

TEST(Bessel, SymmetryOfIAndContinuityAcrossTheSwitchPoints) {
  for (double x : {0.3, 2.0, 3.7, 3.75, 5.0, 20.0}) {
    EXPECT_EQ(BesselI1(-x), -BesselI1(x)) << x;
    EXPECT_EQ(BesselI0(-x), BesselI0(x)) << x;
  }
  struct Switch {
    const char* name;
    std::function<double(double)> f;
    double at;
    double tolerance;
  } switches[] = {
      {"I0", BesselI0, 3.75, 5e-7},          {"I1", BesselI1, 3.75, 6e-7},
      {"K0", BesselK0, 2.0, 2e-7},           {"K1", BesselK1, 2.0, 2e-7},
      {"K1/K0", BesselK1K0Ratio, 2.0, 3e-7},
  };
  for (const Switch& s : switches) {
    const double below = s.f(s.at < 3 ? s.at : std::nextafter(s.at, 0.0));  // small form
    const double above = s.f(s.at < 3 ? s.at + 1e-7 : s.at);                // large form
    EXPECT_NEAR(above / below, 1.0, s.tolerance) << s.name;
  }
}

TEST(Bessel, RatioMatchesTheQuotientOfKFunctions) {
  for (double x : {1e-3, 0.1, 0.5, 1.0, 1.9, 2.0, 2.5, 5.0, 30.0}) {
    EXPECT_NEAR(BesselK1K0Ratio(x) / (BesselK1(x) / BesselK0(x)), 1.0, 1e-7) << x;
  }
  // Formed without e^-x, the ratio stays finite where K0 and K1 underflow.
  EXPECT_EQ(BesselK0(800), 0.0);
  EXPECT_NEAR(BesselK1K0Ratio(800), 1.0 + 1 / 1600.0, 1e-6);
}

// The double-precision forms are the same approximations: they may differ from the
// extended-precision ones by rounding only, on both sides of the switch point and out
// to where K0 underflows.
TEST(Bessel, FastFormsAgreeWithTheExtendedOnesToRounding) {
  std::vector<double> xs = Arguments();
  for (double x : {60.0, 200.0, 700.0}) xs.push_back(x);
  for (double x : xs) {
    EXPECT_NEAR(BesselK0Fast(x) / BesselK0(x), 1.0, 1e-14) << x;
    EXPECT_NEAR(BesselK1K0RatioFast(x) / BesselK1K0Ratio(x), 1.0, 1e-14) << x;
  }
  EXPECT_NEAR(BesselK1K0RatioFast(800), BesselK1K0Ratio(800), 1e-15);

  // The array form, in pairs and quadruples of mixed branches and an odd tail.
  std::vector<double> k0 = xs;
  BesselK0FastArray(k0.data(), static_cast<int>(k0.size()));
  for (std::size_t i = 0; i < xs.size(); ++i)
    EXPECT_NEAR(k0[i] / BesselK0(xs[i]), 1.0, 1e-14) << xs[i];
  // Beyond 700 K0 is no normal double; a negative argument has no K0.
  double special[5] = {800.0, 1e299, 0.5, -1.0, 3.0};
  BesselK0FastArray(special, 5);
  EXPECT_LT(special[0], 1e-300);
  EXPECT_LT(special[1], 1e-300);
  EXPECT_NEAR(special[2] / BesselK0(0.5), 1.0, 1e-14);
  EXPECT_TRUE(std::isnan(special[3]));
  EXPECT_NEAR(special[4] / BesselK0(3.0), 1.0, 1e-14);
}

TEST(Bessel, KIsNotFiniteAtAndBelowZero) {
  EXPECT_FALSE(std::isfinite(BesselK0(0)));
  EXPECT_FALSE(std::isfinite(BesselK1(0)));
  EXPECT_FALSE(std::isfinite(BesselK1K0Ratio(-1)));
  EXPECT_FALSE(std::isfinite(BesselK0Fast(0)));
  EXPECT_FALSE(std::isfinite(BesselK1K0RatioFast(-1)));
}

}  // namespace
}  // namespace qv
