/*
 * Provides elementwise arithmetic, sums, fills, copies, table interpolation and complex helpers
 * for numeric arrays. The elementwise kernels run SSE2 blocks where available and finish with a
 * scalar loop, which does all the work on other targets. The single-precision dot product fixes
 * its order of addition, so both builds add the same lanes in the same sequence. The in-place
 * kernels take their length from the first array and need the second to be at least as long, which
 * only an assert checks.
 */
#include "engines64/vector_kernels.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "numeric/packed_kernels.h"

namespace qv::engine64 {
namespace {

// The largest multiple of block that is not above n: Rounded(17, 8) is 16 and Rounded(5, 8) is 0,
// which skips the block loop.
int Rounded(int n, int block) {
  return n - n % block;
}

// The four-lane sum of a[i] b[i] over the first m elements (m a multiple of 4), lanes
// added as ((0 + 1) + 2) + 3. The scalar path keeps the lanes in the same order.
float LaneSum(const float* a, const float* b, int m) {
#if defined(__SSE2__)
  // Lane l collects the elements with index l modulo 4. The unaligned loads put no alignment
  // demand on the arrays.
  __m128 acc = _mm_setzero_ps();
  for (int i = 0; i < m; i += 4) acc = _mm_add_ps(acc, _mm_mul_ps(_mm_loadu_ps(a + i), _mm_loadu_ps(b + i)));
  float lane[4];
  _mm_storeu_ps(lane, acc);
#else
  float lane[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  for (int i = 0; i < m; i += 4)
    for (int l = 0; l < 4; ++l) {
      // Product and addition are separate statements, like the separate multiply and add of the
      // SSE2 path.
      const float p = a[i + l] * b[i + l];
      lane[l] += p;
    }
#endif
  // The order of these additions is part of the contract: float addition is not associative, and
  // the tests compare the result bit for bit.
  float sum = lane[0] + lane[1];
  sum += lane[2];
  sum += lane[3];
  return sum;
}

}  // namespace

// Multiplies a by b in place. Elements do not affect one another, so the split into blocks cannot
// change a result, and a and b may be the same array.
void MulSingles(arofsingleM& a, const arofsingleM& b) {
  const int n = a.Length();
  assert(b.Length() >= n);
  float* pa = a.data();
  const float* pb = b.data();
  const int m = Rounded(n, 8);
  int i = 0;
#if defined(__SSE2__)
  for (; i < m; i += 8) {
    _mm_storeu_ps(pa + i, _mm_mul_ps(_mm_loadu_ps(pa + i), _mm_loadu_ps(pb + i)));
    _mm_storeu_ps(pa + i + 4, _mm_mul_ps(_mm_loadu_ps(pa + i + 4), _mm_loadu_ps(pb + i + 4)));
  }
#endif
  // Takes up where the blocks stopped: for n = 17 only element 16 is left. Without SSE2, i is
  // still 0 and this loop covers the whole array.
  for (; i < n; ++i) pa[i] *= pb[i];
}

void AddSingles(arofsingleM& a, const arofsingleM& b) {
  const int n = a.Length();
  assert(b.Length() >= n);
  float* pa = a.data();
  const float* pb = b.data();
  const int m = Rounded(n, 8);
  int i = 0;
#if defined(__SSE2__)
  for (; i < m; i += 8) {
    _mm_storeu_ps(pa + i, _mm_add_ps(_mm_loadu_ps(pa + i), _mm_loadu_ps(pb + i)));
    _mm_storeu_ps(pa + i + 4, _mm_add_ps(_mm_loadu_ps(pa + i + 4), _mm_loadu_ps(pb + i + 4)));
  }
#endif
  for (; i < n; ++i) pa[i] += pb[i];
}

void AddDoubles(arofdoubleM& a, const arofdoubleM& b) {
  const int n = a.Length();
  assert(b.Length() >= n);
  double* pa = a.data();
  const double* pb = b.data();
  // A register holds two doubles, so two registers make a block of 4. With n = 7 the blocks cover
  // elements 0 to 3 and the tail 4 to 6.
  const int m = Rounded(n, 4);
  int i = 0;
#if defined(__SSE2__)
  for (; i < m; i += 4) {
    _mm_storeu_pd(pa + i, _mm_add_pd(_mm_loadu_pd(pa + i), _mm_loadu_pd(pb + i)));
    _mm_storeu_pd(pa + i + 2, _mm_add_pd(_mm_loadu_pd(pa + i + 2), _mm_loadu_pd(pb + i + 2)));
  }
#endif
  for (; i < n; ++i) pa[i] += pb[i];
}

void ScaleSingles(arofsingleM& a, float x) {
  const int n = a.Length();
  float* pa = a.data();
  const int m = Rounded(n, 8);
  int i = 0;
#if defined(__SSE2__)
  const __m128 s = _mm_set1_ps(x);
  for (; i < m; i += 8) {
    _mm_storeu_ps(pa + i, _mm_mul_ps(_mm_loadu_ps(pa + i), s));
    _mm_storeu_ps(pa + i + 4, _mm_mul_ps(_mm_loadu_ps(pa + i + 4), s));
  }
#endif
  for (; i < n; ++i) pa[i] *= x;
}

// Adds x times b to a in place, rounding the product before the addition in the blocks.
void AxpySingles(arofsingleM& a, const arofsingleM& b, float x) {
  const int n = a.Length();
  assert(b.Length() >= n);
  float* pa = a.data();
  const float* pb = b.data();
  const int m = Rounded(n, 8);
  int i = 0;
#if defined(__SSE2__)
  const __m128 s = _mm_set1_ps(x);
  for (; i < m; i += 8) {
    _mm_storeu_ps(pa + i, _mm_add_ps(_mm_loadu_ps(pa + i), _mm_mul_ps(_mm_loadu_ps(pb + i), s)));
    _mm_storeu_ps(pa + i + 4,
                  _mm_add_ps(_mm_loadu_ps(pa + i + 4), _mm_mul_ps(_mm_loadu_ps(pb + i + 4), s)));
  }
#endif
  for (; i < n; ++i) {
    const float p = pb[i] * x;
    pa[i] += p;
  }
}

// The lanes cover the first m elements, then the tail is added to the finished lane sum one by
// one. For n = 7 that is one block of 4 followed by elements 4, 5 and 6; below 4 elements only the
// tail runs.
float DotSingles(const arofsingleM& a, const arofsingleM& b) {
  const int n = a.Length();
  assert(b.Length() >= n);
  const int m = Rounded(n, 4);
  float sum = m > 0 ? LaneSum(a.data(), b.data(), m) : 0.0f;
  for (int i = m; i < n; ++i) {
    const float p = a[i] * b[i];
    sum += p;
  }
  return sum;
}

float SumSquaresSingles(const arofsingleM& a) {
  return DotSingles(a, a);
}

// Multiplies m elements of a from i0 with m elements of b from j0. For a = {1, 2, 4}, b = {9, 1,
// 1}, both offsets 1 and m = 2 the result is 2 + 4 = 6. An empty or negative count returns before
// the offsets are checked.
double DotDoublesRange(const arofdoubleM& a, const arofdoubleM& b, int i0, int j0, int m) {
  if (m <= 0) return 0.0;
  assert(i0 >= 0 && j0 >= 0 && i0 + m <= a.Length() && j0 + m <= b.Length());
  return DotDoublesBlocks4(a.data() + i0, b.data() + j0, m);
}

// Like the other fills, this changes values only; the array keeps its length, and an empty one is
// left as it is.
void ZeroDoubles(arofdoubleM& a) {
  std::fill(a.begin(), a.end(), 0.0);
}

void ZeroSingles(arofsingleM& a) {
  std::fill(a.begin(), a.end(), 0.0f);
}

void ZeroComplex(arofcomplexM& a) {
  std::fill(a.begin(), a.end(), complex{0.0, 0.0});
}

void FillDoubles(arofdoubleM& a, double x) {
  std::fill(a.begin(), a.end(), x);
}

void FillInts(arofintM& a, std::int32_t v) {
  std::fill(a.begin(), a.end(), v);
}

void FillBooleans(arofboolM& a, bool v) {
  std::fill(a.begin(), a.end(), v);
}

void FillSingles(arofsingleM& a, float v) {
  std::fill(a.begin(), a.end(), v);
}

void FillIntGrid(ararofintM& g, std::int32_t v) {
  for (arofintM& row : g) FillInts(row, v);
}

arofdoubleM CopyDoubles(const arofdoubleM& source) {
  return source.Clone();
}

arofsingleM CopySingles(const arofsingleM& source) {
  return source.Clone();
}

arofcomplexM CopyComplex(const arofcomplexM& source) {
  return source.Clone();
}

// Clones row by row, so the rows may differ in length.
ararofdoubleM CopyDoubleGrid(const ararofdoubleM& source) {
  ararofdoubleM out(source.Length());
  for (int i = 0; i < source.Length(); ++i) out[i] = source[i].Clone();
  return out;
}

// Leaves out element k. An index past the end never reaches the shifted branch, so the last
// element is dropped; a negative one drops the first. An empty source gives an empty result. The
// result is built apart and assigned last, so target may be the same array as source.
void DeleteComplexAt(arofcomplexM& target, const arofcomplexM& source, int k) {
  const int n = source.Length();
  arofcomplexM out(n > 0 ? n - 1 : 0);
  for (int i = 0; i < out.Length(); ++i) out[i] = i < k ? source[i] : source[i + 1];
  target = out;
}

double MeanDoubles(const arofdoubleM& a) {
  if (a.IsEmpty()) return 0.0;
  double sum = 0.0;
  for (double v : a) sum += v;
  return sum / a.Length();
}

// Accumulates in double, so long float arrays lose less to rounding. An empty array gives 0
// instead of a division by zero.
double MeanSingles(const arofsingleM& a) {
  if (a.IsEmpty()) return 0.0;
  double sum = 0.0;
  for (float v : a) sum += v;
  return sum / a.Length();
}

void SwapSingles(float& p, float& q) {
  std::swap(p, q);
}

void SwapInts(std::int32_t& p, std::int32_t& q) {
  std::swap(p, q);
}

void SwapDoubles(double& p, double& q) {
  std::swap(p, q);
}

complex MakeComplexPoint(double x, double y) {
  return complex{x, y};
}

complex SubComplexPoints(const complex& a, const complex& b) {
  return complex{a.re - b.re, a.im - b.im};
}

// Does not clamp: an x outside x0 .. x1 is extrapolated along the same line. The test for equal
// points avoids a division by zero.
double LinearBetween(double x, double x0, double x1, double y0, double y1) {
  if (x1 == x0) return y0;
  return y0 + (y1 - y0) * (x - x0) / (x1 - x0);
}

ararofdoubleM CopyGrid(const ararofdoubleM& grid) {
  ararofdoubleM out(grid.Length());
  for (int i = 0; i < grid.Length(); ++i) out[i] = grid[i].Clone();
  return out;
}

// Reuses the storage of the target when both grids have the same shape, column by column, and
// replaces the target otherwise.
void CopyGridValues(const ararofdoubleM& from, ararofdoubleM& to) {
  bool same = from.Length() == to.Length();
  // A differing column count has already cleared same, so to[c] is never read beyond its end.
  for (int c = 0; same && c < from.Length(); ++c) same = from[c].Length() == to[c].Length();
  if (!same) {
    to = ararofdoubleM(from.Length());
    for (int c = 0; c < from.Length(); ++c) to[c] = from[c].Clone();
    return;
  }
  for (int c = 0; c < from.Length(); ++c) std::copy(from[c].begin(), from[c].end(), to[c].begin());
}

// Expects the entries in ascending order of re. Outside the table the value of the nearest end is
// returned.
double InterpolateTable(double x, const arofcomplexM& table) {
  const int n = table.Length();
  if (n == 0) return 0.0;
  int i = 0;
  while (i < n && table[i].re < x) ++i;
  if (i == 0) return table[0].im;
  if (i == n) return table[n - 1].im;
  // Here entry i - 1 lies below x and entry i does not, so the two abscissas differ and the
  // division is defined.
  return LinearBetween(x, table[i - 1].re, table[i].re, table[i - 1].im, table[i].im);
}

void ComplexSub(complex& out, const complex& a, const complex& b) {
  out = complex{a.re - b.re, a.im - b.im};
}

void ComplexAdd(complex& out, const complex& a, const complex& b) {
  out = complex{a.re + b.re, a.im + b.im};
}

void ComplexAddTo(complex& a, const complex& b) {
  a.re += b.re;
  a.im += b.im;
}

// Both parts are computed before out is assigned, so out may be a or b itself.
void ComplexMul(complex& out, const complex& a, const complex& b) {
  out = complex{a.re * b.re - a.im * b.im, a.im * b.re + a.re * b.im};
}

double ComplexAbs(const complex& z) {
  return std::sqrt(z.re * z.re + z.im * z.im);
}

// atan covers only the right half-plane, so points on the left are shifted by pi towards the sign
// of im, which keeps the argument above -pi and at most pi. Zero gets argument 0 and a real part
// of minus infinity.
void ComplexLog(complex& out, const complex& z) {
  constexpr double pi = std::numbers::pi;
  double argument;
  if (z.re > 0.0) {
    argument = z.im == 0.0 ? 0.0 : std::atan(z.im / z.re);
  } else if (z.re < 0.0) {
    argument = z.im > 0.0 ? std::atan(z.im / z.re) + pi
               : z.im < 0.0 ? std::atan(z.im / z.re) - pi
                            : pi;
  } else {
    argument = z.im > 0.0 ? pi / 2.0 : z.im < 0.0 ? -pi / 2.0 : 0.0;
  }
  out = complex{std::log(engine64::ComplexAbs(z)), argument};
}

// Limits the real part to -80 .. 80 with its sign kept, so -1000 yields exp(-80) and the magnitude
// stays finite and nonzero. The limited value passes through float, so its precision is single
// even though the rest is computed in double.
void ComplexExpClamped(complex& out, const complex& z) {
  const float r = static_cast<float>(std::copysign(std::min(std::abs(z.re), 80.0), z.re));
  const double e = std::exp(static_cast<double>(r));
  out = complex{e * std::cos(z.im), e * std::sin(z.im)};
}

}  // namespace qv::engine64
