#include "mainwindow/auto_mesh.h"

#include <cmath>

#include "engine/testing/flat_line_survey.h"
#include "sections/model_section_data.h"
#include "state/main_state.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

double Bottom(int n, double t, double g) {
  return MeshDepthNodes(n, t, g).back();
}

TEST(AutoMesh, TheGrowthFactorFitsTheDepthWithinOnePercent) {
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

TEST(AutoMesh, LayerCountsStayWithin15And30) {
  AutoMeshSettings few, many;
  ASSERT_TRUE(AutomaticMeshSettings(0.3, 10.0, 3, few));
  ASSERT_TRUE(AutomaticMeshSettings(0.05, 10.0, 40, many));
  EXPECT_EQ(few.LayerCount, 15);
  EXPECT_EQ(many.LayerCount, 30);
  EXPECT_EQ(few.MaxDepth, 15.0);
  EXPECT_EQ(few.MinCellsBetweenElectrodes, 1);
  for (const AutoMeshSettings& s : {few, many})
    EXPECT_NEAR(Bottom(s.LayerCount, s.FirstThickness, s.Growth) / 10.0, 1.0, 0.01);
  // Without pseudo-depths there is no mesh to build.
  AutoMeshSettings none;
  EXPECT_FALSE(AutomaticMeshSettings(NoValue, NoValue, 5, none));
}

TEST(AutoMesh, XNodesHalveEveryElectrodeIntervalAndRefineWideOnes) {
  // Regular electrodes: one extra node midway in every interval.
  const arofdoubleM x = MeshXNodes(arofdoubleM{0, 5, 10, 15}, 1);
  EXPECT_EQ(x.ToVector(), (std::vector<double>{0, 2.5, 5, 7.5, 10, 12.5, 15}));
  // A gap of three spacings is first cut into spacings, then halved.
  const arofdoubleM gap = MeshXNodes(arofdoubleM{0, 1, 2, 5, 6}, 1);
  EXPECT_EQ(gap.ToVector(),
            (std::vector<double>{0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4, 4.5, 5, 5.5, 6}));
  // At most five parts per interval.
  EXPECT_EQ(MeshXNodes(arofdoubleM{0, 1, 2, 102}, 0).Length(), 3 + 5);
  const arofboolM flags = ElectrodeNodeFlags(x, arofdoubleM{0, 5, 10, 15});
  EXPECT_EQ(flags.ToVector(), (std::vector<bool>{true, false, true, false, true, false, true}));
}

TEST(AutoMesh, DepthNodesGrowByTheFactor) {
  const arofdoubleM z = MeshDepthNodes(3, 1.0, 2.0);
  EXPECT_EQ(z.ToVector(), (std::vector<double>{0, 1, 3, 7}));
}

TEST(AutoMesh, TheMeshIsLaidIntoTheSectionWithTheStartValue) {
  MainState st;
  st.lists.ElectrodeXPositions = arofdoubleM{0, 2, 4, 6, 8};
  st.lists.SpacingLevels = arofdoubleM{2, 4, 6};
  st.lists.PseudoDepthMin = 0.15;
  st.lists.PseudoDepthMax = 4.0;
  st.startModel.StartResistivity = 37.0;
  ModelSectionData section;
  ASSERT_TRUE(BuildAutomaticMesh(st, section));
  EXPECT_TRUE(st.flags.ModelChanged);
  EXPECT_EQ(section.XNodes.Length(), 9);
  EXPECT_EQ(section.LastColumn, 7);
  EXPECT_EQ(section.LastRow + 1, 15);
  EXPECT_EQ(section.CellValue(3, 4), 37.0);
  EXPECT_EQ(section.XNodeFixed.Length(), 9);

  // Too few records for pseudo-depths: the section stays as it was.
  MainState none;
  none.lists.ElectrodeXPositions = arofdoubleM{0, 2};
  ModelSectionData empty;
  EXPECT_FALSE(BuildAutomaticMesh(none, empty));
  EXPECT_EQ(empty.LastColumn, -1);
}

}  // namespace
}  // namespace qv
