#include <gtest/gtest.h>

#include <cmath>

#include "layered/layered_inversion_types.h"
#include "layered/tests/layered_inversion_fixture.h"

namespace qv {
namespace {

TEST(LayeredBoundedTransform, LogarithmicRangeOneToThousand) {
  LayeredBoundedTransform t;
  ASSERT_TRUE(SetupBoundedTransform(t, true, 1.0, 1000.0));
  for (const double x : {1.0, 2.0, 31.62, 500.0, 1000.0, 1100.0})
    EXPECT_NEAR(BoundedInverse(t, BoundedForward(t, x)), x, 1e-10 * x) << x;
  // The centre of the range maps onto itself (its logarithm).
  EXPECT_NEAR(BoundedForward(t, std::sqrt(1000.0)), std::log(std::sqrt(1000.0)), 1e-12);
  // At the upper end u = 0.9, unclamped.
  EXPECT_NEAR(BoundedForward(t, 1000.0), std::atanh(0.9) * t.Slope + t.Offset, 1e-12);
  // Far beyond the end it clamps to u = 0.9999 and stays finite.
  EXPECT_NEAR(BoundedForward(t, 1e9), std::atanh(0.9999) * t.Slope + t.Offset, 1e-12);
  for (const double x : {1.5, 31.62, 700.0}) {
    const double v = BoundedForward(t, x), h = 1e-5;
    const double fd = (BoundedInverse(t, v + h) - BoundedInverse(t, v - h)) / (2 * h);
    EXPECT_NEAR(BoundedDerivative(t, x), fd, 1e-6 * std::fabs(fd)) << x;
  }
  LayeredBoundedTransform bad;
  EXPECT_FALSE(SetupBoundedTransform(bad, true, 0.0, 10.0));
  EXPECT_FALSE(SetupBoundedTransform(bad, false, 5.0, 5.0));
}

TEST(LayeredRoughness, DifferenceOperatorSquared) {
  // A chain of three nodes and a lone node.
  std::vector<par> params(4);
  params[0].Neighbours = {{1, 1.0}};
  params[1].Neighbours = {{0, 1.0}, {2, 1.0}};
  params[2].Neighbours = {{1, 1.0}};
  const double d[4][4] = {{1.1, -1, 0, 0}, {-1, 2.1, -1, 0}, {0, -1, 1.1, 0}, {0, 0, 0, 1.1}};
  const ararofdoubleM r = BuildRoughness(params);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double expected = 0.0;
      for (int k = 0; k < 4; ++k) expected += d[k][i] * d[k][j];
      EXPECT_NEAR(r[i][j], expected, 1e-12) << i << "," << j;
    }
}

TEST(LayeredSmoothingSearch, EqualObjectivesPickTheSmallerFactor) {
  testing_support::LayeredProfile m;
  m.SetLayers({100, 10, 300}, {0, 0, 0}, {0.5, 1.5, 3}, {5, 15});
  m.ObserveLayers();
  LayeredMethods flags;
  flags.Resistivity = true;
  ASSERT_TRUE(m.inversion.StartInversion(flags));
  // No gradient: every trial leaves the model where it is.
  for (par& p : m.inversion.LayerParams) p.PrevValue = p.Value;
  m.inversion.BuildRoughnessGradient();
  double lnLambda = 0.0;
  m.inversion.SearchSmoothingFactor(lnLambda, 8, 5.0, -5.0);
  EXPECT_EQ(lnLambda, -5.0);
}

}  // namespace
}  // namespace qv
