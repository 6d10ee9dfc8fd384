#include <random>
#include <vector>

#include "sections/pseudo_image.h"
#include "sections/triangle_raster.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

constexpr std::int32_t Grey(int g) {
  return g | (g << 8) | (g << 16);
}

// Black at the low end of the scale, white at the high end: the grey level of a pixel
// tells the texel it shows.
void UseGreyRamp(PseudoSectionData& s) {
  s.ImagePalette.TickColors = {Grey(0), Grey(255)};
  s.ImagePalette.TickPositions = {0, 100};
  s.FreeTexture();
}

void FillSquare(PseudoSectionData& s, double a, double b, double c, double d) {
  s.PointCount = 1;
  s.AddPoint(0, 0, a, false);
  s.AddPoint(10, 0, b, false);
  s.AddPoint(0, 10, c, false);
  s.AddPoint(10, 10, d, false);
  s.RebuildGeometry(true);
}

TEST(PseudoImage, TextureCoordinatesKeepClearOfTheEndsOfTheTable) {
  PseudoSectionData s;
  s.ScaleMin = 10;
  s.ScaleMax = 1000;
  EXPECT_DOUBLE_EQ(s.TexCoordOfValue(10), 0.01);
  EXPECT_DOUBLE_EQ(s.TexCoordOfValue(1e6), 0.99);
  EXPECT_DOUBLE_EQ(s.TexCoordOfValue(505), 0.5);
  s.LogScale = true;
  EXPECT_DOUBLE_EQ(s.TexCoordOfValue(100), 0.5);
  EXPECT_DOUBLE_EQ(s.TexCoordOfValue(-5), 0.01);  // no logarithm: the low end
}

TEST(PseudoImage, ValueAtTheScaleMinimumShowsTheTexelAtOnePercent) {
  PseudoSectionData s;
  UseGreyRamp(s);
  FillSquare(s, 10, 10, 10, 10);
  s.UserLimits = true;
  s.UserMin = 10;
  s.UserMax = 40;
  s.RebuildGeometry(false);
  const RasterImage image = RenderSectionImage(s, 40, 30);
  ASSERT_EQ(s.TextureBuffer.Length(), 1024);
  EXPECT_EQ(s.TextureBuffer[0], Grey(0));
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(image.Pixel(x, y), s.TextureBuffer[10]);
  EXPECT_NE(s.TextureBuffer[10], s.TextureBuffer[0]);
}

TEST(PseudoImage, OutsideTheTrianglesAndInHiddenOnesTheBackgroundShows) {
  PseudoSectionData s;
  s.PointCount = 1;
  s.AddPoint(0, 0, 1, false);
  s.AddPoint(10, 0, 2, false);
  s.AddPoint(5, 10, 3, false);
  s.RebuildGeometry(true);
  ASSERT_EQ(s.TriangleCount, 1);
  RasterImage image = RenderSectionImage(s, 100, 100);
  EXPECT_EQ(image.Pixel(0, 99), SectionImageClearColor);  // beside the tip
  EXPECT_EQ(image.Pixel(99, 99), SectionImageClearColor);
  EXPECT_NE(image.Pixel(50, 50), SectionImageClearColor);
  EXPECT_EQ(SectionImageClearColor, 255 | (255 << 8) | (254 << 16));

  FillSquare(s, 1, 2, 3, 4);
  ASSERT_EQ(s.TriangleCount, 2);
  s.Triangles[1].Hidden = 1;
  image = RenderSectionImage(s, 50, 50);
  int clear = 0;
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 50; ++x) clear += image.Pixel(x, y) == SectionImageClearColor ? 1 : 0;
  EXPECT_GT(clear, 50 * 50 / 2 - 60);  // half the square, give or take the diagonal
  EXPECT_LT(clear, 50 * 50 / 2 + 60);
}

