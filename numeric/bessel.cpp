#include "numeric/bessel.h"

#include <cmath>
#include <cstddef>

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

}  // namespace qv
