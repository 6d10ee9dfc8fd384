#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qv {

// A complex number: the real part first, then the imaginary part (files store them so).
struct complex {
  double re;
  double im;
};

// Construction and access.
inline complex MakeComplex(double re, double im) {
  return complex{re, im};
}
// (cos a, sin a).
complex ComplexFromAngle(double a);
inline double ComplexRe(complex c) {
  return c.re;
}
inline double ComplexIm(complex c) {
  return c.im;
}
// sqrt(re² + im²), formed directly (no scaling; the extended intermediate keeps it
// from overflowing for any finite double parts).
double ComplexAbs(complex c);
// The argument in (-pi, pi]; NoValue for c = 0.
double ComplexArg(complex c);

// Arithmetic. Everything takes its operands by value and returns a new value, except
// the two in-place operations.
inline complex ComplexConj(complex c) {
  return complex{c.re, -c.im};
}
inline complex ComplexNeg(complex c) {
  return complex{-c.re, -c.im};
}
inline complex RealAddComplex(double x, complex c) {
  return complex{x + c.re, c.im};
}
inline complex ComplexAddReal(complex c, double x) {
  return complex{c.re + x, c.im};
}
inline complex RealSubComplex(double x, complex c) {
  return complex{x - c.re, -c.im};
}
inline complex ComplexSubReal(complex c, double x) {
  return complex{c.re - x, c.im};
}
inline complex RealMulComplex(double x, complex c) {
  return complex{x * c.re, x * c.im};
}
inline complex ComplexMulReal(complex c, double x) {
  return complex{x * c.re, x * c.im};
}

// The sum, difference and product sit in the inner loops of the MT and time-domain
// solvers, so they work on both parts at once in one packed register.
#if defined(__SSE2__)
namespace complex_detail {
inline __m128d Load(const complex& c) {
  return _mm_loadu_pd(&c.re);
}
inline complex Store(__m128d v) {
  complex c;
  _mm_storeu_pd(&c.re, v);
  return c;
}
}  // namespace complex_detail

inline complex ComplexAdd(complex a, complex b) {
  using namespace complex_detail;
  return Store(_mm_add_pd(Load(a), Load(b)));
}
inline complex ComplexSub(complex a, complex b) {
  using namespace complex_detail;
  return Store(_mm_sub_pd(Load(a), Load(b)));
}
inline void ComplexAddInPlace(complex& a, complex b) {
  using namespace complex_detail;
  _mm_storeu_pd(&a.re, _mm_add_pd(Load(a), Load(b)));
}
inline void ComplexSubInPlace(complex& a, complex b) {
  using namespace complex_detail;
  _mm_storeu_pd(&a.re, _mm_sub_pd(Load(a), Load(b)));
}
// (a.re·b.re - a.im·b.im, a.im·b.re + a.re·b.im)
inline complex ComplexMul(complex a, complex b) {
  using namespace complex_detail;
  const __m128d va = Load(a);
  const __m128d byRe = _mm_mul_pd(va, _mm_set1_pd(b.re));       // (a.re·b.re, a.im·b.re)
  const __m128d swapped = _mm_shuffle_pd(va, va, 1);            // (a.im, a.re)
  const __m128d byIm = _mm_mul_pd(swapped, _mm_set1_pd(b.im));  // (a.im·b.im, a.re·b.im)
  const __m128d signs = _mm_set_pd(0.0, -0.0);                  // flip the low lane only
  return Store(_mm_add_pd(byRe, _mm_xor_pd(byIm, signs)));
}
#else
inline complex ComplexAdd(complex a, complex b) {
  return complex{a.re + b.re, a.im + b.im};
}
inline complex ComplexSub(complex a, complex b) {
  return complex{a.re - b.re, a.im - b.im};
}
inline void ComplexAddInPlace(complex& a, complex b) {
  a.re += b.re;
  a.im += b.im;
}
inline void ComplexSubInPlace(complex& a, complex b) {
  a.re -= b.re;
  a.im -= b.im;
}
inline complex ComplexMul(complex a, complex b) {
  return complex{a.re * b.re - a.im * b.im, a.im * b.re + a.re * b.im};
}
#endif

// (re² - im², 2·re·im)
complex ComplexSqr(complex c);
// a / b without scaling: a zero divisor gives infinite or NaN parts.
complex ComplexDiv(complex a, complex b);
// x / c; exactly (1, 0) when c = (x, 0), so that 0 / 0 of equal values is 1 too.
complex RealDivComplex(double x, complex c);
// c / x; exactly (1, 0) when c = (x, 0).
complex ComplexDivReal(complex c, double x);
// x divided by the purely imaginary number i·c.im: (0, -x / c.im); c.re is not used.
complex RealDivImaginary(complex c, double x);
// e^c with the real part clamped to [-150, 150], so that it never overflows.
complex ComplexExp(complex c);
// (ln |c|, arg c); for a real c (im = 0) it is (ln |re|, 0), also for a negative re:
// the callers' power laws of negative real values work with the magnitude.
complex ComplexLn(complex c);
// c^x = ComplexExp(x · ComplexLn(c)); 0 gives 0 for every x.
complex ComplexPowReal(complex c, double x);
// The principal square root.
complex ComplexSqrt(complex c);
// (e^c - e^-c) / (e^c + e^-c), with the clamp of ComplexExp.
complex ComplexTanh(complex c);

}  // namespace qv
