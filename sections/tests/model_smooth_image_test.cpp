#include <cmath>
#include <numbers>
#include <vector>

#include "sections/model_section_data.h"

#include <gtest/gtest.h>

// The smooth model picture, headless.
namespace qv {
namespace {

constexpr std::int32_t Grey(int g) {
  return g | (g << 8) | (g << 16);
}

// The host of the main window in the parts the smooth picture reads.
struct DoiHost : HeadlessModelSectionHost {
  bool DoiTransparency() const override { return doi; }
  ararofdoubleM DepthOfInvestigation() const override { return grid; }
  bool doi = false;
  ararofdoubleM grid;
};

// A grid of columns × rows cells, every value v.
ararofdoubleM Uniform(int columns, int rows, double v) {
  ararofdoubleM g(columns);
  for (int c = 0; c < columns; ++c) g[c] = arofdoubleM(rows, v);
  return g;
}

// 8 × 4 cells (x 0..80, depth 0..40) under a surface falling 10 m to the right, on a
// grey ramp (black at the low end of the scale, white at the high end).
struct SmoothFixture : ::testing::Test {
  SmoothFixture() {
    s.Host = &host;
    s.ReferenceElevation = 100;
    s.SetMesh({0, 10, 20, 30, 40, 50, 60, 70, 80}, {0, 10, 20, 30, 40}, {{0, 100}, {80, 90}}, 100);
    s.Palette.TickColors = {Grey(0), Grey(255)};
    s.Palette.TickPositions = {0, 100};
    s.Palette.ColorTable = s.Palette.BuildColorTable(s.ColorTableHigh);
    s.SmoothMode = true;
    s.SizeImage(400, 250);  // ZMax = 50
    // 120 on the scale 10..1000 falls inside a texel, clear of its edges.
    for (int c = 0; c <= s.LastColumn; ++c)
      for (int r = 0; r <= s.LastRow; ++r) s.ValueLayers[0][c][r] = 120;
  }
  // The texel a value shows in the smooth picture.
  std::int32_t TexelOf(double v) const {
    return s.Palette.ColorTable[static_cast<int>(std::floor(s.ScalePosition(v) * 1024))];
  }
  // Whether pixel (x, y) lies clearly under the surface (a pixel's width away).
  bool Covered(int x, int y) const {
    return y > s.ZToImage(s.SurfaceAt(s.PixelToX(x + 0.5))) + 1.5;
  }
  bool Sky(int x, int y) const { return y + 1.5 < s.ZToImage(s.SurfaceAt(s.PixelToX(x + 0.5))); }
  DoiHost host;
  ModelSectionData s;
};

TEST_F(SmoothFixture, UniformModelIsOneTableColourUnderATransparentSky) {
  s.DrawCells();
  ASSERT_EQ(s.ColorLookup.Length(), 1024);
  EXPECT_NEAR(s.ScalePosition(100), 0.5, 1e-12);  // 10..1000 logarithmically: the middle
  const std::int32_t expected = TexelOf(120);
  int covered = 0, sky = 0;
  for (int y = 0; y < 250; ++y)
    for (int x = 0; x < 400; ++x) {
      if (Covered(x, y)) {
        ASSERT_EQ(s.ModelImage.Pixel(x, y), expected) << x << " " << y;
        ++covered;
      } else if (Sky(x, y)) {
        ASSERT_EQ(s.ModelImage.Pixel(x, y), SectionImageClearColor) << x << " " << y;
        ++sky;
      }
    }
  EXPECT_GT(covered, 400 * 200);
  EXPECT_GT(sky, 400 * 20);
  EXPECT_EQ(SectionImageClearColor, 255 | (255 << 8) | (254 << 16));
}

TEST_F(SmoothFixture, CellByCellRoutinesDrawNothingInSmoothMode) {
  s.DrawCells();
  const RasterImage before = s.ModelImage;
  s.ValueLayers[0][2][2] = 1000;
  s.DrawCell(2, 2);
  s.RefreshCell(2, 2);
  EXPECT_EQ(s.ModelImage.Rgb, before.Rgb);
}

TEST(ModelSmoothImage, NodeValuesCombineTheFourCellsAroundInTheScalesMean) {
  ModelSectionData s;
  s.SetMesh({0, 1, 2}, {0, 1, 2}, {}, 1);
  // Cells 10, 1000 in the top row and 100, 100 below.
  s.ValueLayers[0][0][0] = 10;
  s.ValueLayers[0][1][0] = 1000;
  s.ValueLayers[0][0][1] = 100;
  s.ValueLayers[0][1][1] = 100;
  struct Case {
    int mode;
    double centre, topMiddle, corner;
  } cases[] = {
      {0, 302.5, 505, 10},  // arithmetic
      {1, 100, 100, 10},    // geometric: (10 · 1000 · 100 · 100)^(1/4)
      {2, 0, 0, 10},        // in the signed logarithm (checked below)
  };
  for (const Case& c : cases) {
    s.ScaleMode = static_cast<std::uint8_t>(c.mode);
    s.ScaleMin = 1;
    s.ScaleMax = 1000;
    s.UpdateSignedLogZone();
    const ararofdoubleM n = s.NodeValues();
    ASSERT_EQ(n.Length(), 3);
    ASSERT_EQ(n[0].Length(), 3);
    EXPECT_NEAR(n[0][0], c.corner, 1e-9) << c.mode;  // indexes clamped: one cell four times
    if (c.mode == 2) {
      const double z = s.SignedLogZone;
      const double mean = (SignedLog10(10, z) + SignedLog10(1000, z) + 2 * SignedLog10(100, z)) / 4;
      EXPECT_NEAR(n[1][1], SignedExp10(mean, z), 1e-9);
    } else {
      EXPECT_NEAR(n[1][1], c.centre, 1e-9) << c.mode;
      EXPECT_NEAR(n[1][0], c.topMiddle, 1e-9) << c.mode;
    }
  }
}

TEST(ModelSmoothImage, ColoursFollowTheValuesLinearlyAcrossTheCells) {
  // On a flat mesh with cell values c + 0.5 along x on the linear scale 0..8, the inner
  // node values are x / 10 (the mean of their neighbours), so the texture coordinate
  // grows linearly with x between the outer cells.
  ModelSectionData s;
  s.SetMesh({0, 10, 20, 30, 40, 50, 60, 70, 80}, {0, 10, 20}, {}, 1);
  s.ScaleMode = 0;
  s.ScaleMin = 0;
  s.ScaleMax = 8;
  for (int c = 0; c < 8; ++c)
    for (int r = 0; r < 2; ++r) s.ValueLayers[0][c][r] = c + 0.5;
  s.Palette.TickColors = {Grey(0), Grey(255)};
  s.Palette.TickPositions = {0, 100};
  s.Palette.ColorTable = s.Palette.BuildColorTable(s.ColorTableHigh);
  s.SmoothMode = true;
  s.SizeImage(800, 200);
  s.DrawCells();
  for (int x = 100; x < 700; x += 7) {
    const double value = (x + 0.5) / 100;
    const int texel = static_cast<int>(std::floor(s.ScalePosition(value) * 1024));
    const std::int32_t p = s.ModelImage.Pixel(x, 100);
    bool near = false;
    for (int d = -1; d <= 1; ++d) near |= p == s.ColorLookup[std::clamp(texel + d, 0, 1023)];
    EXPECT_TRUE(near) << x;
  }
}

TEST_F(SmoothFixture, DepthOfInvestigationFadesTheModelAsOneMinusTanhPiDToTheSixth) {
  const std::int32_t texel = TexelOf(120);
  struct Case {
    double d;
    double opacity;
  } cases[] = {
      {0.0, 1.0},
      {0.5, 1 - std::tanh(std::numbers::pi / 64)},
      {1.0, 1 - std::tanh(std::numbers::pi)},
      {2.0, 1 - std::tanh(std::numbers::pi * 64)},
  };
  host.doi = true;
  for (const Case& c : cases) {
    host.grid = Uniform(8, 4, c.d);
    s.DrawCells();
    // The picture's transparent colour lies under the model and shows through.
    const auto mix = [&](int shift, int background) {
      return static_cast<int>(
          std::lround(((texel >> shift) & 255) * c.opacity + background * (1 - c.opacity)));
    };
    const std::int32_t expected = mix(0, 255) | (mix(8, 255) << 8) | (mix(16, 254) << 16);
    for (int y = 100; y < 250; y += 13)
      for (int x = 3; x < 400; x += 17) ASSERT_EQ(s.ModelImage.Pixel(x, y), expected) << c.d;
  }
  EXPECT_NEAR(1 - std::tanh(std::numbers::pi), 0.0037279, 1e-7);

  // A grid that does not fit the model, or the switch off, leaves the model opaque.
  host.grid = Uniform(7, 4, 1.0);
  s.DrawCells();
  EXPECT_EQ(s.ModelImage.Pixel(200, 200), texel);
  host.grid = Uniform(8, 4, 1.0);
  host.doi = false;
  s.DrawCells();
  EXPECT_EQ(s.ModelImage.Pixel(200, 200), texel);
}

TEST_F(SmoothFixture, TheLookupFollowsThePaletteWhenRebuilt) {
  s.DrawCells();
  const std::int32_t grey = s.ModelImage.Pixel(200, 200);
  s.Palette.TickColors = {0x0000FF, 0x0000FF};
  s.Palette.ColorTable = s.Palette.BuildColorTable(s.ColorTableHigh);
  s.DrawCells();  // the lookup built before stays
  EXPECT_EQ(s.ModelImage.Pixel(200, 200), grey);
  s.RebuildColorLookup();
  EXPECT_EQ(s.ModelImage.Pixel(200, 200), 0x0000FF);
  EXPECT_EQ(s.LookupColors.ToVector(), s.Palette.ColorTable.ToVector());
  s.Palette.TickColors = {0x00FF00, 0x00FF00};
  s.Palette.ColorTable = s.Palette.BuildColorTable(s.ColorTableHigh);
  s.ClearColorLookup();
  EXPECT_EQ(s.ModelImage.Pixel(200, 200), 0x00FF00);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// Values that no scale can place (not numbers, zero on a logarithmic scale, beyond
// every limit) draw in some colour of the table, never outside the picture.
TEST(ModelSmoothImage, UnplaceableValuesStayInThePicture) {
  for (bool smooth : {false, true}) {
    ModelSectionData s;
    s.SetMesh({0, 1, 2, 3}, {0, 1, 2}, {}, 1);
    s.ValueLayers[0][0][0] = std::nan("");
    s.ValueLayers[0][1][0] = 0;
    s.ValueLayers[0][2][1] = 1e308;
    s.ValueLayers[0][0][1] = -1e308;
    s.SmoothMode = smooth;
    s.SizeImage(30, 20);
    s.DrawCells();
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 30; ++x) EXPECT_NE(s.ModelImage.Pixel(x, y), -1);
    s.ScaleMode = 2;
    s.ScaleMin = -5;
    s.DrawCells();
    s.ScaleMin = s.ScaleMax = 0;  // no range at all
    s.DrawCells();
  }
}

}  // namespace
}  // namespace qv
