#include "numeric/bessel.h"

#include <cmath>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qv {

namespace {

using Extended = long double;

// Coefficients lowest power first, as printed in the handbook; evaluated by Horner's
// rule from the highest.
template <std::size_t N>
Extended Horner(const Extended (&c)[N], Extended y) {
  Extended p = c[N - 1];
  for (std::size_t k = N - 1; k-- > 0;) p = p * y + c[k];
  return p;
}

// The same in double, for the fast forms below (the coefficients rounded to double at
// compile time).
template <std::size_t N>
double HornerDouble(const Extended (&c)[N], double y) {
  double p = static_cast<double>(c[N - 1]);
  for (std::size_t k = N - 1; k-- > 0;) p = p * y + static_cast<double>(c[k]);
  return p;
}

// 9.8.1: I0 for |x| < 3.75, in t² = (x / 3.75)².
constexpr Extended kI0Small[] = {1.0L,       3.5156229L, 3.0899424L, 1.2067492L,
                                 0.2659732L, 0.0360768L, 0.0045813L};
// 9.8.2: sqrt(x)·e^-x·I0 for x >= 3.75, in 3.75 / x.
constexpr Extended kI0Large[] = {0.39894228L,  0.01328592L, 0.00225319L,  -0.00157565L, 0.00916281L,
                                 -0.02057706L, 0.02635537L, -0.01647633L, 0.00392377L};
// 9.8.3: I1 / x for |x| < 3.75, in t².
constexpr Extended kI1Small[] = {0.5L,        0.87890594L, 0.51498869L, 0.15084934L,
                                 0.02658733L, 0.00301532L, 0.00032411L};
// 9.8.4: sqrt(x)·e^-x·I1 for x >= 3.75, in 3.75 / x.
constexpr Extended kI1Large[] = {0.39894228L, -0.03988024L, -0.00362018L, 0.00163801L, -0.01031555L,
                                 0.02282967L, -0.02895312L, 0.01787654L,  -0.00420059L};
// 9.8.5: K0 + ln(x/2)·I0 for 0 < x <= 2, in (x / 2)².
constexpr Extended kK0Small[] = {-0.57721566L, 0.42278420L, 0.23069756L, 0.03488590L,
                                 0.00262698L,  0.00010750L, 0.00000740L};
// 9.8.6: sqrt(x)·e^x·K0 for x >= 2, in 2 / x.
constexpr Extended kK0Large[] = {1.25331414L, -0.07832358L, 0.02189568L, -0.01062446L,
                                 0.00587872L, -0.00251540L, 0.00053208L};
// 9.8.7: x·K1 - x·ln(x/2)·I1 for 0 < x <= 2, in (x / 2)².
constexpr Extended kK1Small[] = {1.0L,         0.15443144L,  -0.67278579L, -0.18156897L,
                                 -0.01919402L, -0.00110404L, -0.00004686L};
// 9.8.8: sqrt(x)·e^x·K1 for x >= 2, in 2 / x.
constexpr Extended kK1Large[] = {1.25331414L,  0.23498619L, -0.03655620L, 0.01504268L,
                                 -0.00780353L, 0.00325614L, -0.00068245L};

// The small-argument series of I0 (and both series inside the K1/K0 ratio) take t² as
// (0.26666666·x)²: the eight-decimal constant in place of 1/3.75 differs by 2.5e-8
// relative, below the error of the approximation itself.
constexpr Extended kInverse375 = 0.26666666L;

Extended I0Series(Extended x) {
  const Extended t = kInverse375 * x;
  return Horner(kI0Small, t * t);
}

Extended I1Series(Extended t2, Extended x) {
  return x * Horner(kI1Small, t2);
}

// e^|x| / sqrt(|x|): the leading factor of the large-argument forms of I0 and I1.
Extended GrowingFactor(Extended ax) {
  return std::exp(ax) / std::sqrt(ax);
}
// e^-x / sqrt(x): the leading factor of the large-argument forms of K0 and K1.
Extended DecayingFactor(Extended x) {
  return std::exp(-x) / std::sqrt(x);
}

}  // namespace

double BesselI0(double x) {
  const Extended ax = std::fabs(Extended{x});
  if (ax < 3.75L) return static_cast<double>(I0Series(x));
  return static_cast<double>(GrowingFactor(ax) * Horner(kI0Large, 3.75L / ax));
}

