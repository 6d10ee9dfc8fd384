#include "engine/tem/tem_filters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace qv::tem {
namespace {

// The grid of the TEM calculation: 100 wavenumbers from 1e-12 to 5000 1/m.
constexpr int kN = 100;

double Apply(const arofdoubleM& w, const arofdoubleM& x, double (*f)(double, double), double z) {
  double s = 0.0;
  for (int j = 0; j < x.Length(); ++j) s += w[j] * f(x[j], z);
  return s;
}

double Decay(double lambda, double z) {
  return std::exp(-lambda * z);
}
double LambdaDecay(double lambda, double z) {
  return lambda * std::exp(-lambda * z);
}

TEST(HankelFilter, TestFunctionsHaveTheirShape) {
  EXPECT_DOUBLE_EQ(static_cast<double>(HankelKernel1(2.0L, 2.0L)), 1.0);
  // u exp(-u²) peaks at u = 1/√2.
  const long double peak = 1.0L / std::sqrt(2.0L);
  EXPECT_GT(HankelKernel0(1.0L, peak), HankelKernel0(1.0L, peak * 1.01L));
  EXPECT_GT(HankelKernel0(1.0L, peak), HankelKernel0(1.0L, peak * 0.99L));
}

// ∫ e^{-λz} J0(λr) dλ = 1/R, ∫ λ e^{-λz} J0(λr) dλ = z/R³, ∫ e^{-λz} J1(λr) dλ =
// (R - z)/(r R), ∫ λ e^{-λz} J1(λr) dλ = r/R³, R = √(r² + z²).
TEST(HankelFilter, WeightsReproduceClosedFormTransforms) {
  const arofdoubleM r{1.0, 10.0, 100.0, 1000.0};
  TEMFilterCaches caches;
  arofdoubleM x0, x1;
  ararofdoubleM w0, w1;
  ASSERT_TRUE(DesignHankelFilterLog(caches, 0, kN, kN, w0, x0, r, 5e3, 1e-12, true));
  ASSERT_TRUE(DesignHankelFilterLog(caches, 1, kN, kN, w1, x1, r, 5e3, 1e-12, true));
  ASSERT_EQ(w0.Length(), 4);
  for (int i = 0; i < r.Length(); ++i) {
    const double z = r[i] / 2.0;
    const double R = std::hypot(r[i], z);
    const double expected[4] = {1.0 / R, z / (R * R * R), (R - z) / (r[i] * R), r[i] / (R * R * R)};
    const double got[4] = {Apply(w0[i], x0, Decay, z), Apply(w0[i], x0, LambdaDecay, z),
                           Apply(w1[i], x1, Decay, z), Apply(w1[i], x1, LambdaDecay, z)};
    for (int c = 0; c < 4; ++c) {
      EXPECT_NEAR(got[c], expected[c], 1e-3 * std::abs(expected[c])) << "r " << r[i] << " c " << c;
    }
  }
  // The figures at r = 10 m.
  EXPECT_NEAR(Apply(w0[1], x0, Decay, 5.0), 0.0894427, 1e-4);
  EXPECT_NEAR(Apply(w1[1], x1, Decay, 5.0), 0.0552786, 1e-4);
}

// A design on other abscissae, or after the time-domain flag changed, must not reuse the
// inverse of the first design.
TEST(HankelFilter, CacheFollowsAbscissaeAndThreshold) {
  TEMFilterCaches caches;
  const arofdoubleM r{10.0};
  arofdoubleM x;
  ararofdoubleM w;
  ASSERT_TRUE(DesignHankelFilterLog(caches, 0, kN, kN, w, x, r, 5e3, 1e-12, true));
  EXPECT_EQ(caches.HankelInverseCache0.threshold, 1e-10L);
  ASSERT_TRUE(DesignHankelFilterLog(caches, 0, kN, kN, w, x, r, 5e3, 1e-12, false));
  EXPECT_EQ(caches.HankelInverseCache0.threshold, 1e-12L);

  // 80 abscissae over a narrower range: the transform must still come out right.
  arofdoubleM x80;
  ASSERT_TRUE(DesignHankelFilterLog(caches, 0, 80, 80, w, x80, r, 1e2, 1e-8, false));
  EXPECT_EQ(caches.HankelInverseCache0.abscissae.Length(), 80);
  EXPECT_NEAR(Apply(w[0], x80, Decay, 5.0), 1.0 / std::hypot(10.0, 5.0), 2e-3);

  caches.EmptyInverses();
  EXPECT_TRUE(caches.HankelInverseCache0.inverse.IsEmpty());
}

TEST(HankelFilter, RefusesBadArguments) {
  TEMFilterCaches caches;
  ararofdoubleM w;
  EXPECT_FALSE(DesignHankelFilter(caches, 2, arofdoubleM{1.0, 2.0}, arofdoubleM{1.0}, w, 2, true));
  EXPECT_FALSE(DesignHankelFilter(caches, 0, arofdoubleM{1.0, 2.0}, arofdoubleM{1.0}, w, 3, true));
  EXPECT_FALSE(DesignHankelFilter(caches, 0, arofdoubleM{0.0, 2.0}, arofdoubleM{1.0}, w, 2, true));
  EXPECT_FALSE(DesignHankelFilter(caches, 0, arofdoubleM{}, arofdoubleM{1.0}, w, 1, true));
  EXPECT_TRUE(w.IsEmpty());
}

// F(ω) = 1/(1 + iωτ): the step-off response of Im F / ω is e^{-t/τ} (cosine kind), and
// that of Im F its derivative -e^{-t/τ}/τ (sine kind).
TEST(TimeFilter, RelaxationPairComesOut) {
  const double tau = 1e-3;
  TEMFilterCaches caches;
  for (bool sine : {false, true}) {
    for (double t : {1e-4, 1e-3, 3e-3}) {
      arofdoubleM omega, w;
      ASSERT_TRUE(TimeFilterAtLog(caches, kN, kN, omega, w, sine, t, 1e9, 1e-9));
      ASSERT_EQ(w.Length(), kN);
      double v = 0.0;
      for (int j = 0; j < kN; ++j) {
        const double im = std::imag(1.0 / std::complex<double>(1.0, omega[j] * tau));
        v += w[j] * (sine ? im : im / omega[j]);
      }
      const double at0 = sine ? -1.0 / tau : 1.0;
      EXPECT_NEAR(v, at0 * std::exp(-t / tau), 1e-3 * std::abs(at0)) << sine << " " << t;
    }
  }
}

TEST(TimeFilter, AbscissaeAreFixedByTheFirstCall) {
  TEMFilterCaches caches;
  arofdoubleM first, second, w;
  ASSERT_TRUE(TimeFilterAtLog(caches, kN, kN, first, w, false, 1e-3, 1e9, 1e-9));
  const arofdoubleM w1 = w;
  ASSERT_TRUE(TimeFilterAtLog(caches, 50, 50, second, w, false, 2e-3, 1e3, 1e-3));
  EXPECT_TRUE(SameValues(first, second));
  EXPECT_EQ(w.Length(), kN);
  EXPECT_NE(w[50], w1[50]);  // another time, the same inverse
  EXPECT_DOUBLE_EQ(first[0], 1e-9);
  EXPECT_NEAR(first[kN - 1], 1e9, 1e-6);
  EXPECT_FALSE(TimeFilterAtLog(caches, kN, kN, second, w, false, 0.0, 1e9, 1e-9));
}

}  // namespace
}  // namespace qv::tem
