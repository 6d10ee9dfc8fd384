#include <cmath>
#include <vector>

#include "numeric/interpolation.h"
#include "sections/model_section_data.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

struct SplineHost : HeadlessModelSectionHost {
  bool SplinedTopography() const override { return true; }
};

std::vector<double> Values(const arofdoubleM& a) {
  return a.ToVector();
}

// Two columns over a surface 5 m below the reference at x = 0 and on it at x = 10;
// depth nodes 0, 10, 20 (L = 20).
struct SlopeFixture : ::testing::Test {
  SlopeFixture() {
    s.ReferenceElevation = 100;
    s.SetMesh({0, 5, 10}, {0, 10, 20}, {{0, 95}, {10, 100}}, 100);
  }
  ModelSectionData s;
};

TEST(ModelMeshGeometry, WithoutTopographyTheNodesLieAtTheirDepths) {
  ModelSectionData s;
  s.ReferenceElevation = 50;
  s.SetMesh({0, 1, 2}, {0, 3, 7}, {}, 10);
  EXPECT_FALSE(s.HasTopography);
  EXPECT_EQ(s.MaxSurfaceDepth, 0);
  EXPECT_EQ(Values(s.SurfaceDepth), (std::vector<double>{0, 0, 0}));
  for (int c = 0; c <= 2; ++c)
    for (int r = 0; r <= 2; ++r) EXPECT_EQ(s.NodeZ(c, r), s.ZNodes[r]);
  EXPECT_EQ(s.ZWithTopography(4.5, 0.3), 4.5);
  EXPECT_EQ(s.DepthFromZ(1, 4.5), 4.5);
}

TEST_F(SlopeFixture, SurfaceShapeFadesOutTowardsAFlatBottom) {
  EXPECT_TRUE(s.HasTopography);
  EXPECT_EQ(Values(s.SurfaceDepth), (std::vector<double>{5, 2.5, 0}));
  EXPECT_EQ(s.MaxSurfaceDepth, 5);
  EXPECT_EQ(s.ZMax, 25);  // last depth node + deepest surface

  // z = min(s + (1 + k (m - s) / L) d, m + d) with m = 5, L = 20.
  struct Case {
    double decay;
    int row;
    double left, middle, right;  // columns at x = 0, 5, 10
  } cases[] = {
      {1, 0, 5, 2.5, 0},    {1, 1, 15, 13.75, 12.5}, {1, 2, 25, 25, 25},
      {0, 1, 15, 12.5, 10}, {0, 2, 25, 22.5, 20},  // the surface shifted down
      {2, 1, 15, 15, 15},   {2, 2, 25, 25, 25},    // capped at m + d
  };
  for (const Case& c : cases) {
    s.TopoDecay = c.decay;
    EXPECT_DOUBLE_EQ(s.NodeZ(0, c.row), c.left) << c.decay << " " << c.row;
    EXPECT_DOUBLE_EQ(s.NodeZ(1, c.row), c.middle) << c.decay << " " << c.row;
    EXPECT_DOUBLE_EQ(s.NodeZ(2, c.row), c.right) << c.decay << " " << c.row;
  }
}

TEST_F(SlopeFixture, AnyDepthAtAnyXAndBackAgain) {
  // At x = 7.5 the surface lies 1.25 m down: z = 1.25 + (1 + 3.75 / 20) d.
  EXPECT_DOUBLE_EQ(s.ZWithTopography(0, 7.5), 1.25);
  EXPECT_DOUBLE_EQ(s.ZWithTopography(8, 7.5), 1.25 + 1.1875 * 8);
  // Between nodes the line is that of the nodes.
  EXPECT_DOUBLE_EQ(s.ZWithTopography(10, 5), s.NodeZ(1, 1));
  for (double decay : {0.0, 0.5, 1.0})
    for (int c = 0; c <= 2; ++c)
      for (int r = 0; r <= 2; ++r) {
        s.TopoDecay = decay;
        EXPECT_NEAR(s.DepthFromZ(c, s.NodeZ(c, r)), s.ZNodes[r], 1e-12) << decay;
      }
}

