#include "numeric/packed_kernels.h"

#include <algorithm>
#include <cassert>
#include <stdexcept>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qv {

namespace {

// The number of elements both kernels walk: the length of a, or of b where a caller
// passed a shorter b (asserted; the clamp keeps release builds inside the arrays).
int KernelLength(const arofdoubleM& a, const arofdoubleM& b, const char* routine) {
  if (a.IsEmpty() || b.IsEmpty()) throw std::out_of_range(std::string(routine) + ": empty array");
  assert(b.Length() >= a.Length() && "second array shorter than the first");
  return std::min(a.Length(), b.Length());
}

}  // namespace

namespace detail {

double DotDoublesScalar(const double* a, const double* b, int n) {
  // lo holds elements i, i+1 of each block, hi elements i+2, i+3 (n-2, n-1 first).
  double lo0 = 0.0, lo1 = 0.0, hi0 = 0.0, hi1 = 0.0;
  int i = n - 4;
  for (; i >= 0; i -= 4) {
    // Products and sums are separate statements, as in the packed path; no fused
    // multiply-add is available to the x86-64 baseline this is checked against.
    const double p0 = a[i] * b[i];
    const double p1 = a[i + 1] * b[i + 1];
    const double p2 = a[i + 2] * b[i + 2];
    const double p3 = a[i + 3] * b[i + 3];
    lo0 += p0;
    lo1 += p1;
    hi0 += p2;
    hi1 += p3;
  }
  for (int j = i + 3; j >= 0; --j) {
    const double p = a[j] * b[j];
    hi0 += p;
  }
  return (hi0 + lo0) + (hi1 + lo1);
}

}  // namespace detail

double DotDoubles(const arofdoubleM& a, const arofdoubleM& b) {
  const int n = KernelLength(a, b, "DotDoubles");
  const double* pa = a.data();
  const double* pb = b.data();
#if defined(__SSE2__)
  __m128d lo = _mm_setzero_pd();
  __m128d hi = _mm_setzero_pd();
  int i = n - 4;
  for (; i >= 0; i -= 4) {
    lo = _mm_add_pd(lo, _mm_mul_pd(_mm_loadu_pd(pa + i), _mm_loadu_pd(pb + i)));
    hi = _mm_add_pd(hi, _mm_mul_pd(_mm_loadu_pd(pa + i + 2), _mm_loadu_pd(pb + i + 2)));
  }
  // The leftover leading elements go into the first element of the high lane.
  for (int j = i + 3; j >= 0; --j) {
    hi = _mm_add_sd(hi, _mm_mul_sd(_mm_load_sd(pa + j), _mm_load_sd(pb + j)));
  }
  // (hi[0] + lo[0]) + (hi[1] + lo[1])
  const __m128d pair = _mm_add_pd(hi, lo);
  return _mm_cvtsd_f64(_mm_add_sd(pair, _mm_unpackhi_pd(pair, pair)));
#else
  return detail::DotDoublesScalar(pa, pb, n);
#endif
}

double DotDoublesBlocks4(const double* a, const double* b, int n) {
  const int m = n > 0 ? n - n % 4 : 0;
  int i = 0;
#if defined(__SSE2__)
  __m128d acc = _mm_setzero_pd();
  for (; i < m; i += 4) {
    acc = _mm_add_pd(acc, _mm_mul_pd(_mm_loadu_pd(a + i), _mm_loadu_pd(b + i)));
    acc = _mm_add_pd(acc, _mm_mul_pd(_mm_loadu_pd(a + i + 2), _mm_loadu_pd(b + i + 2)));
  }
  double sum = _mm_cvtsd_f64(_mm_add_sd(acc, _mm_unpackhi_pd(acc, acc)));
#else
  double even = 0.0, odd = 0.0;
  for (; i < m; i += 2) {
    const double p0 = a[i] * b[i];
    const double p1 = a[i + 1] * b[i + 1];
    even += p0;
    odd += p1;
  }
  double sum = even + odd;
#endif
  for (; i < n; ++i) {
    const double p = a[i] * b[i];
    sum += p;
  }
  return sum;
}

arofdoubleM MulDoublesInPlace(arofdoubleM& a, const arofdoubleM& b) {
  const int n = KernelLength(a, b, "MulDoublesInPlace");
  double* pa = a.data();
  const double* pb = b.data();
  int i = n - 4;
#if defined(__SSE2__)
  for (; i >= 0; i -= 4) {
    _mm_storeu_pd(pa + i, _mm_mul_pd(_mm_loadu_pd(pa + i), _mm_loadu_pd(pb + i)));
    _mm_storeu_pd(pa + i + 2, _mm_mul_pd(_mm_loadu_pd(pa + i + 2), _mm_loadu_pd(pb + i + 2)));
  }
#else
  for (; i >= 0; i -= 4) {
    for (int k = 0; k < 4; ++k) pa[i + k] *= pb[i + k];
  }
#endif
  for (int j = i + 3; j >= 0; --j) pa[j] *= pb[j];
  return a;
}

}  // namespace qv
