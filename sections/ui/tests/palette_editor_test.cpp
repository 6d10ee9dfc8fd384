#include <QTest>

#include "sections/ui/palette_editor.h"
#include "sections/ui/palette_preview.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

constexpr std::int32_t Rgb(int r, int g, int b) {
  return r | (g << 8) | (b << 16);
}

struct EditorFixture : ::testing::Test {
  EditorFixture() {
    ApplyPalettePreset(palette, 4);  // blue, white, red at 0, 50, 100
    editor.EditedPalette = &palette;
    editor.ShowPalette();
  }
  // A press in the pin strip at `percent` of the bar.
  void Press(double percent, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QPoint p(PreviewTickX(editor.PreviewImage().width(), percent), 5);
    editor.BarMouseMove(p, modifiers);
    editor.BarMouseDown(p, Qt::LeftButton, modifiers);
  }
  TGradPalette palette;
  Tgradfrmsetup editor;
};

TEST_F(EditorFixture, CtrlClickAddsATickInTheScaleColourAndSortsIt) {
  Press(25, Qt::ControlModifier);
  ASSERT_EQ(palette.TickColors.Length(), 4);
  EXPECT_NEAR(palette.TickPositions[1], 25, 0.5);
  EXPECT_EQ(editor.SelectedTick, 1);
  // A quarter of the way from blue to white.
  const std::int32_t c = palette.TickColors[1];
  EXPECT_NEAR(c & 0xFF, 128, 4);
  EXPECT_EQ((c >> 16) & 0xFF, 255);
}

TEST_F(EditorFixture, InnerTicksMoveAndGoButTheEndsStay) {
  Press(50);  // the white tick: dragged
  EXPECT_EQ(editor.DraggedTick, 1);
  editor.BarMouseMove(QPoint(PreviewTickX(editor.PreviewImage().width(), 80), 20), Qt::NoModifier);
  editor.BarMouseUp();
  EXPECT_NEAR(palette.TickPositions[1], 80, 0.5);
  EXPECT_EQ(editor.DraggedTick, -1);

  Press(0, Qt::ControlModifier);  // the first tick cannot be removed
  EXPECT_EQ(palette.TickColors.Length(), 3);
  Press(80, Qt::ControlModifier);  // an inner one can
  ASSERT_EQ(palette.TickColors.Length(), 2);
  EXPECT_EQ(palette.TickColors[1], Rgb(255, 0, 0));

  Press(25, Qt::ControlModifier);  // add one again, then Delete removes the selected tick
  ASSERT_EQ(palette.TickColors.Length(), 3);
  QTest::keyClick(&editor, Qt::Key_Delete);
  EXPECT_EQ(palette.TickColors.Length(), 2);
  QTest::keyClick(&editor, Qt::Key_Delete);  // now the last tick is selected: kept
  EXPECT_EQ(palette.TickColors.Length(), 2);
}

TEST_F(EditorFixture, GridRecoloursTheSelectedTickAndPresetsReplaceTheTicks) {
  Press(100);  // select the last tick
  EXPECT_EQ(editor.SelectedTick, 2);
  editor.GridCellClicked(4);  // yellow
  EXPECT_EQ(palette.TickColors[2], Rgb(255, 255, 0));

  editor.PresetBox->setCurrentIndex(2);
  emit editor.PresetBox->activated(2);
  ASSERT_EQ(palette.TickColors.Length(), 2);
  EXPECT_EQ(palette.TickColors[0], Rgb(255, 255, 255));
}

TEST_F(EditorFixture, SteppingControlsFollowThePaletteAndGoBackOnClose) {
  EXPECT_TRUE(editor.ContinuousBox->isChecked());
  EXPECT_TRUE(editor.StepEdit->isHidden());
  editor.ContinuousBox->setChecked(false);
  EXPECT_TRUE(palette.Stepped);
  EXPECT_FALSE(editor.StepEdit->isHidden());
  editor.StepEdit->setValue(6);
  EXPECT_EQ(palette.StepCount, 6);
  editor.accept();
  EXPECT_TRUE(palette.Stepped);
  EXPECT_EQ(palette.StepCount, 6);

  TGradPalette continuousOnly;
  continuousOnly.AllowSteps = false;
  continuousOnly.ApplyDefaultPreset();
  editor.EditedPalette = &continuousOnly;
  editor.ShowPalette();
  EXPECT_TRUE(editor.ContinuousBox->isHidden());
}

TEST_F(EditorFixture, PreviewShowsTheColoursAndPins) {
  const QImage& image = editor.PreviewImage();
  const int w = image.width();
  // Column i of the bar (x = 10 + i) shows entry i of the table over the bar's width;
  // the frame covers the first and the last column.
  const arofintM table = InterpolateTicks(w - 20, palette.TickColors, palette.TickPositions);
  for (int i : {1, 50, (w - 20) / 2, w - 22}) {
    const std::int32_t c = table[i];
    EXPECT_EQ(image.pixelColor(10 + i, 30), QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF))
        << i;
  }
  EXPECT_EQ(image.pixelColor(w / 2, 30), QColor(255, 255, 255));
  // The selected first pin is outlined red, the others grey, in the top strip.
  EXPECT_EQ(image.pixelColor(PreviewTickX(w, 0) - 4, 1), QColor(255, 0, 0));
  EXPECT_EQ(image.pixelColor(PreviewTickX(w, 50) - 4, 1), QColor(128, 128, 128));
  // A flat histogram draws without trouble.
  editor.PaletteHistogram = arofintM(20);
  editor.DrawPreview();
}

}  // namespace
}  // namespace qv
