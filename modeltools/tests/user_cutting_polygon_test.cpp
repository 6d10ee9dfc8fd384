#include <gtest/gtest.h>

#include "modeltools/user_cutting_polygon.h"
#include "sections/model_section_data.h"

namespace qv {
namespace {

// A flat mesh of 10 columns 2 m wide and rows down to 1, 2, 4, 6, 8 m.
class CoverageTest : public ::testing::Test {
 protected:
  CoverageTest() {
    model.SetMesh(arofdoubleM{0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20}, arofdoubleM{0, 1, 2, 4, 6, 8},
                  {}, 100.0);
  }
  void AddDatum(double x, double depth, double value = 100.0) {
    source s;
    s.mIndex = arofintM(1);
    s.nIndex = arofintM(1);
    s.receivers = DynArray<grpar>(1);
    s.receivers[0].pseudoX = x;
    s.receivers[0].pseudoDepth = depth;
    s.appObs = arofdoubleM{value};
    sources.Append(s);
  }
  ModelSectionData model;
  Asource sources;
};

TEST_F(CoverageTest, TwoSeparatedRangesAreBridgedNeverShallowerThanTheLine) {
  // Deep data over columns 0..1, shallower over columns 8..9, none between.
  AddDatum(1.0, 5.0);
  AddDatum(3.0, 5.0);
  AddDatum(17.0, 3.0);
  AddDatum(19.0, 3.0);
  AddDatum(19.0, NoValue);      // no pseudo-depth: not a datum
  AddDatum(9.0, 7.5, NoValue);  // no observed value: not a datum
  const arofcomplexM line = CreateFromDataCoverage(model, sources);
  ASSERT_EQ(line.Length(), 12);  // two surface corners and ten columns
  EXPECT_EQ(line[0].re, 0.0);
  EXPECT_EQ(line[0].im, model.NodeZ(0, 0));
  EXPECT_EQ(line[11].re, 20.0);
  EXPECT_EQ(line[11].im, model.NodeZ(10, 0));
  // The column points before smoothing: rows reached by the data, the bottom of the
  // row above the datum's row: 5 m lies in row 3 (4..6), so row 1 (bottom 2 m) is
  // the coverage row; 3 m lies in row 2 (2..4), so row 0 (bottom 1 m).
  const double left = model.NodeZ(0, 2), right = model.NodeZ(0, 1);
  EXPECT_NEAR(left, 2.0, 1e-12);
  EXPECT_NEAR(right, 1.0, 1e-12);
  // Unsmoothed envelope at each column middle, then the three-point mean.
  std::vector<double> raw(12);
  raw[0] = 0.0;
  raw[11] = 0.0;
  const double m1 = 1.0, m9 = 19.0, m2 = 3.0, m8 = 17.0;
  for (int c = 0; c < 10; ++c) {
    const double mid = 2.0 * c + 1.0;
    double z = c <= 1 ? left : (c >= 8 ? right : 0.0);
    // Lines between every pair of covered columns (0, 1, 8, 9) across column c.
    const double covered[4][2] = {{m1, left}, {m2, left}, {m8, right}, {m9, right}};
    for (int s = 0; s < 4; ++s)
      for (int t = s + 1; t < 4; ++t)
        if (covered[s][0] < mid && mid < covered[t][0])
          z = std::max(z, covered[s][1] + (covered[t][1] - covered[s][1]) * (mid - covered[s][0]) /
                                              (covered[t][0] - covered[s][0]));
    raw[c + 1] = z;
  }
  for (int k = 1; k < 11; ++k) {
    EXPECT_NEAR(line[k].re, 2.0 * (k - 1) + 1.0, 1e-12);
    EXPECT_NEAR(line[k].im, (raw[k - 1] + raw[k] + raw[k + 1]) / 3.0, 1e-12) << k;
  }
  // The gap lies on or below the straight line between the covered ranges (before
  // smoothing the ends pull it up a little near the corners only).
  for (int c = 3; c <= 6; ++c) {
    const double mid = 2.0 * c + 1.0;
    const double straight = left + (right - left) * (mid - m2) / (m8 - m2);
    EXPECT_GE(line[c + 1].im, straight - 1e-12);
  }
}

TEST_F(CoverageTest, NoValidDatumGivesNothing) {
  EXPECT_TRUE(CreateFromDataCoverage(model, sources).IsEmpty());
  AddDatum(5.0, NoValue);
  AddDatum(5.0, 3.0, NoValue);
  AddDatum(50.0, 3.0);  // beyond the mesh
  EXPECT_TRUE(CreateFromDataCoverage(model, sources).IsEmpty());
  ModelSectionData empty;
  EXPECT_TRUE(CreateFromDataCoverage(empty, sources).IsEmpty());
}

TEST(UserCuttingLine, IsStoredLeftToRightWithTheSurfaceCornersOfItsSides) {
  const complex left{0.0, 0.5}, right{20.0, 1.5};
  // Topography to topography, rightward: exactly the clicked points.
  arofcomplexM line = BuildUserCuttingLine(arofcomplexM{{2, 0}, {5, 3}, {9, 0}},
                                           outlineside::Surface, outlineside::Surface, left, right);
  ASSERT_EQ(line.Length(), 3);
  EXPECT_EQ(line[1].re, 5.0);
  // Right side to left side: reversed, left corner first, right corner last.
  line = BuildUserCuttingLine(arofcomplexM{{20, 4}, {10, 6}, {0, 3}}, outlineside::Right,
                              outlineside::Left, left, right);
  ASSERT_EQ(line.Length(), 5);
  EXPECT_EQ(line[0].re, 0.0);
  EXPECT_EQ(line[0].im, 0.5);
  EXPECT_EQ(line[1].re, 0.0);
  EXPECT_EQ(line[1].im, 3.0);
  EXPECT_EQ(line[2].re, 10.0);
  EXPECT_EQ(line[3].re, 20.0);
  EXPECT_EQ(line[4].re, 20.0);
  EXPECT_EQ(line[4].im, 1.5);
  // Topography to the right side: only the right corner is added.
  line = BuildUserCuttingLine(arofcomplexM{{3, 0}, {20, 2}}, outlineside::Surface,
                              outlineside::Right, left, right);
  ASSERT_EQ(line.Length(), 3);
  EXPECT_EQ(line[0].re, 3.0);
  EXPECT_EQ(line[2].im, 1.5);
  EXPECT_TRUE(BuildUserCuttingLine({}, 0, 2, left, right).IsEmpty());
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST(PixelDistanceToSegment, PerpendicularBesideTheSegmentTwiceTheEndDistanceBeyondIt) {
  struct Case {
    double px, py, expected;
  } cases[] = {
      {5.0, 3.0, 3.0},    // beside a horizontal segment from (0, 0) to (10, 0)
      {5.0, -2.0, 2.0},   // either side
      {13.0, 4.0, 10.0},  // beyond the end: twice the 5 pixels to (10, 0)
      {0.0, 2.0, 4.0},    // over an end: not strictly within, so doubled
  };
  for (const Case& c : cases)
    EXPECT_NEAR(PixelDistanceToSegment(0.0, 0.0, 10.0, 0.0, c.px, c.py), c.expected, 1e-9)
        << c.px << "," << c.py;
  // A slanted segment: the distance to its line, 3-4-5.
  EXPECT_NEAR(PixelDistanceToSegment(0.0, 0.0, 8.0, 6.0, 4.0 - 3.0, 3.0 + 4.0), 5.0, 1e-9);
  // A vertical segment, as the sides of a model.
  EXPECT_NEAR(PixelDistanceToSegment(2.0, 0.0, 2.0, 10.0, 4.5, 5.0), 2.5, 1e-9);
}

TEST(ModelOutline, AVertexIsOutsideAndTheInsideIsBetweenSurfaceAndBottom) {
  const arofcomplexM outline =
      BuildModelOutline(arofdoubleM{0, 5, 10}, arofdoubleM{2, 0, 3}, arofdoubleM{0, 4, 8});
  ASSERT_EQ(outline.Length(), 5);
  EXPECT_EQ(outline[3].im, 11.0);  // 8 below the deepest surface, 3
  EXPECT_TRUE(InsideModelOutline(outline, 5.0, 6.0));
  EXPECT_FALSE(InsideModelOutline(outline, 5.0, -1.0));  // above the surface
  EXPECT_FALSE(InsideModelOutline(outline, 5.0, 0.0));   // on a vertex
  EXPECT_TRUE(BuildModelOutline(arofdoubleM{0}, arofdoubleM{0}, arofdoubleM{0, 1}).IsEmpty());
}

}  // namespace
}  // namespace qv