TEST(ModelMeshGeometry, RedivideSpacesTheFreeNodesBetweenTheAnchors) {
  struct Case {
    std::vector<double> nodes;
    std::vector<bool> fixed;
    std::vector<double> expected;
  } cases[] = {
      {{0, 1, 7, 10}, {false, false, true, false}, {0, 3.5, 7, 10}},
      {{0, 1, 2, 12}, {false, false, false, false}, {0, 4, 8, 12}},
      {{0, 1, 7, 8, 9, 20}, {false, true, false, true, false, false}, {0, 1, 4.5, 8, 14, 20}},
      // Flags beyond the nodes are no anchors: the last node anchors the end.
      {{0, 1, 2, 12}, {false, false, false, false, true, false}, {0, 4, 8, 12}},
  };
  for (const Case& c : cases) {
    ModelSectionData s;
    s.XNodeFixed = arofboolM(static_cast<int>(c.fixed.size()));
    for (size_t i = 0; i < c.fixed.size(); ++i) s.XNodeFixed[static_cast<int>(i)] = c.fixed[i];
    s.SetMesh(arofdoubleM::FromVector(c.nodes), {0, 1}, {}, 1);
    int events = 0;
    s.OnChangingGrid = [&](ModelSectionData&) { ++events; };
    s.SetXNodes(s.XNodes.Length());
    EXPECT_EQ(Values(s.XNodes), c.expected);
    EXPECT_EQ(events, 1);
    EXPECT_EQ(s.CellCount, static_cast<int>(c.nodes.size()) - 1);
  }
}

TEST(ModelMeshGeometry, EvenDepthNodesDownToTheBottomBelowTheSurface) {
  ModelSectionData s;
  s.ZMin = 0;
  s.ZMax = 40;
  s.SetZNodes(5);
  EXPECT_EQ(Values(s.ZNodes), (std::vector<double>{0, 10, 20, 30, 40}));
  EXPECT_EQ(s.LastRow, 3);
  EXPECT_EQ(s.ZRange, 40);
  s.MaxSurfaceDepth = 10;
  s.SetZNodes(5);
  EXPECT_EQ(Values(s.ZNodes), (std::vector<double>{0, 7.5, 15, 22.5, 30}));
  // One node has no spacing; none leaves no rows.
  s.SetZNodes(1);
  EXPECT_EQ(Values(s.ZNodes), (std::vector<double>{0}));
  EXPECT_EQ(s.LastRow, -1);
  s.SetZNodes(0);
  EXPECT_EQ(s.LastRow, -1);
  EXPECT_EQ(s.CellCount, 0);
}

// x nodes 0..20 every metre over a surface rising like a parabola; the nodes at the
// given x are fixed.
void SplineMesh(ModelSectionData& s, const std::vector<int>& fixedX) {
  arofdoubleM x(21);
  arofcomplexM topo(21);
  s.XNodeFixed = arofboolM(21);
  for (int i = 0; i <= 20; ++i) {
    x[i] = i;
    topo[i] = {static_cast<double>(i), 100.0 + 0.05 * i * i};
  }
  for (int i : fixedX) s.XNodeFixed[i] = true;
  s.ReferenceElevation = 200;
  s.SetMesh(x, {0, 5, 10}, topo, 100);
}

TEST(ModelMeshGeometry, SmoothedSurfaceNeedsSevenFixedNodes) {
  SplineHost host;
  ModelSectionData linear, six;
  SplineMesh(linear, {});
  six.Host = &host;
  SplineMesh(six, {4, 6, 8, 10, 12, 14});
  for (int i = 0; i <= 20; ++i) EXPECT_DOUBLE_EQ(six.SurfaceDepth[i], 100.0 - 0.05 * i * i);
  EXPECT_EQ(Values(six.SurfaceDepth), Values(linear.SurfaceDepth));
}