double BesselI1(double x) {
  const Extended ax = std::fabs(Extended{x});
  if (ax < 3.75L) {
    const Extended t = x / 3.75L;
    return static_cast<double>(I1Series(t * t, x));
  }
  const Extended v = GrowingFactor(ax) * Horner(kI1Large, 3.75L / ax);
  return static_cast<double>(x < 0 ? -v : v);
}

double BesselK0(double x) {
  const Extended xe = x;
  if (x <= 2) {
    const Extended y = xe * xe / 4;
    return static_cast<double>(-std::log(xe / 2) * BesselI0(x) + Horner(kK0Small, y));
  }
  return static_cast<double>(DecayingFactor(xe) * Horner(kK0Large, 2 / xe));
}

double BesselK1(double x) {
  const Extended xe = x;
  if (x <= 2) {
    const Extended y = xe * xe / 4;
    return static_cast<double>(std::log(xe / 2) * BesselI1(x) + Horner(kK1Small, y) / xe);
  }
  return static_cast<double>(DecayingFactor(xe) * Horner(kK1Large, 2 / xe));
}

double BesselK1K0Ratio(double x) {
  const Extended xe = x;
  if (x > 2) {
    const Extended y = 2 / xe;
    return static_cast<double>(Horner(kK1Large, y) / Horner(kK0Large, y));
  }
  const Extended lnHalf = static_cast<double>(std::log(xe / 2));
  const Extended y = xe * xe / 4;
  const Extended t = kInverse375 * xe;
  const Extended k1 = lnHalf * I1Series(t * t, xe) + Horner(kK1Small, y) / xe;
  const Extended k0 = -lnHalf * I0Series(xe) + Horner(kK0Small, y);
  return static_cast<double>(k1 / k0);
}

double BesselK0Fast(double x) {
  if (x <= 2) {
    const double t = static_cast<double>(kInverse375) * x;
    return -std::log(x / 2) * HornerDouble(kI0Small, t * t) + HornerDouble(kK0Small, x * x / 4);
  }
  return std::exp(-x) / std::sqrt(x) * HornerDouble(kK0Large, 2 / x);
}