TEST(PseudoImage, LinearFieldGivesColoursRisingAlongItsGradient) {
  PseudoSectionData s;
  UseGreyRamp(s);
  std::mt19937 random(3);
  std::uniform_real_distribution<double> along(0, 100), down(0, 20);
  s.PointCount = 1;
  for (const auto& [x, z] : {std::pair{0.0, 0.0}, {100.0, 0.0}, {0.0, 20.0}, {100.0, 20.0}})
    s.AddPoint(x, z, 2 * x + 5 * z, false);
  for (int i = 0; i < 200; ++i) {
    const double x = along(random), z = down(random);
    s.AddPoint(x, z, 2 * x + 5 * z, false);
  }
  // Limits beyond the values: no corner's texture coordinate is clamped.
  s.UserLimits = true;
  s.UserMin = -30;
  s.UserMax = 330;
  s.RebuildGeometry(true);
  const RasterImage image = RenderSectionImage(s, 400, 80);
  // Along x the value rises by 2 per metre, down by 5: every row and every column
  // brightens monotonically, and neighbouring pixels differ by about the texels the
  // value changes.
  for (int y = 0; y < 80; ++y)
    for (int x = 1; x < 400; ++x) {
      ASSERT_NE(image.Pixel(x, y), SectionImageClearColor);
      ASSERT_GE(image.Pixel(x, y) & 0xFF, image.Pixel(x - 1, y) & 0xFF) << x << "," << y;
    }
  for (int x = 0; x < 400; ++x)
    for (int y = 1; y < 80; ++y) ASSERT_GE(image.Pixel(x, y) & 0xFF, image.Pixel(x, y - 1) & 0xFF);
  // At the centre, 2·50 + 5·10 = 150: the middle of the scale and of the table.
  EXPECT_NEAR(image.Pixel(200, 40) & 0xFF, 128, 2);
}

TEST(TriangleRaster, NeighbouringTrianglesCoverEveryPixelExactlyOnce) {
  // A triangulation of random points with many pixel centres on edges (corners on the
  // half-pixel grid): drawn one by one, no pixel is covered twice, and together they
  // cover what the whole picture covers.
  PseudoSectionData s;
  std::mt19937 random(11);
  std::uniform_int_distribution<int> along(0, 64), down(0, 48);
  s.PointCount = 1;
  for (const auto& [x, z] : {std::pair{0, 0}, {64, 0}, {0, 48}, {64, 48}})
    s.AddPoint(x, z, 1, false);
  for (int i = 0; i < 60; ++i) s.AddPoint(along(random), down(random), 1, false);
  s.RebuildGeometry(true);
  arofdoubleM px, py;
  ImagePixelPositions(s, 128, 96, px, py);  // corners land on pixel edges and centres
  std::vector<int> covered(128 * 96, 0);
  const arofintM white{Grey(255)};
  for (int t = 1; t <= s.TriangleCount; ++t) {
    RasterImage image;
    image.Reset(128, 96, 0);
    RasterCorner c[3];
    for (int k = 0; k < 3; ++k) {
      const int v = s.Triangles[t].Vertex[k];
      c[k] = {px[v], py[v], 0.5};
    }
    DrawTexturedTriangle(image, c[0], c[1], c[2], white);
    for (int y = 0; y < 96; ++y)
      for (int x = 0; x < 128; ++x)
        covered[static_cast<size_t>(y * 128 + x)] += image.Pixel(x, y) != 0;
  }
  for (int y = 0; y < 96; ++y)
    for (int x = 0; x < 128; ++x)
      ASSERT_EQ(covered[static_cast<size_t>(y * 128 + x)], 1) << x << "," << y;
}

TEST(TriangleRaster, DegenerateAndFarAwayTrianglesDrawNothing) {
  RasterImage image;
  image.Reset(8, 8, 0);
  const arofintM white{Grey(255)};
  DrawTexturedTriangle(image, {0, 0, 0.5}, {4, 4, 0.5}, {8, 8, 0.5}, white);  // flat
  DrawTexturedTriangle(image, {0, 0, 0.5}, {1e9, 0, 0.5}, {0, 8, 0.5}, white);
  DrawTexturedTriangle(image, {0, 0, 0.5}, {8, 0, 0.5}, {0, 8, std::nan("")}, white);
  DrawTexturedTriangle(image, {0, 0, 0.5}, {8, 0, 0.5}, {0, 8, 0.5}, arofintM());
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(image.Pixel(x, y), 0);
  // Partly outside the picture: clipped.
  DrawTexturedTriangle(image, {-100, -100, 0.5}, {110, -100, 0.5}, {-100, 110, 0.5}, white);
  EXPECT_EQ(image.Pixel(0, 0), Grey(255));
  EXPECT_EQ(image.Pixel(7, 7), 0);
}

}  // namespace
}  // namespace qv
