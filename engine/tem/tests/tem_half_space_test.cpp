#include "engine/tem/tem_half_space.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/tem/tem_kernel.h"

namespace qv::tem {
namespace {

using C = HalfSpaceComplex;

// T(r) = ∫ λ²/(λ + u) J1(λr) dλ: its two limits, the series and the closed form meeting at
// |κr| = 1, and its resistivity derivative against central differences.
TEST(TEMHalfSpace, LoopTransformLimitsSeriesAndDerivative) {
  const double r = 40.0;
  const C slow = HalfSpaceLoopTransform(HalfSpaceWavenumber(100.0, 1e-6), r);
  EXPECT_NEAR(std::abs(slow - 1.0 / (2 * r * r)), 0.0, 1e-9 / (r * r));
  const C kappa = HalfSpaceWavenumber(1.0, 1e8);
  const C fast = HalfSpaceLoopTransform(kappa, r);
  EXPECT_NEAR(std::abs(fast / (3.0 / (kappa * kappa * r * r * r * r)) - 1.0), 0.0, 1e-3);

  // Across |κr| = 1, where the series hands over to the closed form.
  for (double x : {0.999, 1.001}) {
    const C k = x / r * C(1.0, 1.0) / std::sqrt(2.0);
    const C below = HalfSpaceLoopTransform(k, r);
    const C e = std::exp(-k * r);
    const C closed = (3.0 - (3.0 + 3.0 * k * r + k * k * r * r) * e) / (k * k * r * r * r * r);
    EXPECT_NEAR(std::abs(below - closed), 0.0, 1e-12 * std::abs(closed)) << x;
  }
  for (double rho : {1e6, 30.0, 0.3}) {
    const double omega = 2e4;
    const double d = 1e-4 * rho;
    const C up = HalfSpaceLoopTransform(HalfSpaceWavenumber(rho + d, omega), r);
    const C down = HalfSpaceLoopTransform(HalfSpaceWavenumber(rho - d, omega), r);
    const C fd = (up - down) / (2 * d);
    const C an = HalfSpaceLoopTransformByRho(HalfSpaceWavenumber(rho, omega), rho, r);
    EXPECT_NEAR(std::abs(an - fd), 0.0, 1e-5 * std::abs(fd)) << rho;
  }
}

}  // namespace
}  // namespace qv::tem
