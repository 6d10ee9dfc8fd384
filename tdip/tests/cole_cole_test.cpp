#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>

#include "engines64/td_transforms.h"
#include "numeric/cole_cole.h"
#include "platform/messages.h"
#include "tdip/res_forward_invers_td.h"

namespace qv {
namespace {

TEST(ColeCole, GivesRho0WithoutPolarisationAndTheClosedFormOtherwise) {
  ResForwardInversTD td(1);
  // m = 0, tau = 0 or omega = 0: rho0 whatever the other parameters.
  struct Plain {
    double omega, m, tau, c;
  } plain[] = {
      {1.0, 0.0, 1.0, 0.5}, {1e4, 0.0, 3.0, 1.0}, {2.0, 0.5, 0.0, 0.5}, {0.0, 0.7, 2.0, 0.3}};
  for (const Plain& p : plain) {
    td.Omega = p.omega;
    const complex r = td.ColeColeResistivity(100.0, p.m, p.tau, p.c);
    EXPECT_DOUBLE_EQ(r.re, 100.0);
    EXPECT_DOUBLE_EQ(r.im, 0.0);
  }
  td.Omega = 1.0;
  complex r = td.ColeColeResistivity(100.0, 0.5, 1.0, 1.0);
  EXPECT_NEAR(r.re, 75.0, 1e-12);
  EXPECT_NEAR(r.im, -25.0, 1e-12);
  r = td.ColeColeResistivity(100.0, 0.5, 1.0, 0.5);
  EXPECT_NEAR(r.re, 75.0, 1e-12);
  EXPECT_NEAR(r.im, -10.355339059327378, 1e-12);

  // Against std::complex over a spread of frequencies and exponents.
  for (double omega : {1e-3, 0.1, 10.0, 1e3}) {
    for (double c : {0.1, 0.5, 0.9}) {
      td.Omega = omega;
      const std::complex<double> z(0.0, omega * 0.2);
      const std::complex<double> expect = 30.0 * (1.0 - 0.3 * (1.0 - 1.0 / (1.0 + std::pow(z, c))));
      r = td.ColeColeResistivity(30.0, 0.3, 0.2, c);
      EXPECT_NEAR(r.re, expect.real(), 1e-12 * 30.0);
      EXPECT_NEAR(r.im, expect.imag(), 1e-12 * 30.0);
    }
  }
}

// Without "Lim based inv" every kind steps on the logarithmic scale the time-domain
// engine steps on: ln x, and ln(m + 0.001) for the chargeability, so that a step towards
// m = 0 slows down (dm/dp = m + 0.001) without stopping at it. The engine's transforms
// are the same functions.
TEST(LogScale, WithoutLimBasedInvEveryKindStepsAsTheEngineSteps) {
  for (const bool linear : {true, false}) {
    ResForwardInversTD td(1);
    td.TDLinearParams = linear;
    td.TDLimitBased = false;
    const double values[] = {150.0, 0.02, 0.3, 0.5};
    for (int kind = 0; kind < kColeColeKinds; ++kind) {
      SCOPED_TRACE(kind);
      const double x = values[kind];
      const double shift = kind == KindChargeability ? 0.001 : 0.0;
      EXPECT_DOUBLE_EQ(td.ToModelParam(kind, x), std::log(x + shift));
      EXPECT_NEAR(td.FromModelParam(kind, td.ToModelParam(kind, x)), x, 1e-15 * (1.0 + x));
      EXPECT_DOUBLE_EQ(td.ModelParamDerivative(kind, x), x + shift);
      EXPECT_DOUBLE_EQ(td.ToModelParam(kind, x), engine64::td::ToParamTD(kind, x));
      EXPECT_DOUBLE_EQ(td.ModelParamDerivative(kind, x), engine64::td::ParamSlopeTD(kind, x));
      // dx/dp against a central difference of the inverse.
      const double p = td.ToModelParam(kind, x), h = 1e-6;
      EXPECT_NEAR((td.FromModelParam(kind, p + h) - td.FromModelParam(kind, p - h)) / (2 * h),
                  td.ModelParamDerivative(kind, x), 1e-8 * (1.0 + x));
    }
    // m = 0 is a finite parameter, and no parameter maps below it by more than the shift.
    EXPECT_TRUE(std::isfinite(td.ToModelParam(KindChargeability, 0.0)));
    EXPECT_GE(td.FromModelParam(KindChargeability, -50.0), -0.001);
  }
}

// A bounded transform of resistivity 1 .. 100 Ohm m (ln inner scale).
ParamTransform Resistivity1To100() {
  ParamTransform t;
  EXPECT_TRUE(t.Init(true, 0.0, 1.0, 100.0));
  return t;
}

TEST(BoundedTransform, HasTheScaleOffsetAndEndValuesOfItsRange) {
  const ParamTransform t = Resistivity1To100();
  EXPECT_NEAR(t.Scale, 2.64167, 5e-6);
  EXPECT_NEAR(t.Offset, 2.30259, 5e-6);
  EXPECT_NEAR(t.Forward(1.0), -0.59958, 5e-6);
  EXPECT_NEAR(t.Forward(100.0), 5.20475, 5e-6);
  EXPECT_NEAR(t.Forward(1.0), t.Offset - t.Scale * std::atanh(0.8), 1e-12);
  // Far outside the range u is held at -+0.9999.
  EXPECT_NEAR(t.Forward(1e-6), t.Offset + t.Scale * std::atanh(-0.9999), 1e-12);
  EXPECT_NEAR(t.Forward(1e9), t.Offset + t.Scale * std::atanh(0.9999), 1e-12);
  EXPECT_TRUE(std::isfinite(t.Forward(0.0)));
  EXPECT_NEAR(t.Inverse(t.Forward(7.5)), 7.5, 1e-12);
}

TEST(BoundedTransform, AnyParameterMapsInsideTheWidenedRange) {
  ParamTransform kinds[3];
  ASSERT_TRUE(kinds[0].Init(true, 0.0, 1.0, 100.0));   // ln
  ASSERT_TRUE(kinds[1].Init(true, 1.0, 0.0, 0.3));     // signed logarithm
  ASSERT_TRUE(kinds[2].Init(false, 0.0, 0.05, 0.95));  // identity
  std::mt19937 random(7);
  std::uniform_real_distribution<double> any(-40.0, 40.0);
  for (const ParamTransform& t : kinds) {
    const double L = t.InnerLower, U = t.InnerUpper;
    for (int i = 0; i < 200; ++i) {
      const double y = t.Inner(t.Inverse(any(random)));
      EXPECT_GT(y, L - (U - L) / 8.0 - 1e-12);
      EXPECT_LT(y, U + (U - L) / 8.0 + 1e-12);
    }
  }
}

TEST(BoundedTransform, DerivativeMatchesACentralDifference) {
  ParamTransform kinds[3];
  ASSERT_TRUE(kinds[0].Init(true, 0.0, 1.0, 100.0));
  ASSERT_TRUE(kinds[1].Init(true, 1.0, 0.0, 0.3));
  ASSERT_TRUE(kinds[2].Init(false, 0.0, 0.05, 0.95));
  const double xs[3][3] = {{1.5, 10.0, 80.0}, {0.01, 0.1, 0.25}, {0.1, 0.5, 0.9}};
  for (int k = 0; k < 3; ++k) {
    for (double x : xs[k]) {
      const ParamTransform& t = kinds[k];
      const double p = t.Forward(x), h = 1e-5;
      const double difference = (t.Inverse(p + h) - t.Inverse(p - h)) / (2.0 * h);
      // dx/dT of the signed logarithm uses 2.3026 for ln 10 (5e-6 relative).
      EXPECT_NEAR(t.Derivative(x), difference, 2e-5 * std::fabs(difference)) << k << " " << x;
    }
  }
}

// Two groups of one cell each, every kind inverted, resistivity starts 100 and 200.
void TwoGroups(ResForwardInversTD& td) {
  td.ResGrid = {{100.0}, {200.0}};
  td.ChargeGrid = {{0.1}, {0.2}};
  td.TauGrid = {{1.0}, {2.0}};
  td.ExpGrid = {{0.5}, {0.6}};
  td.ParamCells = {Points{IntPoint{0, 0}}, Points{IntPoint{1, 0}}};
  td.ParamGroup = {0, 1};
  td.CellsPerParam = 2;
  td.InvertParam = {true, true, true, true};
  td.TDLimitBased = true;
  td.LayoutModelVector();
  td.BuildParamBounds();
}

TEST(SetupParamTransforms, RelativeLimitsSpanTheBoundsOfEveryGroup) {
  ResForwardInversTD td(1);
  td.ParamLimits[KindResistivity] = {-50.0, -50.0};
  td.ParamLimits[KindChargeability] = {0.0, -50.0};
  TwoGroups(td);
  platform::ScriptedMessages messages;
  {
    platform::ScopedMessageHandler scoped(messages);
    EXPECT_TRUE(td.SetupParamTransforms());
  }
  EXPECT_TRUE(messages.Messages().empty());
  const ParamTransform& res = td.ParamTransforms[KindResistivity];
  EXPECT_DOUBLE_EQ(res.Lower, 50.0);
  EXPECT_DOUBLE_EQ(res.Upper, 300.0);
  EXPECT_TRUE(res.Usable());
  EXPECT_DOUBLE_EQ(td.ParamTransforms[KindChargeability].Lower, 0.0);
  EXPECT_DOUBLE_EQ(td.ParamTransforms[KindChargeability].Upper, 0.3);
  EXPECT_DOUBLE_EQ(td.ParamTransforms[KindTau].Upper, 20.0);
  EXPECT_TRUE(std::isfinite(td.ToModelParam(KindResistivity, 100.0)));
  EXPECT_NEAR(td.FromModelParam(KindResistivity, td.ToModelParam(KindResistivity, 120.0)), 120.0,
              1e-10);
}

TEST(SetupParamTransforms, RefusesAnEmptyRangeNamingTheParameter) {
  struct Case {
    int kind;
    td::boundpair limits;
    const char* name;
  } cases[] = {
      {KindTau, {2.0, 2.0}, "time constant"},                // lower = upper
      {KindExponent, {0.9, 0.1}, "exponent"},                // lower above upper
      {KindResistivity, {0.0, 100.0}, "resistivity"},        // ln 0
      {KindChargeability, {-50.0, -50.0}, "chargeability"},  // around a start of 0
  };
  for (const Case& c : cases) {
    ResForwardInversTD td(1);
    td.ParamLimits[c.kind] = c.limits;
    TwoGroups(td);
    td.ChargeGrid = {{0.0}, {0.0}};
    platform::ScriptedMessages messages;
    {
      platform::ScopedMessageHandler scoped(messages);
      EXPECT_FALSE(td.SetupParamTransforms()) << c.name;
    }
    const std::vector<std::string> shown = messages.Messages();
    ASSERT_EQ(shown.size(), 1u) << c.name;
    EXPECT_NE(shown[0].find(c.name), std::string::npos) << shown[0];
    EXPECT_FALSE(td.ParamTransforms[c.kind].Usable());
    // Without "Lim based inv" nothing is refused: the kind steps on its logarithm.
    td.TDLimitBased = false;
    EXPECT_TRUE(td.SetupParamTransforms()) << c.name;
    const double x = c.kind == KindResistivity ? 150.0 : 0.4;
    EXPECT_DOUBLE_EQ(td.ToModelParam(c.kind, x), ColeColeLogParam(c.kind, x)) << c.name;
  }
}

}  // namespace
}  // namespace qv
