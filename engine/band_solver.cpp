#include "engine/band_solver.h"

#include "numeric/packed_kernels.h"

#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace qv {
namespace {

constexpr double kZeroPivot = 1e-13;  // relative to the row's diagonal

// Sum of a[i] b[i], i < n: two lanes of two doubles, then the odd element. The
// portable path keeps the same order, so both give the same bits.
inline double Dot(const double* a, const double* b, int n) {
  int i = 0;
#if defined(__SSE2__)
  __m128d acc = _mm_setzero_pd();
  for (; i + 2 <= n; i += 2)
    acc = _mm_add_pd(acc, _mm_mul_pd(_mm_loadu_pd(a + i), _mm_loadu_pd(b + i)));
  double lanes[2];
  _mm_storeu_pd(lanes, acc);
  double sum = lanes[0] + lanes[1];
#else
  double lane0 = 0.0, lane1 = 0.0;
  for (; i + 2 <= n; i += 2) {
    lane0 += a[i] * b[i];
    lane1 += a[i + 1] * b[i + 1];
  }
  double sum = lane0 + lane1;
#endif
  for (; i < n; ++i) sum += a[i] * b[i];
  return sum;
}

struct PairsDot {
  double operator()(const double* a, const double* b, int n) const { return Dot(a, b, n); }
};
struct Blocks4Dot {
  double operator()(const double* a, const double* b, int n) const {
    return DotDoublesBlocks4(a, b, n);
  }
};

// y[i] -= alpha x[i], i < n.
inline void SubtractScaled(double* y, double alpha, const double* x, int n) {
  int i = 0;
#if defined(__SSE2__)
  const __m128d s = _mm_set1_pd(alpha);
  for (; i + 2 <= n; i += 2)
    _mm_storeu_pd(y + i, _mm_sub_pd(_mm_loadu_pd(y + i), _mm_mul_pd(s, _mm_loadu_pd(x + i))));
#endif
  for (; i < n; ++i) y[i] -= alpha * x[i];
}

int HalfBandwidth(const ararofdoubleM& band) {
  return band.IsEmpty() ? 0 : band[0].Length() - 1;
}

// (A NaN counts as non-zero.)
int FirstNonZero(const double* x, int n) {
  int i = 0;
#if defined(__SSE2__)
  const __m128d zero = _mm_setzero_pd();
  for (; i + 4 <= n; i += 4) {
    const __m128d a = _mm_cmpneq_pd(_mm_loadu_pd(x + i), zero);
    const __m128d b = _mm_cmpneq_pd(_mm_loadu_pd(x + i + 2), zero);
    if (_mm_movemask_pd(_mm_or_pd(a, b)) != 0) break;
  }
#endif
  while (i < n && x[i] == 0.0) ++i;
  return i;
}

// n - 1 .. 0: the last entry that is not 0, -1 none.
int LastNonZero(const double* x, int n) {
  int i = n;
#if defined(__SSE2__)
  const __m128d zero = _mm_setzero_pd();
  for (; i >= 4; i -= 4) {
    const __m128d a = _mm_cmpneq_pd(_mm_loadu_pd(x + i - 4), zero);
    const __m128d b = _mm_cmpneq_pd(_mm_loadu_pd(x + i - 2), zero);
    if (_mm_movemask_pd(_mm_or_pd(a, b)) != 0) break;
  }
#endif
  while (i > 0 && x[i - 1] == 0.0) --i;
  return i - 1;
}

// The sums of a[i] v[k][i], i < n, for k < N, each in Dot's order: one pass over a
// serves all N. (Unrolled over k so that the accumulators stay in registers.)
template <int N>
inline __attribute__((always_inline)) void DotN(const double* a, const double* const* v, int n,
                                                double* sums) {
  int i = 0;
#if defined(__SSE2__)
  __m128d acc[N];
#pragma GCC unroll 4
  for (int k = 0; k < N; ++k) acc[k] = _mm_setzero_pd();
  for (; i + 2 <= n; i += 2) {
    const __m128d ai = _mm_loadu_pd(a + i);
#pragma GCC unroll 4
    for (int k = 0; k < N; ++k) acc[k] = _mm_add_pd(acc[k], _mm_mul_pd(ai, _mm_loadu_pd(v[k] + i)));
  }
#pragma GCC unroll 4
  for (int k = 0; k < N; ++k) {
    double lanes[2];
    _mm_storeu_pd(lanes, acc[k]);
    sums[k] = lanes[0] + lanes[1];
  }
#else
  double lane0[N], lane1[N];
  for (int k = 0; k < N; ++k) lane0[k] = lane1[k] = 0.0;
  for (; i + 2 <= n; i += 2)
    for (int k = 0; k < N; ++k) {
      lane0[k] += a[i] * v[k][i];
      lane1[k] += a[i + 1] * v[k][i + 1];
    }
  for (int k = 0; k < N; ++k) sums[k] = lane0[k] + lane1[k];
#endif
  for (; i < n; ++i)
#pragma GCC unroll 4
    for (int k = 0; k < N; ++k) sums[k] += a[i] * v[k][i];
}

// v[k][i] -= s[k] x[i], i < n, for k < N, each as SubtractScaled does it.
template <int N>
inline __attribute__((always_inline)) void SubtractScaledN(double* const* v, const double* s,
                                                           const double* x, int n) {
  int i = 0;
#if defined(__SSE2__)
  __m128d scale[N];
#pragma GCC unroll 4
  for (int k = 0; k < N; ++k) scale[k] = _mm_set1_pd(s[k]);
  for (; i + 2 <= n; i += 2) {
    const __m128d xi = _mm_loadu_pd(x + i);
#pragma GCC unroll 4
    for (int k = 0; k < N; ++k)
      _mm_storeu_pd(v[k] + i, _mm_sub_pd(_mm_loadu_pd(v[k] + i), _mm_mul_pd(scale[k], xi)));
  }
#endif
  for (; i < n; ++i)
#pragma GCC unroll 4
    for (int k = 0; k < N; ++k) v[k][i] -= s[k] * x[i];
}

// Forward substitution of rows [from, to) for the first N vectors of v.
template <int N>
void ForwardRows(const ararofdoubleM& f, int w, double* const* v, int from, int to) {
  double* p[N];
#pragma GCC unroll 4
  for (int k = 0; k < N; ++k) p[k] = v[k];
  for (int i = from; i < to; ++i) {
    const int first = std::max(0, i - w);
    const double* at[N];
#pragma GCC unroll 4
    for (int k = 0; k < N; ++k) at[k] = p[k] + first;
    double sums[N];
    DotN<N>(f[i].data() + (w - (i - first)), at, i - first, sums);
#pragma GCC unroll 4
    for (int k = 0; k < N; ++k) p[k][i] -= sums[k];
  }
}

// Up to four right-hand sides over one factor, each with the result it has alone.
template <int N>
void SolveTogether(const ararofdoubleM& f, double* const* given) {
  const int n = f.Length();
  const int w = HalfBandwidth(f);
  // Ordered by the first non-zero entry: each vector joins the forward pass at its own
  // start, as when solved alone.
  double* v[N];
  int start[N];
  for (int k = 0; k < N; ++k) {
    v[k] = given[k];
    start[k] = std::max(FirstNonZero(v[k], n), 1);
  }
  for (int k = 1; k < N; ++k)
    for (int j = k; j > 0 && start[j] < start[j - 1]; --j) {
      std::swap(start[j], start[j - 1]);
      std::swap(v[j], v[j - 1]);
    }
  auto end = [&](int k) { return std::min(k + 1 < N ? start[k + 1] : n, n); };
  ForwardRows<1>(f, w, v, start[0], end(0));
  if constexpr (N > 1) ForwardRows<2>(f, w, v, start[1], end(1));
  if constexpr (N > 2) ForwardRows<3>(f, w, v, start[2], end(2));
  if constexpr (N > 3) ForwardRows<4>(f, w, v, start[3], end(3));
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < N; ++k) v[k][i] *= f[i][w];
  for (int i = n - 1; i > 0; --i) {
    const int first = std::max(0, i - w);
    double s[N];
    double* at[N];
#pragma GCC unroll 4
    for (int k = 0; k < N; ++k) {
      s[k] = v[k][i];
      at[k] = v[k] + first;
    }
    SubtractScaledN<N>(at, s, f[i].data() + (w - (i - first)), i - first);
  }
}