#if defined(__SSE2__)
namespace {

// Two lanes of exp(t) for -708 <= t <= 0 (t is clamped there; below it exp is under
// the smallest normal double, where the K0 values it scales carry no weight): 2^n e^r
// with |r| <= ln2 / 2 and the Taylor polynomial of degree 12 (error below 2e-16).
inline __attribute__((always_inline)) __m128d ExpTwo(__m128d t) {
  t = _mm_max_pd(t, _mm_set1_pd(-708.0));
  const __m128i n = _mm_cvtpd_epi32(_mm_mul_pd(t, _mm_set1_pd(1.4426950408889634)));
  const __m128d nd = _mm_cvtepi32_pd(n);
  __m128d r = _mm_sub_pd(t, _mm_mul_pd(nd, _mm_set1_pd(6.93147180369123816490e-01)));
  r = _mm_sub_pd(r, _mm_mul_pd(nd, _mm_set1_pd(1.90821492927058770002e-10)));
  // 1/j! for j = 12 down to 0.
  static constexpr double kInverseFactorial[13] = {2.08767569878680989792e-09,
                                                   2.50521083854417187751e-08,
                                                   2.75573192239858906526e-07,
                                                   2.75573192239858906526e-06,
                                                   2.48015873015873015873e-05,
                                                   1.98412698412698412698e-04,
                                                   1.38888888888888888889e-03,
                                                   8.33333333333333333333e-03,
                                                   4.16666666666666666667e-02,
                                                   1.66666666666666666667e-01,
                                                   0.5,
                                                   1.0,
                                                   1.0};
  // Even and odd powers as two chains in r^2 (half the latency of one Horner chain).
  const __m128d r2 = _mm_mul_pd(r, r);
  __m128d even = _mm_set1_pd(kInverseFactorial[0]);  // 1/12!
  __m128d odd = _mm_set1_pd(kInverseFactorial[1]);   // 1/11!
#pragma GCC unroll 8
  for (int j = 2; j < 12; j += 2) {
    even = _mm_add_pd(_mm_mul_pd(even, r2), _mm_set1_pd(kInverseFactorial[j]));
    odd = _mm_add_pd(_mm_mul_pd(odd, r2), _mm_set1_pd(kInverseFactorial[j + 1]));
  }
  even = _mm_add_pd(_mm_mul_pd(even, r2), _mm_set1_pd(kInverseFactorial[12]));
  const __m128d p = _mm_add_pd(even, _mm_mul_pd(odd, r));
  // 2^n from the exponent bits (n >= -1022 after the clamp).
  const __m128i biased = _mm_add_epi32(n, _mm_set1_epi32(1023));
  const __m128i wide = _mm_unpacklo_epi32(biased, _mm_setzero_si128());
  return _mm_mul_pd(p, _mm_castsi128_pd(_mm_slli_epi64(wide, 52)));
}

// Two lanes of ln(x) for positive normal x: x = 2^e m with m in [sqrt(1/2), sqrt(2)),
// ln m = 2 atanh(s), s = (m - 1) / (m + 1), |s| < 0.172, by its series to s^19.
inline __attribute__((always_inline)) __m128d LogTwo(__m128d x) {
  const __m128i bits = _mm_castpd_si128(x);
  const __m128i mantissaMask = _mm_set1_epi64x(0x000FFFFFFFFFFFFFLL);
  __m128d m = _mm_castsi128_pd(
      _mm_or_si128(_mm_and_si128(bits, mantissaMask), _mm_set1_epi64x(0x3FF0000000000000LL)));
  const __m128i exponent64 = _mm_srli_epi64(bits, 52);
  __m128d e = _mm_cvtepi32_pd(_mm_shuffle_epi32(exponent64, _MM_SHUFFLE(3, 1, 2, 0)));
  e = _mm_sub_pd(e, _mm_set1_pd(1023.0));
  const __m128d big = _mm_cmpgt_pd(m, _mm_set1_pd(1.4142135623730951));
  m = _mm_or_pd(_mm_and_pd(big, _mm_mul_pd(m, _mm_set1_pd(0.5))), _mm_andnot_pd(big, m));
  e = _mm_add_pd(e, _mm_and_pd(big, _mm_set1_pd(1.0)));
  const __m128d one = _mm_set1_pd(1.0);
  const __m128d s = _mm_div_pd(_mm_sub_pd(m, one), _mm_add_pd(m, one));
  const __m128d z = _mm_mul_pd(s, s);
  // 1/(2j + 1) for j = 9 down to 0.
  static constexpr double kOdd[10] = {1.0 / 19, 1.0 / 17, 1.0 / 15, 1.0 / 13, 1.0 / 11,
                                      1.0 / 9,  1.0 / 7,  1.0 / 5,  1.0 / 3,  1.0};
  const __m128d z2 = _mm_mul_pd(z, z);
  __m128d high = _mm_set1_pd(kOdd[0]);  // z^9, z^7, ... terms
  __m128d low = _mm_set1_pd(kOdd[1]);   // z^8, z^6, ... terms
#pragma GCC unroll 8
  for (int j = 2; j < 10; j += 2) {
    high = _mm_add_pd(_mm_mul_pd(high, z2), _mm_set1_pd(kOdd[j]));
    low = _mm_add_pd(_mm_mul_pd(low, z2), _mm_set1_pd(kOdd[j + 1]));
  }
  const __m128d p = _mm_add_pd(_mm_mul_pd(high, z), low);
  const __m128d lnm = _mm_mul_pd(_mm_add_pd(s, s), p);
  return _mm_add_pd(_mm_mul_pd(e, _mm_set1_pd(6.93147180559945309417e-01)), lnm);
}

// The polynomial with coefficients c (lowest power first) at y, its even and odd terms
// as two chains in y^2.
template <std::size_t N>
inline __attribute__((always_inline)) __m128d HornerTwo(const Extended (&c)[N], __m128d y) {
  static_assert(N >= 2);
  const __m128d y2 = _mm_mul_pd(y, y);
  constexpr std::size_t lastEven = (N - 1) / 2 * 2, lastOdd = (N - 2) / 2 * 2 + 1;
  __m128d even = _mm_set1_pd(static_cast<double>(c[lastEven]));
  __m128d odd = _mm_set1_pd(static_cast<double>(c[lastOdd]));
#pragma GCC unroll 8
  for (std::size_t j = 2; j <= lastEven; j += 2)
    even = _mm_add_pd(_mm_mul_pd(even, y2), _mm_set1_pd(static_cast<double>(c[lastEven - j])));
#pragma GCC unroll 8
  for (std::size_t j = 2; j <= lastOdd; j += 2)
    odd = _mm_add_pd(_mm_mul_pd(odd, y2), _mm_set1_pd(static_cast<double>(c[lastOdd - j])));
  return _mm_add_pd(even, _mm_mul_pd(odd, y));
}

// K0 of two lanes whose arguments are all positive and finite.
inline __attribute__((always_inline)) __m128d K0Two(__m128d x, bool anySmall, bool anyLarge) {
  const __m128d two = _mm_set1_pd(2.0);
  __m128d small = _mm_setzero_pd(), large = _mm_setzero_pd();
  if (anySmall) {
    const __m128d t = _mm_mul_pd(_mm_set1_pd(static_cast<double>(kInverse375)), x);
    const __m128d lnHalf = LogTwo(_mm_mul_pd(x, _mm_set1_pd(0.5)));
    const __m128d i0 = HornerTwo(kI0Small, _mm_mul_pd(t, t));
    const __m128d y = _mm_mul_pd(_mm_mul_pd(x, x), _mm_set1_pd(0.25));
    small = _mm_sub_pd(HornerTwo(kK0Small, y), _mm_mul_pd(lnHalf, i0));
  }
  if (anyLarge) {
    // One division: e^-x / sqrt(x) as e^-x sqrt(1/x), and 2/x.
    const __m128d inverse = _mm_div_pd(_mm_set1_pd(1.0), x);
    const __m128d decay = _mm_mul_pd(ExpTwo(_mm_sub_pd(_mm_setzero_pd(), x)), _mm_sqrt_pd(inverse));
    large = _mm_mul_pd(decay, HornerTwo(kK0Large, _mm_mul_pd(two, inverse)));
  }
  const __m128d isSmall = _mm_cmple_pd(x, two);
  return _mm_or_pd(_mm_and_pd(isSmall, small), _mm_andnot_pd(isSmall, large));
}

}  // namespace
#endif

