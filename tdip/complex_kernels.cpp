/*
 * Adds, subtracts and forms weighted sums of four complex numbers, with SSE2 where the compiler
 * offers it and in plain C++ otherwise. Both forms collect the products with the real and
 * imaginary parts of the weights separately and join them once at the end. A change to the order
 * of additions in one form has to be made in the other too, or their results can differ in the
 * last bits.
 */
#include "tdip/complex_kernels.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qv {

#if defined(__SSE2__)

namespace {

// S1 += re(w) d, S2 += im(w) d on packed (re, im) pairs.
inline void Accumulate(__m128d& s1, __m128d& s2, const complex& w, __m128d d) {
  s1 = _mm_add_pd(s1, _mm_mul_pd(_mm_set1_pd(w.re), d));
  s2 = _mm_add_pd(s2, _mm_mul_pd(_mm_set1_pd(w.im), d));
}

// Multiplying by i turns (re, im) into (-im, re), which is why S2 enters crosswise. For w = 2 + 3i
// and d = 4 + 5i, S1 = (8, 10) and S2 = (12, 15), giving -7 + 22i.
inline complex Combine(__m128d s1, __m128d s2) {
  double a[2], b[2];
  _mm_storeu_pd(a, s1);
  _mm_storeu_pd(b, s2);
  return complex{a[0] - b[1], a[1] + b[0]};
}

}  // namespace

complex CDotDiff4(const complex* a, const complex* w, const complex* b) {
  __m128d s1 = _mm_setzero_pd(), s2 = _mm_setzero_pd();
  for (int k = 0; k < 4; ++k)
    Accumulate(s1, s2, w[k], _mm_sub_pd(_mm_loadu_pd(&a[k].re), _mm_loadu_pd(&b[k].re)));
  return Combine(s1, s2);
}

complex CDot4(const complex* a, const complex* w) {
  __m128d s1 = _mm_setzero_pd(), s2 = _mm_setzero_pd();
  for (int k = 0; k < 4; ++k) Accumulate(s1, s2, w[k], _mm_loadu_pd(&a[k].re));
  return Combine(s1, s2);
}

// out may be a or b itself: each pair is read before it is written.
void CSub4(complex* out, const complex* a, const complex* b) {
  for (int k = 0; k < 4; ++k)
    _mm_storeu_pd(&out[k].re, _mm_sub_pd(_mm_loadu_pd(&a[k].re), _mm_loadu_pd(&b[k].re)));
}

void CAdd4(complex* out, const complex* a, const complex* b) {
  for (int k = 0; k < 4; ++k)
    _mm_storeu_pd(&out[k].re, _mm_add_pd(_mm_loadu_pd(&a[k].re), _mm_loadu_pd(&b[k].re)));
}

#else

namespace {

struct Sums {
  double s1re = 0.0, s1im = 0.0, s2re = 0.0, s2im = 0.0;
  void Add(const complex& w, double dre, double dim) {
    s1re += w.re * dre;
    s1im += w.re * dim;
    s2re += w.im * dre;
    s2im += w.im * dim;
  }
  complex Combined() const { return complex{s1re - s2im, s1im + s2re}; }
};

}  // namespace

complex CDotDiff4(const complex* a, const complex* w, const complex* b) {
  Sums s;
  for (int k = 0; k < 4; ++k) s.Add(w[k], a[k].re - b[k].re, a[k].im - b[k].im);
  return s.Combined();
}

complex CDot4(const complex* a, const complex* w) {
  Sums s;
  for (int k = 0; k < 4; ++k) s.Add(w[k], a[k].re, a[k].im);
  return s.Combined();
}

void CSub4(complex* out, const complex* a, const complex* b) {
  for (int k = 0; k < 4; ++k) out[k] = complex{a[k].re - b[k].re, a[k].im - b[k].im};
}

void CAdd4(complex* out, const complex* a, const complex* b) {
  for (int k = 0; k < 4; ++k) out[k] = complex{a[k].re + b[k].re, a[k].im + b[k].im};
}

#endif

}  // namespace qv
