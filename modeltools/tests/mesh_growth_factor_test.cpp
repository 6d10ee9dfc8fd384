#include "modeltools/mesh_growth_factor.h"

#include <cmath>

#include "modeltools/mesh_nodes.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

double Bottom(int n, double t, double g) {
  return LayeredBottomDepth(n, t, g);
}

TEST(MeshGrowthFactor, TheGrowthFactorFitsTheDepthWithinOnePercent) {
  struct Case {
    int n;
    double t, D;
  };
  // Fits at once, too deep at 1.15 (thinner or fewer layers), too shallow (thicker or
  // more layers).
  for (const Case c : {Case{20, 0.5, 25.0}, Case{20, 2.0, 20.0}, Case{15, 0.2, 200.0},
                       Case{15, 5.0, 30.0}, Case{30, 0.02, 5.0}}) {
    int n = c.n;
    double t = c.t;
    const double g = FitMeshGrowthFactor(n, t, c.D, 0.0);
    EXPECT_GE(g, 1.05) << c.n << " " << c.t << " " << c.D;
    EXPECT_LT(g, 1.15);
    EXPECT_LT(std::abs(c.D - Bottom(n, t, g)) / c.D, 0.01) << c.n << " " << c.t << " " << c.D;
  }
  // Layers so many that the factor's steps jump over the 1 % window: the search ends
  // with its closest fit instead of going on for ever.
  int n = 30;
  double t = 0.01;
  const double g = FitMeshGrowthFactor(n, t, 1000.0, 0.0);
  EXPECT_GE(g, 1.05);
  EXPECT_LT(g, 1.15);
  EXPECT_LT(std::abs(1000.0 - Bottom(n, t, g)) / 1000.0, 0.05);

  n = 20;
  t = 0.0;
  EXPECT_EQ(FitMeshGrowthFactor(n, t, 25.0, 1.3), 1.3);  // t = 0: nothing happens
  EXPECT_EQ(n, 20);
}

TEST(MeshGrowthFactor, LayerCountsStayWithin15And30) {
  const FittedLayers few = FitLayersToPseudoDepths(3, 0.3, 10.0);
  const FittedLayers many = FitLayersToPseudoDepths(40, 0.05, 10.0);
  EXPECT_EQ(few.n, 15);
  EXPECT_EQ(many.n, 30);
  for (const FittedLayers& s : {few, many}) EXPECT_NEAR(Bottom(s.n, s.t, s.g) / 10.0, 1.0, 0.01);
}

// The automatic mesh's horizontal defaults: refinement towards the median spacing and
// one extra node in every interval.
TEST(MeshGrowthFactor, DefaultXNodesHalveEveryElectrodeIntervalAndRefineWideOnes) {
  MeshConstructorState s;
  s.MinCellsBetweenElectrodes = 1;
  auto nodes = [&](std::vector<double> e) { return BuildHorizontalNodes(s, e, false).XNodes; };
  EXPECT_EQ(nodes({0, 5, 10, 15}), (std::vector<double>{0, 2.5, 5, 7.5, 10, 12.5, 15}));
  // A gap of three spacings is first cut into spacings, then halved.
  EXPECT_EQ(nodes({0, 1, 2, 5, 6}),
            (std::vector<double>{0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4, 4.5, 5, 5.5, 6}));
  // At most five parts per interval.
  s.MinCellsBetweenElectrodes = 0;
  EXPECT_EQ(nodes({0, 1, 2, 102}).size(), 3u + 5u);
  EXPECT_EQ(LayeredDepthNodes(3, 1.0, 2.0), (std::vector<double>{0, 1, 3, 7}));
}

}  // namespace
}  // namespace qv