// K0(700) is about 1e-306; beyond it K0 is no normal double.
constexpr double kBeyondDouble = 700.0;

void BesselK0FastArray(double* x, int count) {
  int i = 0;
#if defined(__SSE2__)
  // Arguments outside (0, 1e300] (none in the forward loops) take the scalar form.
  auto regular = [](double v) { return v > 0.0 && v <= 1e300; };
  auto pair = [&](int at) {
    const double a = x[at], b = x[at + 1];
    if (!regular(a) || !regular(b)) {
      x[at] = BesselK0Fast(a);
      x[at + 1] = BesselK0Fast(b);
      return;
    }
    _mm_storeu_pd(x + at, K0Two(_mm_loadu_pd(x + at), a <= 2.0 || b <= 2.0, a > 2.0 || b > 2.0));
  };
  // Two pairs at a time: their two dependency chains overlap.
  for (; i + 4 <= count; i += 4) {
    const double a = x[i], b = x[i + 1], c = x[i + 2], d = x[i + 3];
    if (a > kBeyondDouble && b > kBeyondDouble && c > kBeyondDouble && d > kBeyondDouble &&
        a <= 1e300 && b <= 1e300 && c <= 1e300 && d <= 1e300) {
      x[i] = x[i + 1] = x[i + 2] = x[i + 3] = 0.0;
      continue;
    }
    if (!regular(a) || !regular(b) || !regular(c) || !regular(d)) {
      pair(i);
      pair(i + 2);
      continue;
    }
    const __m128d lo = K0Two(_mm_loadu_pd(x + i), a <= 2.0 || b <= 2.0, a > 2.0 || b > 2.0);
    const __m128d hi = K0Two(_mm_loadu_pd(x + i + 2), c <= 2.0 || d <= 2.0, c > 2.0 || d > 2.0);
    _mm_storeu_pd(x + i, lo);
    _mm_storeu_pd(x + i + 2, hi);
  }
  for (; i + 2 <= count; i += 2) pair(i);
#endif
  for (; i < count; ++i) x[i] = BesselK0Fast(x[i]);
}

double BesselK1K0RatioFast(double x) {
  if (x > 2) {
    const double y = 2 / x;
    return HornerDouble(kK1Large, y) / HornerDouble(kK0Large, y);
  }
  const double lnHalf = std::log(x / 2);
  const double y = x * x / 4;
  const double t = static_cast<double>(kInverse375) * x;
  const double k1 = lnHalf * x * HornerDouble(kI1Small, t * t) + HornerDouble(kK1Small, y) / x;
  const double k0 = -lnHalf * HornerDouble(kI0Small, t * t) + HornerDouble(kK0Small, y);
  return k1 / k0;
}

}  // namespace qv