TEST(ModelMeshGeometry, SmoothedSurfaceFollowsTheSplineClampedToTheFixedRange) {
  SplineHost host;
  ModelSectionData s;
  s.Host = &host;
  const std::vector<int> fixed{2, 5, 6, 9, 12, 13, 16};
  SplineMesh(s, fixed);
  arofdoubleM fx, fe;
  for (int i : fixed) {
    fx.Append(i);
    fe.Append(100.0 + 0.05 * i * i);
  }
  const arofdoubleM spline = BuildAkimaSpline(fx, fe, fx.Length());
  const double low = fe[0], high = fe[fe.High()];
  for (int i = 0; i <= 20; ++i) {
    double elevation;
    if (i < 2)
      elevation = low;  // the parabola lies below the lowest fixed node here
    else if (i > 16)
      elevation = high;  // and above the highest
    else
      elevation = std::clamp(AkimaSplineValue(spline, i), low, high);
    EXPECT_NEAR(s.SurfaceDepth[i], 200.0 - elevation, 1e-12) << i;
  }
  // Between the fixed nodes the spline differs from the straight chords.
  EXPECT_GT(std::fabs(AkimaSplineValue(spline, 3) - (fe[0] + (fe[1] - fe[0]) / 3)), 1e-3);
  EXPECT_EQ(s.MaxSurfaceDepth, 200.0 - low);

  // A display-only copy always takes the straight chords.
  ModelSectionData copy;
  copy.Host = &host;
  copy.ReadOnly = true;
  SplineMesh(copy, fixed);
  EXPECT_DOUBLE_EQ(copy.SurfaceDepth[20], 200.0 - 120.0);
}

TEST(ModelMeshGeometry, NewTopographyKeepsTheCellsAndRestartsTheHistory) {
  ModelSectionData s;
  s.ReferenceElevation = 10;
  s.SetMesh({0, 10, 20}, {0, 5, 10}, {}, 100);
  s.SetCellValue(1, 1, 42);
  s.SaveHistoryState();
  s.SetTopography({{0, 10}, {20, 6}});
  EXPECT_TRUE(s.HasTopography);
  EXPECT_EQ(Values(s.SurfaceDepth), (std::vector<double>{0, 2, 4}));
  EXPECT_EQ(s.MaxSurfaceDepth, 4);
  EXPECT_EQ(s.ZMax, 14);
  EXPECT_EQ(s.CellValue(1, 1), 42);
  EXPECT_EQ(s.History.Current, 1);
  s.SetTopography({});
  EXPECT_FALSE(s.HasTopography);
  EXPECT_EQ(s.ZMax, 10);
  EXPECT_EQ(s.CellValue(1, 1), 42);
}

TEST(ModelMeshGeometry, CellAtSharedLinesBelongToTheLeftColumnAndTheUpperRow) {
  ModelSectionData s;
  s.SetMesh({0, 10, 20, 30}, {0, 5, 10}, {}, 1);
  s.Region = SectionRegion::Cells;
  struct Case {
    double x, z;
    bool found;
    int column, row;
  } cases[] = {
      {15, 2, true, 1, 0},    {10, 2, true, 0, 0},  // on a column line: the left column
      {15, 5, true, 1, 0},                          // on a row line: the upper row
      {10, 5, true, 0, 0},    {0, 0, true, 0, 0},
      {30, 10, true, 2, 1},   {35, 2, true, -1, -1},   // beside the mesh
      {15, 11, false, 1, -1}, {15, -1, false, 1, -1},  // below and above it
  };
  for (const Case& c : cases) {
    int column = 99, row = 99;
    EXPECT_EQ(s.CellAt(c.x, c.z, column, row), c.found) << c.x << " " << c.z;
    EXPECT_EQ(column, c.column) << c.x << " " << c.z;
    EXPECT_EQ(row, c.row) << c.x << " " << c.z;
  }
  // Away from the cells region the outputs stay as they were.
  int column = 99, row = 99;
  s.Region = SectionRegion::ColorBar;
  EXPECT_FALSE(s.CellAt(15, 2, column, row));
  EXPECT_EQ(column, 99);
  EXPECT_EQ(row, 99);
}

TEST_F(SlopeFixture, CellAtFollowsTheDrapedLines) {
  s.Region = SectionRegion::Cells;
  int column, row;
  // At x = 2.5 the top line lies at 3.75 and the next at 14.375.
  EXPECT_FALSE(s.CellAt(2.5, 3.7, column, row));
  EXPECT_EQ(row, -1);
  ASSERT_TRUE(s.CellAt(2.5, 3.8, column, row));
  EXPECT_EQ(column, 0);
  EXPECT_EQ(row, 0);
  ASSERT_TRUE(s.CellAt(2.5, 14.4, column, row));
  EXPECT_EQ(row, 1);
}

}  // namespace
}  // namespace qv