template <class DotProduct>
BandFactorResult FactorWith(const ararofdoubleM& a, ararofdoubleM& f, int referenceRow,
                            double zeroPivot, DotProduct dot) {
  BandFactorResult result;
  const int n = a.Length();
  const int w = HalfBandwidth(a);
  // g: the current row's entries L[i][k] D[k], before the division by the pivots.
  std::vector<double> g(static_cast<std::size_t>(w) + 1);
  for (int i = 0; i < n; ++i) {
    const double* ai = a[i].data();
    double* fi = f[i].data();
    const int first = std::max(0, i - w);
    const int p0 = w - (i - first);  // position of column `first` in row i
    for (int j = first; j < i; ++j) {
      const int pj = w - (i - j);
      const int len = j - first;
      // Row j's entries of the columns first .. j - 1 start at position w - (j - first).
      g[pj] = ai[pj] - dot(&g[p0], f[j].data() + (w - len), len);
    }
    double pivot = ai[w];
    for (int j = first; j < i; ++j) {
      const int pj = w - (i - j);
      const double l = g[pj] * f[j][w];
      pivot -= g[pj] * l;
      fi[pj] = l;
    }
    if (i == referenceRow && i == n - 1) {
      fi[w] = 0.0;
      continue;
    }
    const bool zero = !std::isfinite(pivot) || std::abs(pivot) <= zeroPivot * std::abs(ai[w]);
    if (zero) {
      if (result.zeroPivots++ == 0) result.firstZeroPivot = i;
      fi[w] = 0.0;
    } else {
      fi[w] = 1.0 / pivot;
    }
  }
  return result;
}

