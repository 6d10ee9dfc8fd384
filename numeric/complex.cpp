/*
 * Computes magnitudes, angles, quotients, exponentials, logarithms and roots of complex numbers,
 * without shared state. Several build on one another: ComplexPowReal scales the result of
 * ComplexLn, which uses ComplexAbs and ComplexArg, and passes it to ComplexExp; ComplexTanh
 * divides combinations of two ComplexExp results.
 */
#include "numeric/complex.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "numeric/arrays.h"

namespace qv {

namespace {

// Intermediate results are formed in the widest floating type; each stored part is
// rounded to double once.
using Extended = long double;

constexpr Extended kPi = std::numbers::pi_v<Extended>;

complex Rounded(Extended re, Extended im) {
  return complex{static_cast<double>(re), static_cast<double>(im)};
}

// Keeps e^re finite: the MT and time-domain formulas feed it large arguments whose
// exponentials only ever appear in ratios.
constexpr double kExpClamp = 150.0;

}  // namespace

complex ComplexFromAngle(double a) {
  return complex{std::cos(a), std::sin(a)};
}

double ComplexAbs(complex c) {
  const Extended re = c.re;
  const Extended im = c.im;
  return static_cast<double>(std::sqrt(re * re + im * im));
}

double ComplexArg(complex c) {
  const Extended re = c.re;
  const Extended im = c.im;
  if (re > 0) {
    if (im == 0) return 0.0;
    return static_cast<double>(std::atan(im / re));
  }
  if (re < 0) {
    // atan sees only the ratio, so the left half plane needs a shift by pi: (-1, 1) gives -pi/4 +
    // pi = 3 pi/4.
    if (im > 0) return static_cast<double>(std::atan(im / re) + kPi);
    if (im < 0) return static_cast<double>(std::atan(im / re) - kPi);
    return std::numbers::pi;
  }
  if (re == 0) {
    if (im > 0) return std::numbers::pi / 2;
    if (im < 0) return -std::numbers::pi / 2;
    if (im == 0) return NoValue;
  }
  return std::numeric_limits<double>::quiet_NaN();  // a NaN part
}

complex ComplexSqr(complex c) {
  const Extended re = c.re;
  const Extended im = c.im;
  return Rounded(re * re - im * im, 2 * re * im);
}

complex ComplexDiv(complex a, complex b) {
  const Extended br = b.re;
  const Extended bi = b.im;
  const Extended q = 1 / (br * br + bi * bi);
  return Rounded(q * (br * a.re + bi * a.im), q * (br * a.im - bi * a.re));
}

complex RealDivComplex(double x, complex c) {
  if (c.re == x && c.im == 0) return complex{1.0, 0.0};
  const Extended re = c.re;
  const Extended im = c.im;
  const double q = static_cast<double>(1 / (re * re + im * im));
  return Rounded(x * re * q, -x * im * q);
}

complex ComplexDivReal(complex c, double x) {
  if (c.re == x && c.im == 0) return complex{1.0, 0.0};
  const Extended xe = x;
  const double q = static_cast<double>(1 / (xe * xe));
  return Rounded(c.re * xe * q, xe * c.im * q);
}

complex RealDivImaginary(complex c, double x) {
  return complex{0.0, static_cast<double>(-static_cast<Extended>(x) / c.im)};
}

complex ComplexExp(complex c) {
  double r = c.re;
  if (r > kExpClamp) r = kExpClamp;
  if (r < -kExpClamp) r = -kExpClamp;
  const double e = static_cast<double>(std::exp(static_cast<Extended>(r)));
  const Extended im = c.im;
  return Rounded(std::cos(im) * e, std::sin(im) * e);
}

complex ComplexLn(complex c) {
  if (c.im == 0) return complex{static_cast<double>(std::log(std::fabs(Extended{c.re}))), 0.0};
  return complex{static_cast<double>(std::log(Extended{ComplexAbs(c)})), ComplexArg(c)};
}

complex ComplexPowReal(complex c, double x) {
  // ln 0 is minus infinity, which the clamp in ComplexExp would turn into e^-150 for x > 0, and x
  // = 0 would give NaN.
  if (c.re == 0 && c.im == 0) return c;
  // For a negative real c the logarithm drops the sign, so (-4, 0) to the power 0.5 gives about
  // (2, 0), where ComplexSqrt gives (0, 2).
  const complex ln = ComplexLn(c);
  return ComplexExp(Rounded(Extended{x} * ln.re, Extended{x} * ln.im));
}

complex ComplexSqrt(complex c) {
  if (c.re == 0 && c.im == 0) return c;
  const Extended x = std::fabs(Extended{c.re});
  const Extended y = std::fabs(Extended{c.im});
  // w is sqrt((|re| + |c|) / 2), with the larger part factored out so that r stays between 0 and
  // 1. For (-3, 4), r = 0.75 and w = 2 * sqrt(0.5 * (0.75 + 1.25)) = 2.
  Extended w;
  if (x >= y) {
    const Extended r = y / x;
    w = std::sqrt(x) * std::sqrt(0.5L * (1 + std::sqrt(1 + r * r)));
  } else {
    const Extended r = x / y;
    w = std::sqrt(y) * std::sqrt(0.5L * (r + std::sqrt(1 + r * r)));
  }
  // For re >= 0, w is the real part; otherwise it is the size of the imaginary part and takes the
  // sign of c.im, which keeps the real part from going negative. (-3, 4) gives (1, 2).
  if (c.re >= 0) return Rounded(w, c.im / (2 * w));
  const Extended im = c.im >= 0 ? w : -w;
  return Rounded(c.im / (2 * im), im);
}

complex ComplexTanh(complex c) {
  const complex p = ComplexExp(c);
  const complex m = ComplexExp(ComplexNeg(c));
  return ComplexDiv(ComplexSub(p, m), ComplexAdd(p, m));
}

}  // namespace qv
