#include <cmath>
#include <string>
#include <vector>

#include "platform/messages.h"
#include "sections/model_section_data.h"
#include "sections/section_captions.h"

#include <gtest/gtest.h>

// Editing a model section headless: the cell tools, the selection shapes, moving and
// smoothing the selection, the keys and the status texts.
namespace qv {
namespace {

arofdoubleM Nodes(int count, double step) {
  arofdoubleM x(count);
  for (int i = 0; i < count; ++i) x[i] = step * i;
  return x;
}

// A flat mesh of `columns` × `rows` cells, 10 m wide and 5 m high, halfspace 100,
// with a picture so that the pixel tests of the mesh tools see distances.
struct EditFixture : ::testing::Test {
  void Make(int columns, int rows) {
    s.SetMesh(Nodes(columns + 1, 10), Nodes(rows + 1, 5), {}, 100);
    s.SizeImage(columns * 20, rows * 10);
    s.Region = SectionRegion::Cells;
  }
  // Puts the mouse on the centre of a cell and moves there with the given buttons.
  void MoveTo(int column, int row, ShiftState shift = {}) {
    s.CursorX = s.XNodes[column] + 5;
    s.CursorZ = s.ZNodes[row] + 2.5;
    s.ToolMove(shift);
  }
  double& At(int column, int row) { return s.ValueLayers[0][column][row]; }
  ModelSectionData s;
};

TEST_F(EditFixture, CellToolsClampWidenAndChangeByPercent) {
  Make(2, 2);
  s.Fixed[0][0] = true;
  s.Bounds[0][0] = {10, 20};
  s.CursorValue = 30;
  EXPECT_TRUE(s.ChangeCell(0, 0, 0, 0));
  EXPECT_EQ(s.Bounds[0][0].re, 10);
  EXPECT_EQ(s.Bounds[0][0].im, 30);

  s.CursorValue = 0;  // typed 0 is stored at the lower limit
  s.ChangeCell(1, 0, 0, 0);
  EXPECT_EQ(At(1, 0), 1e-6);

  EXPECT_TRUE(s.ChangeCell(0, 1, 1, 10));
  EXPECT_DOUBLE_EQ(At(0, 1), 110);
  EXPECT_TRUE(s.ChangeCell(1, 1, 2, 10));
  EXPECT_DOUBLE_EQ(At(1, 1), 90);
  EXPECT_FALSE(s.ChangeCell(5, 5, 0, 0));  // outside the grid
}

TEST_F(EditFixture, ArrowsOnTheColourBarScaleTheCursorValue) {
  Make(3, 3);
  MoveTo(1, 1);
  s.Region = SectionRegion::ColorBar;
  s.CursorValue = 100;
  s.HandleKeyDown(SectionKey::Up);
  EXPECT_NEAR(s.CursorValue, 110, 1e-9);
  s.CursorValue = 100;
  s.HandleKeyDown(SectionKey::Down);
  EXPECT_NEAR(s.CursorValue, 90.909, 1e-3);
  EXPECT_EQ(s.CursorColumn, 1);  // the cursor cell stays
  EXPECT_EQ(s.CursorRow, 1);

  s.Region = SectionRegion::Cells;
  s.HandleKeyDown(SectionKey::Up);
  s.HandleKeyDown(SectionKey::Left);
  EXPECT_EQ(s.CursorColumn, 0);
  EXPECT_EQ(s.CursorRow, 0);
  s.HandleKeyDown(SectionKey::Left);  // no column left of the first
  EXPECT_EQ(s.CursorColumn, 0);
}

TEST_F(EditFixture, KeysWriteTheCursorValueLockSelectAndPick) {
  Make(3, 2);
  MoveTo(1, 0);
  const int states = s.History.Current;
  s.CursorValue = 42;
  s.HandleKeyDown(SectionKey::Insert);
  EXPECT_EQ(At(1, 0), 42);
  EXPECT_EQ(s.History.Current, states + 1);
  s.HandleKeyDown(SectionKey::Delete);
  EXPECT_EQ(At(1, 0), 100);
  EXPECT_EQ(s.CursorValue, 42);  // Delete keeps the cursor value
  s.HandleKeyDown(SectionKey::F);
  EXPECT_TRUE(s.Fixed[1][0]);
  s.HandleKeyDown(SectionKey::S);
  EXPECT_TRUE(s.Selected[1][0]);
  // Insert on a selected cell writes every selected cell.
  s.Selected[2][1] = true;
  s.HandleKeyDown(SectionKey::Insert);
  EXPECT_EQ(At(1, 0), 42);
  EXPECT_EQ(At(2, 1), 42);
  EXPECT_EQ(At(0, 0), 100);
  s.HandleKeyDown(SectionKey::V);
  EXPECT_FALSE(s.Selected[1][0]);
  EXPECT_FALSE(s.Selected[2][1]);
  At(1, 0) = 7;
  s.DrawCursorFrame(1, 0);
  s.HandleKeyDown(SectionKey::Z);
  EXPECT_EQ(s.CursorValue, 7);
  s.ReadOnly = true;
  s.HandleKeyDown(SectionKey::Insert);
  EXPECT_EQ(At(1, 0), 7);
}

TEST_F(EditFixture, RectangleDragSelectsTheCellsBetweenItsCorners) {
  Make(6, 8);
  s.EditMode = 5;
  const ShiftState left{.Left = true};
  MoveTo(5, 7);
  s.ToolPress(left);
  MoveTo(4, 5, left);
  MoveTo(2, 3, left);
  s.ToolRelease();
  for (int c = 0; c < 6; ++c)
    for (int r = 0; r < 8; ++r)
      EXPECT_EQ(s.Selected[c][r], c >= 2 && c <= 5 && r >= 3 && r <= 7) << c << "," << r;

  // With Shift a second shape adds to the first.
  s.EditMode = 4;
  MoveTo(0, 0);
  s.ToolPress(left);
  const ShiftState shiftLeft{.Shift = true, .Left = true};
  MoveTo(0, 0, shiftLeft);
  s.ToolRelease();
  EXPECT_TRUE(s.Selected[0][0]);
  EXPECT_TRUE(s.Selected[5][7]);
}

TEST_F(EditFixture, EllipseAndPolygonShapes) {
  Make(5, 5);
  s.SelectByShape(0, 0, {0, 0}, {4, 4}, {}, 0, 5);
  EXPECT_TRUE(s.Selected[2][2]);
  EXPECT_TRUE(s.Selected[2][0]);
  EXPECT_TRUE(s.Selected[0][2]);
  EXPECT_FALSE(s.Selected[0][0]);  // corners lie outside the inscribed ellipse
  EXPECT_FALSE(s.Selected[4][4]);

  // A triangle (0,0)-(4,0)-(0,4) replaces the ellipse: its edges belong to it.
  s.SelectByShape(0, 0, {}, {}, pointarray{{0, 0}, {4, 0}, {0, 4}}, 0, 3);
  EXPECT_TRUE(s.Selected[0][0]);
  EXPECT_TRUE(s.Selected[4][0]);
  EXPECT_TRUE(s.Selected[2][2]);
  EXPECT_FALSE(s.Selected[3][3]);
  EXPECT_FALSE(s.Selected[2][3]);
}

TEST_F(EditFixture, MagicWandTakesConnectedSimilarCells) {
  Make(6, 8);
  s.ScaleMode = 1;
  s.ScaleMin = 1;
  s.ScaleMax = 1000;
  for (int c = 0; c < 6; ++c)
    for (int r = 0; r < 8; ++r) At(c, r) = 250;
  At(0, 0) = 100;
  At(1, 0) = 150;  // 5.9 % of three decades from 100
  At(5, 7) = 100;  // like the seed, but not connected to it
  s.SelectByShape(0, 0, {}, {}, {}, 10, 0);
  EXPECT_TRUE(s.Selected[0][0]);
  EXPECT_TRUE(s.Selected[1][0]);
  EXPECT_FALSE(s.Selected[2][0]);  // 250 lies 13.3 % away
  EXPECT_FALSE(s.Selected[0][1]);
  EXPECT_FALSE(s.Selected[5][7]);

  // "X" adds the wand from the cursor cell.
  MoveTo(5, 7);
  s.WandTolerance = 10;
  s.HandleKeyDown(SectionKey::X);
  EXPECT_TRUE(s.Selected[5][7]);
  EXPECT_TRUE(s.Selected[0][0]);
}

TEST_F(EditFixture, MagicWandFloodsALargeModelWithoutRecursion) {
  s.SetMesh(Nodes(1001, 1), Nodes(1001, 1), {}, 100);
  s.SelectByShape(500, 500, {}, {}, {}, 10, 0);
  int selected = 0;
  for (const arofboolM& column : s.Selected)
    for (bool b : column) selected += b;
  EXPECT_EQ(selected, 1000 * 1000);
}

// (0, 0) = 50 and (1, 0) = 70 selected in four columns, dragged with Ctrl to (3, 0).
struct MoveFixture : EditFixture {
  MoveFixture() {
    Make(4, 2);
    At(0, 0) = 50;
    At(1, 0) = 70;
    s.Selected[0][0] = s.Selected[1][0] = true;
  }
  void Drag(ShiftState shift) {
    MoveTo(0, 0);
    states = s.History.Current;
    s.ToolPress(shift);
    EXPECT_EQ(s.EditMode, 6);
    for (int c = 1; c <= 3; ++c) MoveTo(c, 0, shift);
    s.ToolRelease();
  }
  int states = 0;
};

TEST_F(MoveFixture, CtrlLeftCutsAndDropsWhatFallsOutside) {
  Drag({.Ctrl = true, .Left = true});
  EXPECT_EQ(s.ValueLayers.Length(), 1);
  EXPECT_EQ(At(3, 0), 50);
  EXPECT_EQ(At(0, 0), 100);
  EXPECT_EQ(At(1, 0), 100);
  EXPECT_EQ(At(2, 0), 100);
  EXPECT_TRUE(s.Selected[3][0]);
  EXPECT_FALSE(s.Selected[0][0]);
  EXPECT_FALSE(s.Selected[1][0]);
  EXPECT_EQ(s.History.Current, states + 1);
  EXPECT_EQ(s.EditMode, 1);  // the mode before the drag returns
}

TEST_F(MoveFixture, CtrlRightCopiesAndKeepsTheSources) {
  Drag({.Ctrl = true, .Right = true});
  EXPECT_EQ(s.ValueLayers.Length(), 1);
  EXPECT_EQ(At(3, 0), 50);
  EXPECT_EQ(At(0, 0), 50);
  EXPECT_EQ(At(1, 0), 70);
  EXPECT_EQ(At(2, 0), 100);
  EXPECT_EQ(s.History.Current, states + 1);
}

TEST_F(EditFixture, EditStrokeIsOneHistoryState) {
  Make(4, 2);
  s.CursorValue = 5;
  const ShiftState left{.Left = true};
  MoveTo(0, 0);
  const int states = s.History.Current;
  s.ToolPress(left);
  for (int c = 1; c < 4; ++c) MoveTo(c, 0, left);
  s.Region = SectionRegion::BelowPlot;  // let go outside the cells
  s.ToolRelease();
  for (int c = 0; c < 4; ++c) EXPECT_EQ(At(c, 0), 5);
  EXPECT_EQ(At(0, 1), 100);
  EXPECT_EQ(s.History.Current, states + 1);
}

TEST_F(EditFixture, SmoothSelectionLinearAndLogarithmic) {
  for (int mode : {0, 1}) {
    Make(3, 3);
    s.ScaleMode = mode;
    for (int c = 0; c < 3; ++c)
      for (int r = 0; r < 3; ++r) At(c, r) = 10;
    At(1, 1) = 100;
    s.Selected[1][1] = true;
    s.SmoothSelection();
    EXPECT_NEAR(At(1, 1), mode == 0 ? 21.088 : 13.280, 5e-4) << mode;
    EXPECT_EQ(At(0, 0), 10);  // unselected cells keep theirs
  }
  // Nothing selected: nothing changes.
  Make(3, 3);
  At(1, 1) = 100;
  s.SmoothSelection();
  EXPECT_EQ(At(1, 1), 100);
}

TEST(SmoothGrid, MeansOfExistingNeighboursAboveTheRowLimit) {
  ModelSectionData s;
  s.SetMesh(Nodes(4, 1), Nodes(4, 1), {}, 10);
  s.ValueLayers[0][0][0] = 40;
  ararofdoubleM out;
  SmoothGrid(1, 0, out, s, 1);
  EXPECT_DOUBLE_EQ(out[0][0], (40 + 10 + 10) / 3.0);  // corner: three terms
  EXPECT_DOUBLE_EQ(out[1][0], (10 + 40 + 10 + 10) / 4.0);
  EXPECT_EQ(out[0][1], 10);               // below the limit: as it was
  EXPECT_EQ(s.ValueLayers[0][0][0], 40);  // the source is only read
  SmoothGrid(1, 1, out, s, 1);
  EXPECT_NEAR(out[0][0], std::cbrt(40 * 10 * 10), 1e-9);
  SmoothGrid(1, 7, out, s, 1);
  EXPECT_EQ(out[2][1], 0);
}

TEST_F(EditFixture, CursorFrameInvertsTheCellOutlineOnly) {
  Make(2, 2);
  s.DrawCells();
  const RasterImage before = s.ModelImage;
  s.DrawCursorFrame(0, 0);
  const CellCorners k = s.CornersOfCell(0, 0);
  EXPECT_NE(s.ModelImage.Pixel(k.XLeft + 1, k.TopLeft + 3),
            before.Pixel(k.XLeft + 1, k.TopLeft + 3));
  EXPECT_EQ(s.ModelImage.Pixel(k.XLeft + 5, k.TopLeft + 4),
            before.Pixel(k.XLeft + 5, k.TopLeft + 4));
  s.RefreshCell(0, 0);
  EXPECT_EQ(s.ModelImage.Rgb, before.Rgb);
}

TEST_F(EditFixture, StatusTextsShowPositionValueAndMode) {
  Make(3, 2);
  s.CursorX = 12.5;
  s.CursorZ = 3;
  s.ToolMove({});
  ASSERT_EQ(s.CursorColumn, 1);
  ASSERT_EQ(s.CursorRow, 0);
  At(1, 0) = 100;
  s.Fixed[1][0] = true;
  s.Bounds[1][0] = {10, 200};
  s.DrawCursorFrame(1, 0);
  s.UpdateStatusTexts(0, -1, false);
  EXPECT_EQ(s.PositionText, "X:12.5 Z:-3 cX:2 cZ:1");
  EXPECT_EQ(s.ValueText, "100, fix [10, 200]");
  EXPECT_EQ(s.ModeText, "Editing");
  s.Fixed[1][0] = false;
  s.Bounds[1][0] = {0, 0};
  s.EditMode = 3;
  s.UpdateStatusTexts(0, -1, false);
  EXPECT_EQ(s.ValueText, "100");
  EXPECT_EQ(s.ModeText, "MagicWand");
}

// The main window's model section with a water level in resistivity mode.
struct WaterHost : HeadlessModelSectionHost {
  bool WaterLevelShown() const override { return true; }
  bool WaterAt(double, double z, double& resistivity) const override {
    resistivity = 0.25;
    return z < 2;
  }
};

TEST_F(EditFixture, StatusValueInWaterAndTheRussianTexts) {
  WaterHost water;
  s.Host = &water;
  Make(3, 2);
  s.CursorX = 12.5;
  s.CursorZ = 3;
  s.ToolMove({});
  At(1, 0) = 123.45;
  s.DrawCursorFrame(1, 0);
  LastCursorZ = 1;  // in the water
  s.UpdateStatusTexts(0, 1, false);
  EXPECT_EQ(s.ValueText, "0.25");
  LastCursorZ = 3;  // in the ground: one decimal beyond the magnitude
  s.UpdateStatusTexts(0, 1, false);
  EXPECT_EQ(s.ValueText, "123.45");
  s.Host = nullptr;

  s.Fixed[1][0] = true;
  SetSectionLanguage(1);
  s.UpdateStatusTexts(0, 1, false);
  EXPECT_EQ(s.ValueText, "123.5, фикс");
  EXPECT_EQ(s.ModeText, "Редактирование");
  EXPECT_STREQ(ModelCaption(ModelText::DepthRedivide), " Переразбить");
  EXPECT_STREQ(ModelCaption(ModelText::SmoothMode), "Smooth mode");
  SetSectionLanguage(0);
  EXPECT_STREQ(ModelCaption(ModelText::DepthRedivide), "Redivide");
}

}  // namespace
}  // namespace qv