template <class DotProduct>
void SolveWith(const ararofdoubleM& f, double* x, DotProduct dot) {
  const int n = f.Length();
  const int w = HalfBandwidth(f);
  // L y = b. The rows before b's first non-zero entry keep y = 0 (a point source of
  // the total scheme starts halfway down the line on average).
  for (int i = std::max(FirstNonZero(x, n), 1); i < n; ++i) {
    const int first = std::max(0, i - w);
    x[i] -= dot(f[i].data() + (w - (i - first)), x + first, i - first);
  }
  // D z = y.
  for (int i = 0; i < n; ++i) x[i] *= f[i][w];
  // L^T x = z, column by column from the last row up.
  for (int i = n - 1; i > 0; --i) {
    const int first = std::max(0, i - w);
    SubtractScaled(x + first, x[i], f[i].data() + (w - (i - first)), i - first);
  }
}

}  // namespace

BandFactorResult FactorBand(const ararofdoubleM& a, ararofdoubleM& f, int referenceRow) {
  return FactorWith(a, f, referenceRow, kZeroPivot, PairsDot{});
}

BandFactorResult FactorBand(const ararofdoubleM& a, ararofdoubleM& f,
                            const BandFactorOptions& options) {
  if (options.dot == BandDotOrder::Blocks4)
    return FactorWith(a, f, options.referenceRow, options.zeroPivot, Blocks4Dot{});
  return FactorWith(a, f, options.referenceRow, options.zeroPivot, PairsDot{});
}

void SolveBandInPlace(const ararofdoubleM& f, double* x) {
  SolveWith(f, x, PairsDot{});
}

void SolveBandInPlace(const ararofdoubleM& f, double* x, BandDotOrder dot) {
  if (dot == BandDotOrder::Blocks4) {
    SolveWith(f, x, Blocks4Dot{});
  } else {
    SolveWith(f, x, PairsDot{});
  }
}

void SolveBandInPlace(const ararofdoubleM& f, double* const* x, int count) {
  for (int done = 0; done < count; done += 4) {
    double* const* group = x + done;
    switch (std::min(count - done, 4)) {
      case 1:
        SolveTogether<1>(f, group);
        break;
      case 2:
        SolveTogether<2>(f, group);
        break;
      case 3:
        SolveTogether<3>(f, group);
        break;
      default:
        SolveTogether<4>(f, group);
        break;
    }
  }
}

void SolveBand(const ararofdoubleM& f, arofdoubleM& rhs, arofdoubleM& result) {
  const int n = f.Length();
  std::copy_n(rhs.data(), n, result.data());
  SolveBandInPlace(f, result.data());
  std::fill_n(rhs.data(), n, 0.0);
}

void ZeroBand(ararofdoubleM& band) {
  for (arofdoubleM& row : band) std::fill(row.begin(), row.end(), 0.0);
}

