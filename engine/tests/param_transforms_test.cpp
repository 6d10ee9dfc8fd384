/*
 * Checks the scales that carry a resistivity or polarizability to an inversion unknown and back,
 * from the bare formulas up to the engine. The pseudo-log functions come first, then
 * BoundedTransform, which takes a physical value to an inner value (linear, ln or pseudo-log) and
 * stretches that with atanh between limits. The last tests go through ResForwardInvers: settings
 * are applied, the IP coefficient and run mode are set on the engine, and ConfigureTransforms then
 * accepts them or refuses with a message. Derivatives are compared with central differences of the
 * inverse, so they mean physical change per unit of model change.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/param_transforms.h"
#include "engine/pseudo_log.h"
#include "engine/tests/inversion_test_support.h"

namespace qv {
namespace {

using inversion_testing::InversionCalc;

TEST(PseudoLog, NoValueCoefficientIsTheIdentity) {
  for (double v : {-3.5, 0.0, 2.0, 1e6}) {
    EXPECT_EQ(PseudoLog(NoValue, v), v);
    EXPECT_EQ(PseudoLogInverse(NoValue, v), v);
    EXPECT_EQ(PseudoLogDerivative(NoValue, v), 1.0);
  }
}

TEST(PseudoLog, OddInverseAndDerivativeAgainstDifferences) {
  EXPECT_EQ(PseudoLog(2.0, 0.0), 0.0);
  // The scale's own constant, not ln 10.
  EXPECT_EQ(PseudoLogDerivative(1.0, 0.0), 2.3026);
  for (double c : {0.01, 1.0, 40.0})
    for (double v : {-250.0, -0.3, 0.0, 0.7, 12.0, 5000.0}) {
      const double u = PseudoLog(c, v);
      // Exact equality: the negative side must round just like the positive one.
      EXPECT_EQ(PseudoLog(c, -v), -u);
      // The tolerance is relative above 1 and absolute below it, so v = 5000 may be off by 5e-9
      // and v = 0 by 1e-12.
      EXPECT_NEAR(PseudoLogInverse(c, u), v, 1e-12 * std::max(1.0, std::abs(v)));
      // dv/du of the inverse by central differences; 2.3026 differs from ln 10 by 2e-6.
      const double h = 1e-6;
      const double fd = (PseudoLogInverse(c, u + h) - PseudoLogInverse(c, u - h)) / (2 * h);
      // The derivative takes the physical value v, although it differentiates with respect to u.
      EXPECT_NEAR(PseudoLogDerivative(c, v) / fd, 1.0, 1e-5) << "c " << c << " v " << v;
    }
}

// Arguments of BoundedTransform::Init. The limits are physical values; c = 0 with useLog selects
// the pure ln scale, and without useLog the inner value is the physical value itself.
struct TransformCase {
  const char* what;
  bool useLog;
  double lower, upper, c;
};

const std::vector<TransformCase> kTransforms = {
    {"resistivity, ln scale", true, 1.0, 1000.0, 0.0},
    {"polarizability, linear", false, 0.0, 99.0, 1.0},
    {"polarizability, pseudo-log", true, 0.0, 50.0, 2.0},
    {"signed values, linear", false, -5.0, 5.0, 1.0},
};

// The physical value whose inner value is m.
double FromInner(const BoundedTransform& t, double m) {
  if (!t.UseLog) return m;
  return t.LinLog == 0.0 ? std::exp(m) : PseudoLogInverse(t.LinLog, m);
}

// With a = k(2p - 1) and k = 0.85, the fractions 0.2, 0.5 and 0.8 give a = -0.51, 0 and 0.51.
// Forward can return m at all three because Offset is the midpoint and Scale is 0.3 d /
// atanh(0.51), about 0.533 d.
TEST(BoundedTransform, ReproducesTheInnerValueAt20And50And80Percent) {
  for (const TransformCase& tc : kTransforms) {
    BoundedTransform t;
    t.Init(tc.useLog, tc.lower, tc.upper, tc.c);
    ASSERT_TRUE(t.Usable()) << tc.what;
    const double d = t.Upper - t.Lower;
    for (double p : {0.2, 0.5, 0.8}) {
      const double m = t.Lower + p * d;
      EXPECT_NEAR(t.Forward(FromInner(t, m)), m, 1e-12 * std::max(1.0, std::abs(m)))
          << tc.what << " at " << p;
    }
  }
}

TEST(BoundedTransform, ForwardOfInverseAndDerivativeAgainstDifferences) {
  for (const TransformCase& tc : kTransforms) {
    BoundedTransform t;
    t.Init(tc.useLog, tc.lower, tc.upper, tc.c);
    // s counts Scales from Offset, so a = tanh(s). At s = 3 that is 0.995, which must stay inside
    // the clamp or Forward could not give y back.
    for (double s : {-2.5, -1.0, -0.2, 0.0, 0.6, 1.7, 3.0}) {
      const double y = t.Offset + s * t.Scale;
      EXPECT_NEAR(t.Forward(t.Inverse(y)), y, 1e-9 * std::max(1.0, std::abs(y))) << tc.what;
      // A step proportional to Scale gives the same relative resolution for narrow and wide
      // limits.
      const double h = 1e-5 * std::abs(t.Scale);
      const double fd = (t.Inverse(y + h) - t.Inverse(y - h)) / (2 * h);
      const double x = t.Inverse(y);
      // The pseudo-log scale's 2.3026 stands 7e-6 off ln 10.
      EXPECT_NEAR(t.Derivative(x) / fd, 1.0, 1e-5) << tc.what << " y " << y;
    }
  }
}

TEST(BoundedTransform, ClampsAtTheEdgesAndStaysInsideTheWidenedRange) {
  for (const TransformCase& tc : kTransforms) {
    BoundedTransform t;
    t.Init(tc.useLog, tc.lower, tc.upper, tc.c);
    const double d = t.Upper - t.Lower, k = kTransformSqueeze;
    const double top = std::atanh(kTransformClamp) * t.Scale + t.Offset;
    const double bottom = std::atanh(-kTransformClamp) * t.Scale + t.Offset;
    // The limits themselves map to a = -+0.85, values far beyond to the clamp.
    EXPECT_NEAR(t.Forward(FromInner(t, t.Upper)), std::atanh(k) * t.Scale + t.Offset,
                1e-9 * std::abs(t.Scale))
        << tc.what;
    // Ten ranges outside, a would be 21 * 0.85 = 17.85, where atanh is undefined; the clamp keeps
    // the result finite.
    EXPECT_NEAR(t.Forward(FromInner(t, t.Upper + 10 * d)), top, 1e-9 * std::abs(top)) << tc.what;
    EXPECT_NEAR(t.Forward(FromInner(t, t.Lower - 10 * d)), bottom, 1e-9 * std::abs(bottom))
        << tc.what;
    // Inner distance from a limit to where a reaches 1. For k = 0.85 it is about 0.088 d, so
    // limits -5 and 5 widen to about -5.88 and 5.88.
    const double w = d * (1 / (2 * k) - 0.5);
    // tanh(8) is still distinguishable from 1 in double precision, so the strict comparisons below
    // can hold.
    for (double s : {-8.0, 8.0}) {
      const double m = t.Inner(t.Inverse(t.Offset + s * t.Scale));
      EXPECT_GT(m, t.Lower - w) << tc.what;
      EXPECT_LT(m, t.Upper + w) << tc.what;
    }
    // The derivative dies out towards the widened edges and at the midpoint is
    // d/(2k Scale) times dx/dm.
    EXPECT_LT(std::abs(t.Derivative(FromInner(t, t.Upper + 0.999 * w))),
              0.01 * std::abs(t.Derivative(FromInner(t, t.Upper))))
        << tc.what;
    // At the midpoint a = 0, so the factor 1 - a^2 of the tanh derivative is 1 and the plain chain
    // rule remains. On the ln scale dx/dm is x itself.
    const double mid = t.Lower + 0.5 * d, xm = FromInner(t, mid);
    const double dxdm =
        !t.UseLog ? 1.0 : (t.LinLog == 0.0 ? xm : PseudoLogDerivative(t.LinLog, xm));
    const double expected = d / (2 * k * t.Scale) * dxdm;
    EXPECT_NEAR(t.Derivative(xm), expected, 1e-10 * std::abs(expected)) << tc.what;
  }
}

TEST(ParameterTransforms, UnboundedRegimeIsLogAndPseudoLog) {
  InversionCalc f;
  ResForwardInvers& calc = f.calc;
  calc.transforms.BoundedInversion = false;
  calc.ipPseudoLogCoefficient = 3.0;
  EXPECT_DOUBLE_EQ(calc.ResToModel(50.0), std::log(50.0));
  EXPECT_DOUBLE_EQ(calc.ModelToRes(std::log(50.0)), 50.0);
  EXPECT_EQ(calc.ResDerivative(50.0), 50.0);
  EXPECT_EQ(calc.IPToModel(7.0), PseudoLog(3.0, 7.0));
  EXPECT_EQ(calc.ModelToIP(0.5), PseudoLogInverse(3.0, 0.5));
  EXPECT_EQ(calc.IPDerivative(7.0), PseudoLogDerivative(3.0, 7.0));
  // The unbounded methods follow the coefficient as it stands at the call; no ConfigureTransforms
  // is needed after changing it.
  calc.ipPseudoLogCoefficient = NoValue;
  EXPECT_EQ(calc.IPToModel(7.0), 7.0);
  EXPECT_EQ(calc.IPDerivative(7.0), 1.0);
}

TEST(ParameterTransforms, ConfigureTransformsFromTheCommonLimits) {
  InversionCalc f;
  CalcSettings s;
  s.Limbasedinv1 = true;
  s.minres0 = 10.0;
  s.maxres0 = 1000.0;
  s.minres1 = 0.0;
  s.maxres1 = 40.0;
  f.Apply(s);
  f.calc.ipPseudoLogCoefficient = NoValue;
  // Reads both the applied settings and the coefficient, so it has to come after them. The suffix
  // 0 limits go to resistivity, the suffix 1 limits to polarizability.
  ASSERT_TRUE(f.calc.ConfigureTransforms());
  const ParameterTransforms& t = f.calc.transforms;
  EXPECT_TRUE(t.BoundedInversion);
  EXPECT_TRUE(t.ResistivityTransform.UseLog);
  // Lower and Upper are stored as inner values: ln 10 here, but a plain 40 on the linear IP scale
  // below.
  EXPECT_DOUBLE_EQ(t.ResistivityTransform.Lower, std::log(10.0));
  EXPECT_FALSE(t.PolarizabilityTransform.UseLog);  // linear IP scale
  EXPECT_EQ(t.PolarizabilityTransform.Upper, 40.0);
  // Bounded: the engine's methods go through the records.
  EXPECT_EQ(f.calc.ResToModel(70.0), t.ResistivityTransform.Forward(70.0));
  EXPECT_EQ(f.calc.ModelToIP(1.0), t.PolarizabilityTransform.Inverse(1.0));
  EXPECT_TRUE(f.messages.Log().empty());
}

// The run mode decides which limits count: ipMode 0 checks resistivity, ipMode 1 polarizability,
// and neither pair matters without bounds. An IP coefficient that is set must be positive even
// then, while NoValue is accepted as the linear scale.
TEST(ParameterTransforms, UnusableLimitsAreRefusedBeforeTheRun) {
  struct Case {
    const char* what;
    bool bounded;
    int ipMode;
    double minres0, maxres0, minres1, maxres1, c;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"equal resistivity limits", true, 0, 100, 100, 0, 99, NoValue, false},
      {"resistivity lower limit 0 on the ln scale", true, 0, 0, 100, 0, 99, NoValue, false},
      {"negative resistivity lower limit", true, 0, -1, 100, 0, 99, NoValue, false},
      {"unset resistivity limits", true, 0, NoValue, NoValue, 0, 99, NoValue, false},
      {"equal limits without bounds", false, 0, 100, 100, 0, 99, NoValue, true},
      {"resistivity run ignores the IP limits", true, 0, 1, 100, 5, 5, NoValue, true},
      {"equal IP limits", true, 1, 1, 100, 5, 5, NoValue, false},
      {"IP coefficient 0 under bounds", true, 1, 1, 100, 0, 50, 0.0, false},
      {"IP coefficient 0 without bounds", false, 1, 1, 100, 0, 50, 0.0, false},
      {"negative IP coefficient", false, 1, 1, 100, 0, 50, -1.0, false},
      {"IP pseudo-log between 0 and 50", true, 1, 1, 100, 0, 50, 2.0, true},
      {"IP run ignores the resistivity limits", true, 1, 7, 7, 0, 50, NoValue, true},
  };
  for (const Case& tc : cases) {
    InversionCalc f;
    CalcSettings s;
    s.Limbasedinv1 = tc.bounded;
    s.minres0 = tc.minres0;
    s.maxres0 = tc.maxres0;
    s.minres1 = tc.minres1;
    s.maxres1 = tc.maxres1;
    f.Apply(s);
    f.calc.ipMode = tc.ipMode;
    f.calc.ipPseudoLogCoefficient = tc.c;
    EXPECT_EQ(f.calc.ConfigureTransforms(), tc.accepted) << tc.what;
    // A refusal gives exactly one message, an acceptance none.
    EXPECT_EQ(f.messages.Messages().size(), tc.accepted ? 0u : 1u) << tc.what;
    if (tc.accepted && tc.bounded) {
      // Probes the record of the quantity being inverted, since the other one may have been given
      // equal limits such as 5 and 5. The probes 30 and 3 lie inside the accepted limits.
      const BoundedTransform& used = tc.ipMode == 1 ? f.calc.transforms.PolarizabilityTransform
                                                    : f.calc.transforms.ResistivityTransform;
      EXPECT_TRUE(std::isfinite(used.Forward(tc.ipMode == 1 ? 3.0 : 30.0))) << tc.what;
    }
  }
}

// A resistivity run alone accepts equal IP limits, as the table above shows. With IP as
// cross-gradient partner they count too, so 20 and 20 are refused; the resistivity limits are
// usable here, and the single message must name polarizability.
TEST(ParameterTransforms, PartnerIPOfAResistivityRunNeedsUsableIPLimits) {
  InversionCalc f;
  CalcSettings s;
  s.Limbasedinv1 = true;
  s.minres0 = 1;
  s.maxres0 = 100;
  s.minres1 = 20;
  s.maxres1 = 20;
  f.Apply(s);
  f.calc.ipPseudoLogCoefficient = NoValue;
  f.calc.crossGradientJoint = true;
  f.calc.jointTerms.ChoosePartner(PartnerKind::IP);
  EXPECT_FALSE(f.calc.ConfigureTransforms());
  ASSERT_EQ(f.messages.Messages().size(), 1u);
  EXPECT_NE(f.messages.Messages()[0].find("polarizability"), std::string::npos);
}

}  // namespace
}  // namespace qv
