/*
 * Checks the complex arithmetic of numeric/complex.h in two ways. Single cases pin results where
 * the functions follow their own rules, such as quotients of equal operands, exponents beyond 150
 * and logarithms of negative reals. Elsewhere std::complex is the reference: the functions run on
 * a shared set of points beside their standard counterparts, and the difference is held to a
 * relative tolerance. Std carries values over to the standard type for these comparisons.
 */
#include "numeric/complex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <numbers>

#include "numeric/arrays.h"

namespace qv {
namespace {

constexpr double kPi = std::numbers::pi;

std::complex<double> Std(complex c) {
  return {c.re, c.im};
}

// Relative distance of two complex values, measured against the larger magnitude.
double Distance(complex got, std::complex<double> want) {
  // The divisor never falls below 1, so the distance is relative for wanted magnitudes above 1 and
  // absolute below, and a wanted zero causes no division by zero.
  return std::abs(Std(got) - want) / std::max(1.0, std::abs(want));
}

// The origin has no direction and yields the NoValue marker. A negative zero as imaginary part
// counts as plain zero: {-1, -0.0} must give pi, where std::atan2(-0.0, -1.0) gives -pi.
TEST(Complex, ArgumentCoversEveryQuadrantAndAxis) {
  struct Case {
    complex c;
    double arg;
  } cases[] = {
      {{0, 0}, NoValue},   {{-1, 0}, kPi},    {{0, -2}, -kPi / 2},    {{0, 3}, kPi / 2},
      {{2, 0}, 0.0},       {{1, 1}, kPi / 4}, {{-1, 1}, 3 * kPi / 4}, {{-1, -1}, -3 * kPi / 4},
      {{1, -1}, -kPi / 4}, {{-1, -0.0}, kPi},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.c.re << "," << k.c.im);
    EXPECT_DOUBLE_EQ(ComplexArg(k.c), k.arg);
  }
}

// Equal operands give exactly one even for 0 / 0, where IEEE division would give NaN.
TEST(Complex, QuotientsOfEqualValuesAreExactlyOne) {
  const complex zeroByZero = RealDivComplex(0, {0, 0});
  EXPECT_EQ(zeroByZero.re, 1.0);
  EXPECT_EQ(zeroByZero.im, 0.0);
  const complex two = ComplexDivReal({2, 0}, 2);
  EXPECT_EQ(two.re, 1.0);
  EXPECT_EQ(two.im, 0.0);
  const complex zero = ComplexDivReal({0, 0}, 0);
  EXPECT_EQ(zero.re, 1.0);

  const complex half = ComplexDivReal({2, 1}, 2);
  EXPECT_DOUBLE_EQ(half.re, 1.0);
  EXPECT_DOUBLE_EQ(half.im, 0.5);
  const complex negative = ComplexDivReal({3, -6}, -3);
  EXPECT_DOUBLE_EQ(negative.re, -1.0);
  EXPECT_DOUBLE_EQ(negative.im, 2.0);
  EXPECT_LT(Distance(RealDivComplex(2, {1, 1}), 2.0 / std::complex<double>(1, 1)), 1e-15);
  // Only the imaginary part of the first argument divides; the 7 shows that its real part has no
  // influence.
  const complex byImaginary = RealDivImaginary({7, 4}, 2);  // 2 / (4i) = -0.5i
  EXPECT_EQ(byImaginary.re, 0.0);
  EXPECT_DOUBLE_EQ(byImaginary.im, -0.5);
}

TEST(Complex, ExponentialClampsTheRealPartAt150) {
  const complex big = ComplexExp({200, 0});
  const complex at150 = ComplexExp({150, 0});
  EXPECT_EQ(big.re, at150.re);
  EXPECT_EQ(big.im, at150.im);
  EXPECT_DOUBLE_EQ(at150.re, std::exp(150.0));

  // The clamp also holds downwards, so the real part is -e^-150, tested as a ratio because an
  // absolute tolerance would accept any value this small. kPi is not exactly pi: its sine is about
  // 1.2e-16, which leaves an imaginary part near 9e-82 rather than zero.
  const complex tiny = ComplexExp({-200, kPi});
  EXPECT_NEAR(tiny.re / std::exp(-150.0), -1.0, 1e-15);
  EXPECT_LT(std::abs(tiny.im), 1e-80);

  // The clamp reaches through the power and the tangent: no overflow, no NaN.
  const complex t = ComplexTanh({1000, 0.3});
  EXPECT_DOUBLE_EQ(t.re, 1.0);
  EXPECT_NEAR(t.im, 0.0, 1e-15);
  const complex p = ComplexPowReal({10, 0}, 400);  // 10^400 clamps to e^150
  EXPECT_DOUBLE_EQ(p.re, std::exp(150.0));
}

// On the negative real axis the angle is dropped: ln(-2) is ln 2 without i·pi, and the cube root
// of -8 is 2, while the principal value is about 1 + 1.732i. Zero has no finite logarithm, so its
// power is pinned separately.
TEST(Complex, LogarithmAndPowerOfNegativeRealsUseTheMagnitude) {
  const complex ln = ComplexLn({-2, 0});
  EXPECT_DOUBLE_EQ(ln.re, std::log(2.0));
  EXPECT_EQ(ln.im, 0.0);

  const complex root = ComplexPowReal({-8, 0}, 1.0 / 3);
  EXPECT_NEAR(root.re, 2.0, 1e-14);
  EXPECT_EQ(root.im, 0.0);

  const complex zero = ComplexPowReal({0, 0}, 0.5);
  EXPECT_EQ(zero.re, 0.0);
  EXPECT_EQ(zero.im, 0.0);
}

// The principal root has a non-negative real part, so -3-4i gives 1-2i and not -1+2i. A negative
// real gives a positive imaginary root: -4 becomes 2i.
TEST(Complex, SquareRootPicksThePrincipalBranch) {
  struct Case {
    complex c;
    complex root;
  } cases[] = {
      {{-4, 0}, {0, 2}}, {{0, -2}, {1, -1}}, {{0, 2}, {1, 1}},    {{4, 0}, {2, 0}},
      {{0, 0}, {0, 0}},  {{3, 4}, {2, 1}},   {{-3, -4}, {1, -2}}, {{-3, 4}, {1, 2}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.c.re << "," << k.c.im);
    const complex r = ComplexSqrt(k.c);
    EXPECT_NEAR(r.re, k.root.re, 1e-15);
    EXPECT_NEAR(r.im, k.root.im, 1e-15);
  }
}

// The general operations against the standard library's complex numbers over points
// in all four quadrants and of very different magnitudes.
TEST(Complex, OperationsAgreeWithStandardComplex) {
  using Std2 = std::complex<double>;
  // No point lies on the real axis, where ComplexLn and ComplexPowReal depart from the standard
  // results for negative values. The largest real part, 120, stays below the clamp of ComplexExp
  // at 150.
  const complex points[] = {{1.5, -0.25}, {-3, 7}, {-0.002, -0.004}, {120, -30}, {0.7, 1e-9}};
  const complex other{-1.25, 0.5};
  const double x = 2.5;

  struct Unary {
    const char* name;
    std::function<complex(complex)> ours;
    std::function<Std2(Std2)> reference;
    double tolerance;
  } unary[] = {
      {"Exp", ComplexExp, [](Std2 c) { return std::exp(c); }, 1e-15},
      {"Ln", ComplexLn, [](Std2 c) { return std::log(c); }, 1e-15},
      {"Sqrt", ComplexSqrt, [](Std2 c) { return std::sqrt(c); }, 1e-15},
      {"Sqr", ComplexSqr, [](Std2 c) { return c * c; }, 1e-15},
      {"Tanh", ComplexTanh, [](Std2 c) { return std::tanh(c); }, 1e-14},
      {"Conj", ComplexConj, [](Std2 c) { return std::conj(c); }, 0},
      {"Neg", ComplexNeg, [](Std2 c) { return -c; }, 0},
      {"Add", [&](complex c) { return ComplexAdd(c, other); },
       [&](Std2 c) { return c + Std(other); }, 1e-16},
      {"Sub", [&](complex c) { return ComplexSub(c, other); },
       [&](Std2 c) { return c - Std(other); }, 1e-16},
      {"Mul", [&](complex c) { return ComplexMul(c, other); },
       [&](Std2 c) { return c * Std(other); }, 1e-15},
      {"Div", [&](complex c) { return ComplexDiv(c, other); },
       [&](Std2 c) { return c / Std(other); }, 1e-15},
      {"DivBy", [&](complex c) { return ComplexDiv(other, c); },
       [&](Std2 c) { return Std(other) / c; }, 1e-15},
      {"RealDiv", [&](complex c) { return RealDivComplex(x, c); }, [&](Std2 c) { return x / c; },
       1e-15},
      {"DivReal", [&](complex c) { return ComplexDivReal(c, x); }, [&](Std2 c) { return c / x; },
       1e-15},
      {"PowReal", [&](complex c) { return ComplexPowReal(c, 0.37); },
       [&](Std2 c) { return std::pow(c, 0.37); }, 1e-14},
      {"RealAdd", [&](complex c) { return RealAddComplex(x, c); }, [&](Std2 c) { return x + c; },
       1e-16},
      {"AddReal", [&](complex c) { return ComplexAddReal(c, x); }, [&](Std2 c) { return c + x; },
       1e-16},
      {"RealSub", [&](complex c) { return RealSubComplex(x, c); }, [&](Std2 c) { return x - c; },
       1e-16},
      {"SubReal", [&](complex c) { return ComplexSubReal(c, x); }, [&](Std2 c) { return c - x; },
       1e-16},
      {"RealMul", [&](complex c) { return RealMulComplex(x, c); }, [&](Std2 c) { return x * c; },
       1e-16},
      {"MulReal", [&](complex c) { return ComplexMulReal(c, x); }, [&](Std2 c) { return c * x; },
       1e-16},
  };
  for (const complex& c : points) {
    for (const Unary& op : unary) {
      SCOPED_TRACE(testing::Message() << op.name << " of " << c.re << "," << c.im);
      const Std2 want = op.reference(Std(c));
      // The added 1e-300 keeps the bound above zero for the rows whose tolerance is 0.
      EXPECT_LE(std::abs(Std(op.ours(c)) - want), op.tolerance * std::abs(want) + 1e-300);
    }
    EXPECT_NEAR(ComplexAbs(c), std::abs(Std(c)), 1e-16 * std::abs(Std(c)));
    EXPECT_NEAR(ComplexArg(c), std::arg(Std(c)), 1e-16 * kPi);

    // The in-place forms overwrite their first argument, so each starts from a fresh copy of c.
    complex sum = c;
    ComplexAddInPlace(sum, other);
    EXPECT_EQ(Std(sum), Std(c) + Std(other));
    complex difference = c;
    ComplexSubInPlace(difference, other);
    EXPECT_EQ(Std(difference), Std(c) - Std(other));
  }

  const complex unit = ComplexFromAngle(2.0);
  EXPECT_EQ(unit.re, std::cos(2.0));
  EXPECT_EQ(unit.im, std::sin(2.0));
  EXPECT_EQ(ComplexRe(MakeComplex(3, -4)), 3.0);
  EXPECT_EQ(ComplexIm(MakeComplex(3, -4)), -4.0);
}

TEST(Complex, AbsoluteValueOfHugePartsDoesNotOverflow) {
  // The square sum is formed in extended precision, whose range holds it.
  EXPECT_DOUBLE_EQ(ComplexAbs({3e300, 4e300}), 5e300);
  // Here the squares, about 1e-599, would underflow to zero in double and make the magnitude 0.
  EXPECT_DOUBLE_EQ(ComplexAbs({3e-300, -4e-300}), 5e-300);
}

// The rule for equal operands does not apply, as 1 + i differs from 0. Infinity and NaN both pass.
TEST(Complex, DivisionByZeroGivesNonFiniteParts) {
  const complex q = ComplexDiv({1, 1}, {0, 0});
  EXPECT_FALSE(std::isfinite(q.re));
  EXPECT_FALSE(std::isfinite(q.im));
}

}  // namespace
}  // namespace qv
