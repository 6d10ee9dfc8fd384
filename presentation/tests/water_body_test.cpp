#include <gtest/gtest.h>

#include <cmath>

#include "presentation/water_body.h"

namespace qv {
namespace {

// The area of a closed polygon (shoelace).
double Area(const std::vector<complex>& p) {
  double a = 0.0;
  for (size_t i = 0; i < p.size(); ++i) {
    const complex& u = p[i];
    const complex& v = p[(i + 1) % p.size()];
    a += u.re * v.im - v.re * u.im;
  }
  return std::abs(a) / 2.0;
}

TEST(WaterBody, TheWaterFillsTheValleyUpToItsSurface) {
  // A V-shaped valley 4 m deep over 8 m; the water stands 2 m above its floor.
  const arofdoubleM x{0, 2, 4, 6, 8}, surface{0, 2, 4, 2, 0};
  const std::vector<complex> water = WaterBodyOutline(x, surface, 10.0, 2.0);
  ASSERT_EQ(water.size(), 10u);
  EXPECT_EQ(water[0].re, 0.0);
  EXPECT_EQ(water[9].re, 0.0);
  EXPECT_EQ(water[7].im, 2.0);  // back along the water surface over the floor
  // The triangle under the water: 4 m wide at the surface, 2 m deep.
  EXPECT_NEAR(Area(water), 0.5 * 4.0 * 2.0, 1e-12);

  // Ground above the water everywhere: no area.
  EXPECT_NEAR(Area(WaterBodyOutline(x, surface, 10.0, 5.0)), 0.0, 1e-12);
  // No water, a surface out of range, or no surface values: nothing.
  EXPECT_TRUE(WaterBodyOutline(x, surface, NoValue, 2.0).empty());
  EXPECT_TRUE(WaterBodyOutline(x, surface, 10.0, 100001.0).empty());
  EXPECT_TRUE(WaterBodyOutline(x, arofdoubleM{}, 10.0, 2.0).empty());
}

}  // namespace
}  // namespace qv