void ElementBandProduct(const ararofdoubleM& u, double scaleU, const ararofdoubleM& a,
                        const double* x, double* out) {
  const int n = a.Length();
  const int w = HalfBandwidth(a);
  std::fill_n(out, n, 0.0);
  // The five filled diagonals (fewer for very short columns, where some coincide), in
  // this order for every row.
  int offsets[5];
  int count = 0;
  for (int d : {0, 1, w - 2, w - 1, w})
    if (d >= 0 && std::find(offsets, offsets + count, d) == offsets + count) offsets[count++] = d;
  // One row: its lower entries times x, and each of them once more, transposed.
  auto row = [&](int i, bool complete) {
    const double* ui = u[i].data();
    const double* ai = a[i].data();
    const double xi = x[i];
    double sum = 0.0;
    for (int k = 0; k < count; ++k) {
      const int d = offsets[k];
      const int m = i - d;
      if (!complete && m < 0) continue;
      const double b = scaleU * ui[w - d] - ai[w - d];
      sum += b * x[m];
      if (d > 0) out[m] += b * xi;
    }
    out[i] += sum;
  };
  const int head = std::min(n, w);
  for (int i = 0; i < head; ++i) row(i, false);
  // From row w on every diagonal has its entry: the common case, without the test.
  if (count == 5) {
    const int d2 = offsets[2], d3 = offsets[3];
    for (int i = head; i < n; ++i) {
      const double* ui = u[i].data();
      const double* ai = a[i].data();
      const double xi = x[i];
      const double b0 = scaleU * ui[w] - ai[w];
      const double b1 = scaleU * ui[w - 1] - ai[w - 1];
      const double b2 = scaleU * ui[w - d2] - ai[w - d2];
      const double b3 = scaleU * ui[w - d3] - ai[w - d3];
      const double b4 = scaleU * ui[0] - ai[0];
      double sum = b0 * x[i];
      sum += b1 * x[i - 1];
      out[i - 1] += b1 * xi;
      sum += b2 * x[i - d2];
      out[i - d2] += b2 * xi;
      sum += b3 * x[i - d3];
      out[i - d3] += b3 * xi;
      sum += b4 * x[i - w];
      out[i - w] += b4 * xi;
      out[i] += sum;
    }
  } else {
    for (int i = head; i < n; ++i) row(i, true);
  }
}

void FilledDiagonals(const ararofdoubleM& u, const ararofdoubleM& a, arofdoubleM& out) {
  const int n = a.Length();
  const int w = HalfBandwidth(a);
  if (w < 4 || u.Length() != n) {
    out = arofdoubleM();
    return;
  }
  if (out.Length() != 10 * n) out = arofdoubleM(10 * n);
  const int positions[5] = {w, w - 1, 2, 1, 0};  // offsets 0, 1, W - 2, W - 1, W
  double* o = out.data();
  for (int i = 0; i < n; ++i, o += 10) {
    const double* ui = u[i].data();
    const double* ai = a[i].data();
    for (int k = 0; k < 5; ++k) {
      o[k] = ui[positions[k]];
      o[5 + k] = ai[positions[k]];
    }
  }
}


