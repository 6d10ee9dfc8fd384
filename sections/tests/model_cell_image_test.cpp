#include <cmath>
#include <set>

#include "sections/model_section_data.h"

#include <gtest/gtest.h>

// The model picture drawn cell by cell, headless.
namespace qv {
namespace {

constexpr std::int32_t kBlack = 0;
constexpr std::int32_t kGrey128 = 128 | (128 << 8) | (128 << 16);

// A flat mesh of 4 × 2 cells, x 0..40 and depth 0..20, on a picture of 10 pixels per
// metre, values 10·(1 + c + 4r) on the linear scale 0..100.
struct CellFixture : ::testing::Test {
  CellFixture() {
    s.MeshVisible = false;
    s.SetMesh({0, 10, 20, 30, 40}, {0, 10, 20}, {}, 100);
    s.ScaleMode = 0;
    s.ScaleMin = 0;
    s.ScaleMax = 100;
    for (int c = 0; c <= s.LastColumn; ++c)
      for (int r = 0; r <= s.LastRow; ++r) s.ValueLayers[0][c][r] = 10.0 * (1 + c + 4 * r);
    s.SizeImage(400, 200);
  }
  std::int32_t Fill(int c, int r) const { return s.ColorOfValue(s.CellValue(c, r)); }
  ModelSectionData s;
};

TEST_F(CellFixture, CellsTileThePictureWithoutGapsOrOverlaps) {
  s.DrawCells();
  EXPECT_EQ(s.CursorColumn, 0);
  EXPECT_EQ(s.CursorRow, 0);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 400; ++x)
      ASSERT_EQ(s.ModelImage.Pixel(x, y), Fill(x / 100, y / 100)) << x << " " << y;
}

TEST_F(CellFixture, ARedrawKeepsTheCellUnderTheCursor) {
  s.CursorColumn = 2;
  s.CursorRow = 1;
  s.DrawCells();
  EXPECT_EQ(s.CursorColumn, 2);
  EXPECT_EQ(s.CursorRow, 1);
  // A cell the mesh no longer has gives way to the first one.
  s.CursorColumn = 7;
  s.DrawCells();
  EXPECT_EQ(s.CursorColumn, 0);
  EXPECT_EQ(s.CursorRow, 0);
}

TEST_F(CellFixture, MeshLinesOutlineEveryCell) {
  s.MeshVisible = true;
  s.MeshColor = kBlack;
  s.DrawCells();
  for (int y = 0; y < 200; ++y) {
    EXPECT_EQ(s.ModelImage.Pixel(100, y), kBlack);
    EXPECT_EQ(s.ModelImage.Pixel(0, y), kBlack);
  }
  for (int x = 0; x < 400; ++x) EXPECT_EQ(s.ModelImage.Pixel(x, 100), kBlack);
  EXPECT_EQ(s.ModelImage.Pixel(50, 50), Fill(0, 0));
}

TEST_F(CellFixture, SelectedAndFixedCellsAreHatched) {
  struct Case {
    bool selected, fixed;
    std::int32_t selection, fixedColor, fill;
    std::int32_t hatch;
  } cases[] = {
      // White and black mean to (127.5 → 128) grey.
      {true, true, 0xFFFFFF, kBlack, 0x00FF00, kGrey128},
      // White stands for the contrast colour of the fill: black on light, white on dark.
      {true, false, 0xFFFFFF, kBlack, 0x00FFFF, kBlack},
      {true, false, 0xFFFFFF, kBlack, 0x800000, 0xFFFFFF},
      {false, true, 0xFFFFFF, 0x0000FF, 0x00FF00, 0x0000FF},
  };
  for (const Case& c : cases) {
    s.Palette.ColorTable = arofintM(1024, c.fill);
    s.Selected[1][0] = c.selected;
    s.Fixed[1][0] = c.fixed;
    s.SelectionColor = c.selection;
    s.FixedColor = c.fixedColor;
    s.DrawCells();
    std::set<std::int32_t> inside;
    int hatched = 0;
    for (int y = 1; y < 99; ++y)
      for (int x = 101; x < 199; ++x) {
        const std::int32_t p = s.ModelImage.Pixel(x, y);
        inside.insert(p);
        hatched += p == c.hatch;
      }
    EXPECT_EQ(inside, (std::set<std::int32_t>{c.fill, c.hatch})) << c.hatch;
    EXPECT_GT(hatched, 98 * 98 / 8) << c.hatch;
    // The neighbours are plain.
    EXPECT_EQ(s.ModelImage.Pixel(50, 50), c.fill);
  }
}

TEST_F(CellFixture, BordersWhereNeighboursDifferByMoreThanTheThreshold) {
  s.BordersVisible = true;
  s.BorderColor = kBlack;
  s.BorderThreshold = 10;
  // Row 0: 50 | 55 (5 % of the scale) | 75 (20 %) | 76 (1 %); row 1 all 50.
  const double row0[4] = {50, 55, 75, 76};
  for (int c = 0; c < 4; ++c) {
    s.ValueLayers[0][c][0] = row0[c];
    s.ValueLayers[0][c][1] = 50;
  }
  s.DrawCells();
  const auto blackInColumn = [&](int x, int y0, int y1) {
    int n = 0;
    for (int y = y0; y <= y1; ++y) n += s.ModelImage.Pixel(x, y) == kBlack;
    return n;
  };
  EXPECT_EQ(blackInColumn(0, 0, 199), 200);  // the left edge of column 0, always
  EXPECT_EQ(blackInColumn(100, 1, 98), 0);   // 5 %: no border
  EXPECT_EQ(blackInColumn(200, 1, 98), 98);  // 20 %: a border
  EXPECT_EQ(blackInColumn(300, 1, 98), 0);
  // Top edge of row 0 always; between the rows where the values part.
  EXPECT_EQ(s.ModelImage.Pixel(50, 0), kBlack);
  EXPECT_NE(s.ModelImage.Pixel(50, 100), kBlack);   // 50 over 50
  EXPECT_EQ(s.ModelImage.Pixel(250, 100), kBlack);  // 75 over 50
}

TEST_F(CellFixture, SingleCellRedrawsAndReadOnlyCopies) {
  s.DrawCells();
  s.ValueLayers[0][2][1] = 0;
  s.DrawCell(2, 1);
  EXPECT_EQ(s.ModelImage.Pixel(250, 150), s.ColorOfValue(0));
  EXPECT_EQ(s.ModelImage.Pixel(150, 150), Fill(1, 1));
  s.DrawCell(7, 1);  // outside the grid: ignored
  s.ReadOnly = true;
  s.ValueLayers[0][2][1] = 100;
  s.DrawCell(2, 1);  // not on a display-only copy
  EXPECT_EQ(s.ModelImage.Pixel(250, 150), s.ColorOfValue(0));
  s.RefreshCell(2, 1);  // but a refresh draws there too
  EXPECT_EQ(s.ModelImage.Pixel(250, 150), s.ColorOfValue(100));
}

TEST_F(CellFixture, ACellNoWiderThanAPixelStillShows) {
  // Column 1 spans 10..10.04 m: both of its sides fall on pixel 100.
  s.SetMesh({0, 10, 10.04, 30, 40}, {0, 10, 20}, {}, 100);
  s.ValueLayers[0][1][0] = 0;
  s.SizeImage(400, 200);
  ASSERT_EQ(s.XToPixel(10), s.XToPixel(10.04));
  s.DrawCell(1, 0);
  EXPECT_EQ(s.ModelImage.Pixel(100, 50), s.ColorOfValue(0));
}

TEST(ModelCellImage, TopographyLeavesTheSkyTransparentAndTheLastRowCanReachTheBottom) {
  for (bool extend : {false, true}) {
    ModelSectionData s;
    s.MeshVisible = false;
    s.ReferenceElevation = 100;
    s.TopoDecay = 0;  // every line is the surface shifted down
    // The surface falls by 10 m from left to right; three points or more count.
    s.SetMesh({0, 10, 20, 30, 40}, {0, 10, 20}, {{0, 100}, {20, 95}, {40, 90}}, 100);
    s.ExtendLastRow = extend;
    s.SizeImage(400, 300);  // ZMax = 30
    s.DrawCells();
    for (int x : {100, 195, 395}) {
      const double surface = s.SurfaceAt(s.PixelToX(x + 0.5));
      const int top = s.ZToPixel(surface), bottom = s.ZToPixel(surface + 20);
      EXPECT_EQ(s.ModelImage.Pixel(x, top - 2), SectionImageClearColor) << x;
      for (int y = top + 1; y < bottom - 1; ++y)
        ASSERT_NE(s.ModelImage.Pixel(x, y), SectionImageClearColor) << x << " " << y;
      if (bottom + 2 < 300) {
        EXPECT_EQ(s.ModelImage.Pixel(x, bottom + 2) != SectionImageClearColor, extend) << x;
      }
    }
  }
}

TEST(ModelCellImage, SlopedCellsMeetWithoutGaps) {
  ModelSectionData s;
  s.MeshVisible = false;
  s.ReferenceElevation = 100;
  s.SetMesh({0, 7, 13, 22, 40}, {0, 3, 9, 20}, {{0, 100}, {13, 97}, {40, 88}}, 100);
  s.SizeImage(377, 211);
  s.DrawCells();
  // Between the surface and the bottom every pixel belongs to a cell.
  for (int x = 0; x < 377; ++x) {
    const double surface = s.SurfaceAt(s.PixelToX(x + 0.5));
    const int top = s.ZToPixel(surface) + 1;
    for (int y = top; y < 211; ++y)
      ASSERT_NE(s.ModelImage.Pixel(x, y), SectionImageClearColor) << x << " " << y;
  }
}

TEST_F(CellFixture, LinkedCellMarkerOnlyOnReadOnlyCopiesAndItsPixelsComeBack) {
  s.DrawCells();
  s.MarkLinkedCell(10, 20, 0, 0, 10, 10);
  EXPECT_FALSE(s.MarkShown);
  EXPECT_EQ(s.ModelImage.Pixel(100, 50), Fill(1, 0));

  s.ReadOnly = true;
  const RasterImage before = s.ModelImage;
  s.MarkLinkedCell(10, 20, 2, 2, 8, 8);
  EXPECT_TRUE(s.MarkShown);
  EXPECT_EQ(s.ModelImage.Pixel(100, 50), kBlack);
  EXPECT_EQ(s.ModelImage.Pixel(150, 20), kBlack);
  EXPECT_EQ(s.ModelImage.Pixel(150, 50), Fill(1, 0));
  EXPECT_EQ(s.MarkRect.Left, 99);
  EXPECT_EQ(s.MarkRect.Top, 18);
  // The next mark puts the pixels under the first back.
  s.MarkLinkedCell(30, 40, 12, 12, 18, 18);
  EXPECT_EQ(s.ModelImage.Pixel(100, 50), before.Pixel(100, 50));
  EXPECT_EQ(s.ModelImage.Pixel(150, 20), before.Pixel(150, 20));
  EXPECT_EQ(s.ModelImage.Pixel(399, 120), kBlack);
  EXPECT_EQ(s.ModelImage.Pixel(300, 150), kBlack);
  // A full redraw forgets the mark.
  s.DrawCells();
  EXPECT_FALSE(s.MarkShown);
}

TEST(ModelCellImage, PixelConversionsAreMutualInverses) {
  ModelSectionData s;
  s.SetMesh({-5, 0, 35}, {0, 4, 12}, {}, 10);
  s.SizeImage(321, 97);
  EXPECT_EQ(s.XToPixel(-5), 0);
  EXPECT_EQ(s.XToPixel(35), 321);
  EXPECT_EQ(s.ZToPixel(12), 97);
  for (int p : {0, 1, 160, 320}) EXPECT_EQ(s.XToPixel(s.PixelToX(p)), p);
  for (int p : {0, 48, 96}) EXPECT_EQ(s.ZToPixel(s.PixelToZ(p)), p);
  EXPECT_EQ(s.XToPixel(std::nan("")), 0);
}

}  // namespace
}  // namespace qv
