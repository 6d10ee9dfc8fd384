// The contour view's vector picture recorded back into model coordinates, checked on a
// field whose isolines are known: v = 10 + 10 x over x 0 .. 10, depth 1 .. 5 has
// vertical isolines at x = (L − 10) / 10, and its bands tile the section.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "presentation/ui/contour_dxf_shapes.h"
#include "sections/ui/pseudo_section.h"

namespace qv {
namespace {

struct LinearField : ::testing::Test {
  LinearField() {
    section.resize(800, 400);
    for (int i = 0; i <= 10; ++i) section.GridX.Append(i);
    for (int j = 0; j <= 4; ++j) section.GridZ.Append(1 + j);
    section.GridTop = arofdoubleM(section.GridX.Length());
    section.GridValues = ararofdoubleM(section.GridX.Length());
    for (int i = 0; i <= 10; ++i) {
      section.GridValues[i] = arofdoubleM(section.GridZ.Length());
      for (int j = 0; j <= 4; ++j) section.GridValues[i][j] = 10 + 10 * section.GridX[i];
    }
    section.GridMode = true;
    section.LogScale = false;
    section.RebuildSection(true);
    section.UpdateColorScaleLimits();
    section.RefreshPoints();
  }

  // The level nearest to v, relative to the level spacing.
  double OffLevel(double v) const {
    double best = 1e300;
    for (double level : section.Levels) best = std::min(best, std::fabs(v - level));
    return best;
  }

  TPseudoSection2d section;
};

TEST_F(LinearField, IsolinesLieOnTheirLevelsAndBandsTileTheSection) {
  ASSERT_GT(section.Levels.Length(), 3);
  const RecordedContourShapes shapes = RecordContourShapes(section);
  ASSERT_GE(shapes.Lines.size(), 3u);
  for (const DxfShape& line : shapes.Lines) {
    ASSERT_GE(line.points.size(), 2u);
    const double x = line.points.front().re;
    EXPECT_LT(OffLevel(10 + 10 * x), 1e-3) << "x " << x;
    for (const complex& p : line.points) {
      EXPECT_NEAR(p.re, x, 1e-4);
      EXPECT_GE(p.im, 1 - 1e-4);
      EXPECT_LE(p.im, 5 + 1e-4);
    }
  }
  // The bands' areas add up to the section's 10 × 4 m².
  double area = 0;
  for (const DxfShape& band : shapes.Areas) {
    double twice = 0;
    for (size_t k = 0; k < band.points.size(); ++k) {
      const complex& a = band.points[k];
      const complex& b = band.points[(k + 1) % band.points.size()];
      twice += a.re * b.im - b.re * a.im;
    }
    area += std::fabs(twice) / 2;
  }
  EXPECT_NEAR(area, 40.0, 0.04);
}

// On a logarithmic depth axis the picture runs in logarithms; the shapes come back in
// depths all the same.
TEST_F(LinearField, LogarithmicDepthAxisGivesDepthsBack) {
  section.LeftAxis().Logarithmic = true;
  section.RefreshPoints();
  const RecordedContourShapes shapes = RecordContourShapes(section);
  ASSERT_GE(shapes.Lines.size(), 3u);
  double deepest = 0, shallowest = 1e300;
  for (const DxfShape& line : shapes.Lines)
    for (const complex& p : line.points) {
      deepest = std::max(deepest, p.im);
      shallowest = std::min(shallowest, p.im);
      EXPECT_NEAR(p.re, line.points.front().re, 1e-4);
    }
  EXPECT_NEAR(shallowest, 1.0, 1e-4);
  EXPECT_NEAR(deepest, 5.0, 1e-4);
}

TEST(ContourShapes, NothingBeforeTheChartHasAPicture) {
  TPseudoSection2d empty;
  const RecordedContourShapes shapes = RecordContourShapes(empty);
  EXPECT_TRUE(shapes.Areas.empty());
  EXPECT_TRUE(shapes.Lines.empty());
}

}  // namespace
}  // namespace qv
