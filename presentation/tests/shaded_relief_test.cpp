#include "presentation/shaded_relief.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "sections/model_section_data.h"

namespace qv {
namespace {

constexpr double kPi = std::numbers::pi;

TEST(ArcTan2, FollowsTheQuadrantRules) {
  struct Case {
    double y, x, angle;
  };
  const Case cases[] = {
      {0, 0, 0},
      {2, 0, kPi / 2},
      {-2, 0, -kPi / 2},
      {1, 1, kPi / 4},
      {0, -1, kPi},  // y = 0 left of the origin counts as above
      {1, -1, 3 * kPi / 4},
      {-1, -1, -3 * kPi / 4},
  };
  for (const Case& c : cases) EXPECT_NEAR(ArcTan2(c.y, c.x), c.angle, 1e-15) << c.y << " " << c.x;
}

TEST(NodeShade, ASlopeAlongXIsLitByAzimuth) {
  // (gx, gz) = (0.01, 0): slope atan(1) = 45°, aspect π; the four azimuths see the
  // slope from 45°, 90°, 0° and 45° off its face.
  const double expected[] = {191.76, 76.20, 239.62, 191.76};
  for (std::size_t k = 0; k < kShadeAzimuths.size(); ++k)
    EXPECT_NEAR(NodeShade(0.01, 0, kShadeAzimuths[k]), expected[k], 0.005) << kShadeAzimuths[k];
  // Flat ground has the same shade from every side: 255 · cos 65°.
  for (double a : kShadeAzimuths)
    EXPECT_NEAR(NodeShade(0, 0, a), 255 * std::cos(65 * kPi / 180), 1e-12);
  // Lambert's law: the shade is 255 times the cosine between the light and the normal
  // of the exaggerated surface, whatever the direction of the slope.
  for (double gx : {-0.004, 0.0, 0.003})
    for (double gz : {-0.002, 0.0, 0.005}) {
      const double s = std::atan(100 * std::hypot(gx, gz));
      const double zenith = 65 * kPi / 180;
      for (double a : kShadeAzimuths) {
        const double light = (450 - a) * kPi / 180;
        // The surface falls towards (-gx, gz) in the shading's frame.
        const double q = gx == 0 && gz == 0 ? 0 : std::atan2(gz, -gx);
        const double cosine =
            std::cos(zenith) * std::cos(s) + std::sin(zenith) * std::sin(s) * std::cos(light - q);
        EXPECT_NEAR(NodeShade(gx, gz, a), 255 * cosine, 1e-9) << gx << " " << gz << " " << a;
      }
    }
}

ararofdoubleM Filled(int columns, int rows, double v) {
  ararofdoubleM g = MakeMatrix<arofdoubleM>(columns, rows);
  for (auto& column : g)
    for (double& x : column) x = v;
  return g;
}

TEST(ShadeWeights, SpreadsAreScaledToOneAndZeroSpreadsCountAlike) {
  std::array<ararofdoubleM, 4> shades;
  for (std::size_t k = 0; k < 4; ++k)
    shades[k] = {{kShadeSpreadCentre - 3, kShadeSpreadCentre + 3}};
  for (double w : ShadeWeights(shades)) EXPECT_DOUBLE_EQ(w, 0.25);
  shades[0] = {{kShadeSpreadCentre - 9, kShadeSpreadCentre + 9}};
  const auto w = ShadeWeights(shades);
  EXPECT_DOUBLE_EQ(w[0], 0.5);
  EXPECT_DOUBLE_EQ(w[1], 1.0 / 6);
  // Every grid exactly at the centre: no spread to divide by.
  for (auto& s : shades) s = Filled(3, 3, kShadeSpreadCentre);
  for (double v : ShadeWeights(shades)) EXPECT_DOUBLE_EQ(v, 0.25);
}

TEST(RefineDepthRows, InsertsMidpointRowsAndDepths) {
  const RefinedNodeGrid lin = RefineDepthRows({{1, 3, 7}}, {0, 2, 6}, false);
  EXPECT_EQ(std::vector<double>(lin.depths.begin(), lin.depths.end()),
            (std::vector<double>{0, 1, 2, 4, 6}));
  EXPECT_EQ(std::vector<double>(lin.values[0].begin(), lin.values[0].end()),
            (std::vector<double>{1, 2, 3, 5, 7}));
  const RefinedNodeGrid log = RefineDepthRows({{10, 1000}}, {0, 1}, true);
  EXPECT_NEAR(log.values[0][1], 100, 1e-12);
}

// A section of `nx` x nodes 10 m apart and `nz` depth nodes 2 m apart, every cell
// `value`.
void MakeSection(ModelSectionData& section, int nx, int nz, double value) {
  arofdoubleM x(nx), z(nz);
  for (int i = 0; i < nx; ++i) x[i] = 10.0 * i;
  for (int j = 0; j < nz; ++j) z[j] = 2.0 * j;
  section.SetMesh(x, z, {}, value);
  for (auto& column : section.ValueLayers[0])
    for (double& v : column) v = value;
}

ShadedReliefRequest Request(int width, int height) {
  ShadedReliefRequest r;
  r.low = 1;
  r.high = 1000;
  r.xAxisPixels = width;
  r.zAxisPixels = height;
  r.width = width;
  r.height = height;
  return r;
}

TEST(ShadedRelief, AHomogeneousModelIsUniformlyGrey239) {
  ModelSectionData section;
  MakeSection(section, 8, 6, 100);
  std::string error;
  const std::optional<RasterImage> image = ShadedRelief(section, Request(70, 40), error);
  ASSERT_TRUE(image) << error;
  ASSERT_EQ(image->Width, 70);
  ASSERT_EQ(image->Height, 40);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 70; ++x) ASSERT_EQ(image->Pixel(x, y), 239 * 0x010101) << x << " " << y;
}

TEST(ShadedRelief, TooFewNodesStopWithTheSplineMessageAndKeepTheDepthNodes) {
  for (const auto& [nx, nz] : {std::pair{4, 6}, std::pair{8, 2}}) {
    ModelSectionData section;
    MakeSection(section, nx, nz, 100);
    const std::vector<double> before(section.ZNodes.begin(), section.ZNodes.end());
    const int lastRow = section.LastRow;
    std::string error;
    EXPECT_FALSE(ShadedRelief(section, Request(70, 40), error));
    EXPECT_EQ(error, "BuildAkimaSpline: N<5!");
    EXPECT_EQ(std::vector<double>(section.ZNodes.begin(), section.ZNodes.end()), before);
    EXPECT_EQ(section.LastRow, lastRow);
  }
}

TEST(ShadedRelief, ABlockBoundaryIsShadedAndTheRestStaysFlat) {
  // Left half 10 ohm·m, right half 1000: the slope sits at the boundary, the flat
  // ground far from it takes one level.
  ModelSectionData section;
  MakeSection(section, 13, 6, 10);
  for (int i = 6; i < 12; ++i)
    for (double& v : section.ValueLayers[0][i]) v = 1000;
  std::string error;
  const std::optional<RasterImage> image = ShadedRelief(section, Request(120, 40), error);
  ASSERT_TRUE(image) << error;
  const std::int32_t farLeft = image->Pixel(2, 20), farRight = image->Pixel(117, 20);
  EXPECT_EQ(farLeft, farRight);
  EXPECT_NE(image->Pixel(60, 20), farLeft);
  EXPECT_EQ(section.ZNodes.Length(), 6);
}

TEST(FillShadedQuads, InterpolatesTheGreyBetweenTheCorners) {
  // One quad 100 × 10 pixels, black on the left, 200 on the right: the grey grows
  // linearly across it.
  RasterImage image;
  image.Reset(100, 10, 0xFFFFFF);
  const ararofdoubleM levels{{0, 0}, {200, 200}};
  PixelGrid pixels(2);
  pixels[0] = {PixelPoint{0, 0}, PixelPoint{0, 10}};
  pixels[1] = {PixelPoint{100, 0}, PixelPoint{100, 10}};
  FillShadedQuads(image, levels, pixels);
  for (int x : {0, 25, 50, 99}) {
    const double expected = 200.0 * (x + 0.5) / 100;
    for (int y : {0, 5, 9}) EXPECT_NEAR(image.Pixel(x, y) & 0xFF, expected, 1.01) << x << " " << y;
    EXPECT_EQ(image.Pixel(x, 5), (image.Pixel(x, 5) & 0xFF) * 0x010101);
  }
}

RasterImage Ramp(int width, int height) {
  RasterImage image;
  image.Reset(width, height, 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c)
        image.Rgb[(static_cast<std::size_t>(y) * width + x) * 3 + c] =
            static_cast<std::uint8_t>(20 + 10 * x);
  return image;
}

TEST(ReliefFilter, ARampBecomesOneLevelBorderIncludedAndWhiteStaysWhite) {
  // Along a ramp of 10 per pixel the emboss sums (10 + 10) + (20 + 20): 60 / 2 + 128.
  // Left of x = 2 the clamped differences would be smaller; the border repeats the
  // inner value instead.
  RasterImage image = Ramp(12, 8);
  const std::size_t white = (3 * 12 + 6) * 3;
  image.Rgb[white] = image.Rgb[white + 1] = image.Rgb[white + 2] = 255;
  ReliefFilter(image);
  EXPECT_EQ(image.Pixel(6, 3), 0xFFFFFF);
  for (int y : {0, 1, 7})
    for (int x : {0, 1, 10, 11}) EXPECT_EQ(image.Pixel(x, y), 158 * 0x010101) << x << " " << y;
  // The white pixel stands out of its diagonal only; away from it the ramp is flat.
  EXPECT_NE(image.Pixel(5, 2), 158 * 0x010101);
  EXPECT_NE(image.Pixel(5, 2), 0xFFFFFF);
  EXPECT_EQ(image.Pixel(3, 6), 158 * 0x010101);
}

TEST(ReliefFilter, PicturesUnderFivePixelsAreLeftAlone) {
  for (const auto& [w, h] : {std::pair{4, 9}, std::pair{9, 4}, std::pair{0, 0}}) {
    RasterImage image = Ramp(w, h);
    const std::vector<std::uint8_t> before = image.Rgb;
    ReliefFilter(image);
    EXPECT_EQ(image.Rgb, before) << w << " " << h;
  }
}

}  // namespace
}  // namespace qv