namespace {

#if defined(__x86_64__) && defined(__GNUC__)
#define QV_FOUR_LANES 1
// The four-vector product's rows, one vector per lane, on interleaved vectors xp and
// results op (four doubles a node, from the first row's node on; offsets in doubles):
// every lane does the scalar loop's operations in its order, so each result keeps its
// bits (multiply and add stay apart: no fused multiply-add, whose rounding differs).
__attribute__((target("avx"))) void FourRowsFourLanes(const double* row, const double* xp,
                                                      double* op, int rows,
                                                      const std::ptrdiff_t* offsets,
                                                      const double* scaleU) {
  const __m256d s = _mm256_loadu_pd(scaleU);
  for (int i = 0; i < rows; ++i, row += 10, xp += 4, op += 4) {
    const __m256d xi = _mm256_loadu_pd(xp);
    __m256d sum = _mm256_mul_pd(
        _mm256_sub_pd(_mm256_mul_pd(s, _mm256_broadcast_sd(row)), _mm256_broadcast_sd(row + 5)),
        xi);
#pragma GCC unroll 4
    for (int d = 1; d < 5; ++d) {
      const __m256d b = _mm256_sub_pd(_mm256_mul_pd(s, _mm256_broadcast_sd(row + d)),
                                      _mm256_broadcast_sd(row + 5 + d));
      double* om = op + offsets[d];
      sum = _mm256_add_pd(sum, _mm256_mul_pd(b, _mm256_loadu_pd(xp + offsets[d])));
      _mm256_storeu_pd(om, _mm256_add_pd(_mm256_loadu_pd(om), _mm256_mul_pd(b, xi)));
    }
    _mm256_storeu_pd(op, _mm256_add_pd(_mm256_loadu_pd(op), sum));
  }
}

// r0 .. r3 transposed as a 4 x 4 block: r_j[k] becomes r_k[j].
__attribute__((target("avx"))) inline void Transpose4(__m256d& r0, __m256d& r1, __m256d& r2,
                                                      __m256d& r3) {
  const __m256d t0 = _mm256_unpacklo_pd(r0, r1), t1 = _mm256_unpackhi_pd(r0, r1);
  const __m256d t2 = _mm256_unpacklo_pd(r2, r3), t3 = _mm256_unpackhi_pd(r2, r3);
  r0 = _mm256_permute2f128_pd(t0, t2, 0x20);
  r1 = _mm256_permute2f128_pd(t1, t3, 0x20);
  r2 = _mm256_permute2f128_pd(t0, t2, 0x31);
  r3 = _mm256_permute2f128_pd(t1, t3, 0x31);
}

// Nodes lo .. to - 1 of four vectors into the interleaved form (four doubles a node).
__attribute__((target("avx"))) void InterleaveFour(const double* const* v, double* mixed, int lo,
                                                   int to) {
  int i = lo;
  for (; i + 4 <= to; i += 4, mixed += 16) {
    __m256d r0 = _mm256_loadu_pd(v[0] + i), r1 = _mm256_loadu_pd(v[1] + i);
    __m256d r2 = _mm256_loadu_pd(v[2] + i), r3 = _mm256_loadu_pd(v[3] + i);
    Transpose4(r0, r1, r2, r3);
    _mm256_storeu_pd(mixed, r0);
    _mm256_storeu_pd(mixed + 4, r1);
    _mm256_storeu_pd(mixed + 8, r2);
    _mm256_storeu_pd(mixed + 12, r3);
  }
  for (; i < to; ++i, mixed += 4)
    for (int k = 0; k < 4; ++k) mixed[k] = v[k][i];
}

// The interleaved form of nodes lo .. to - 1 back into four vectors.
__attribute__((target("avx"))) void SpreadFour(const double* mixed, double* const* v, int lo,
                                               int to) {
  int i = lo;
  for (; i + 4 <= to; i += 4, mixed += 16) {
    __m256d r0 = _mm256_loadu_pd(mixed), r1 = _mm256_loadu_pd(mixed + 4);
    __m256d r2 = _mm256_loadu_pd(mixed + 8), r3 = _mm256_loadu_pd(mixed + 12);
    Transpose4(r0, r1, r2, r3);
    _mm256_storeu_pd(v[0] + i, r0);
    _mm256_storeu_pd(v[1] + i, r1);
    _mm256_storeu_pd(v[2] + i, r2);
    _mm256_storeu_pd(v[3] + i, r3);
  }
  for (; i < to; ++i, mixed += 4)
    for (int k = 0; k < 4; ++k) v[k][i] = mixed[k];
}

bool HasFourLanes() {
  static const bool avx = __builtin_cpu_supports("avx");
  return avx;
}

// Rows from .. to - 1 (from >= w) of the product of four vectors, in four lanes. The
// vectors and the results are interleaved node by node in scratch arrays; the results
// start from out's values below row head (the rows before it were summed already) and
// from 0 at and after it.
void ProductsOfFourRows(const double* diagonals, int w, const double* scaleU,
                        const double* const* x, double* const* out, int head, int from, int to) {
  if (from >= to) return;
  thread_local std::vector<double> xs, os;
  const int lo = from - w;
  const std::size_t size = 4 * static_cast<std::size_t>(to - lo);
  if (xs.size() < size) {
    xs.resize(size);
    os.resize(size);
  }
  std::fill_n(os.data(), size, 0.0);
  for (int i = lo; i < std::min(head, to); ++i)
    for (int k = 0; k < 4; ++k) os[4 * static_cast<std::size_t>(i - lo) + k] = out[k][i];
  InterleaveFour(x, xs.data(), lo, to);
  const std::ptrdiff_t offsets[5] = {0, -4, -4 * static_cast<std::ptrdiff_t>(w - 2),
                                     -4 * static_cast<std::ptrdiff_t>(w - 1),
                                     -4 * static_cast<std::ptrdiff_t>(w)};
  const std::size_t first = 4 * static_cast<std::size_t>(from - lo);
  FourRowsFourLanes(diagonals + 10 * static_cast<std::size_t>(from), xs.data() + first,
                    os.data() + first, to - from, offsets, scaleU);
  SpreadFour(os.data(), out, lo, to);
}
#endif

template <int N>
void ProductsTogether(const arofdoubleM& diagonals, int w, const double* scaleU,
                      const double* const* x, double* const* out) {
  const int n = diagonals.Length() / 10;
  const double* o = diagonals.data();
  const int head = std::min(n, w);
  // A row adds only multiples of x at its own and lower indexes: the rows before every
  // vector's first non-zero entry add nothing (a primary that is 0 far from its source),
  // nor do those more than w after every vector's last one.
  int from = n, last = -1;
  for (int k = 0; k < N; ++k) {
    from = std::min(from, FirstNonZero(x[k], n));
    last = std::max(last, LastNonZero(x[k], n));
  }
  const int start = std::max(head, from), to = std::min(n, last + w + 1);
  // The four-lane pass writes its rows from start - w on whole: they need no zeros.
  bool fourLanes = false;
#if defined(QV_FOUR_LANES)
  fourLanes = N == 4 && HasFourLanes();
#endif
  const int written = fourLanes && start < to ? std::max(head, start - w) : n;
  for (int k = 0; k < N; ++k) {
    std::fill_n(out[k], written, 0.0);
    if (written < n) std::fill_n(out[k] + to, n - to, 0.0);
  }
  // The head rows, whose lower diagonals run out of the matrix, one vector at a time.
  const int offsets[5] = {0, 1, w - 2, w - 1, w};
  for (int k = 0; k < N; ++k) {
    for (int i = 0; i < head; ++i) {
      const double* row = o + 10 * static_cast<std::size_t>(i);
      const double xi = x[k][i];
      double sum = 0.0;
      for (int d = 0; d < 5; ++d) {
        const int m = i - offsets[d];
        if (m < 0) continue;
        const double b = scaleU[k] * row[d] - row[5 + d];
        sum += b * x[k][m];
        if (d > 0) out[k][m] += b * xi;
      }
      out[k][i] += sum;
    }
  }
#if defined(QV_FOUR_LANES)
  if (fourLanes) {
    ProductsOfFourRows(o, w, scaleU, x, out, head, start, to);
    return;
  }
#endif
  const int d2 = w - 2, d3 = w - 1;
  for (int i = start; i < to; ++i) {
    // The row's entries in locals: the stores below may alias them for the compiler.
    const double* row = o + 10 * static_cast<std::size_t>(i);
    const double u0 = row[0], u1 = row[1], u2 = row[2], u3 = row[3], u4 = row[4];
    const double a0 = row[5], a1 = row[6], a2 = row[7], a3 = row[8], a4 = row[9];
#pragma GCC unroll 4
    for (int k = 0; k < N; ++k) {
      const double* xk = x[k];
      double* ok = out[k];
      const double s = scaleU[k];
      const double xi = xk[i];
      const double b0 = s * u0 - a0;
      const double b1 = s * u1 - a1;
      const double b2 = s * u2 - a2;
      const double b3 = s * u3 - a3;
      const double b4 = s * u4 - a4;
      double sum = b0 * xi;
      sum += b1 * xk[i - 1];
      ok[i - 1] += b1 * xi;
      sum += b2 * xk[i - d2];
      ok[i - d2] += b2 * xi;
      sum += b3 * xk[i - d3];
      ok[i - d3] += b3 * xi;
      sum += b4 * xk[i - w];
      ok[i - w] += b4 * xi;
      ok[i] += sum;
    }
  }
}

}  // namespace

void ElementBandProducts(const arofdoubleM& diagonals, int w, const double* scaleU,
                         const double* const* x, double* const* out, int count) {
  for (int done = 0; done < count; done += 4) {
    const int size = std::min(count - done, 4);
    const double* s = scaleU + done;
    const double* const* xs = x + done;
    double* const* os = out + done;
    switch (size) {
      case 1:
        ProductsTogether<1>(diagonals, w, s, xs, os);
        break;
      case 2:
        ProductsTogether<2>(diagonals, w, s, xs, os);
        break;
      case 3:
        ProductsTogether<3>(diagonals, w, s, xs, os);
        break;
      default:
        ProductsTogether<4>(diagonals, w, s, xs, os);
        break;
    }
  }
}

void ElementBandProduct(const arofdoubleM& diagonals, int w, double scaleU, const double* x,
                        double* out) {
  ElementBandProducts(diagonals, w, &scaleU, &x, &out, 1);
}

}  // namespace qv
