/*
 * Drives a shown model section through synthetic mouse and key events and through its cell, setup
 * and palette dialogs, then reads the results back from the section's public arrays. The fixture
 * gives every test the same uniform model, so a changed cell stands out against 100. Arrays are
 * indexed column first, then row, with the layer in front for values. Tests that write to those
 * arrays directly have to redraw or reload the dialog themselves before they look at the outcome.
 */
#include "platform/tests/test_paths.h"
#include <QMouseEvent>
#include <QTest>
#include <cmath>

#include "platform/chart/chart_text.h"
#include "platform/messages.h"
#include "sections/ui/cell_setup.h"
#include "sections/ui/markup_text_drawer.h"
#include "sections/ui/model_section.h"
#include "sections/ui/model_setup.h"
#include "sections/ui/palette_editor.h"

#include <gtest/gtest.h>

// The model section edited with the mouse, the keys, the menus and the two dialogs, on
// the offscreen platform; the edited section is saved as model-edit.png for a look.
namespace qv {
namespace {

// 8 × 5 cells of 100 ohm m, 10 m wide and 4 m high.
struct EditChart : ::testing::Test {
  EditChart() {
    // The drawer is registered as a bare pointer to a fixture member, so the destructor has to
    // unregister it before the members go away.
    platform::SetChartTextDrawer(&markup);
    s.resize(800, 400);
    s.MarginTop = 24;
    s.show();
    arofdoubleM x(9), z(6);
    for (int i = 0; i < 9; ++i) x[i] = 10.0 * i;
    for (int i = 0; i < 6; ++i) z[i] = 4.0 * i;
    s.SetMesh(x, z, {}, 100);
    // With limits 10 and 1000 on a logarithmic scale, the uniform 100 lies exactly in the middle,
    // which the histogram test relies on.
    s.ScaleMin = 10;
    s.ScaleMax = 1000;
    s.RepaintImage();
  }
  ~EditChart() override { platform::SetChartTextDrawer(nullptr); }
  // The chart pixel of model point (x, z).
  QPoint Pixel(double x, double z) const { return s.Series(0)->ToPixel(x, z).toPoint(); }
  QPoint CellCentre(int column, int row) const {
    // Half a cell is added to the upper left node: cell (3, 2) starts at (30, 8), so its centre is
    // (35, 10).
    return Pixel(s.XNodes[column] + 5, s.ZNodes[row] + 2);
  }
  void Press(Qt::MouseButton button, const QPoint& at, Qt::KeyboardModifiers modifiers = {}) {
    // The move goes first so that the section has already seen the pointer at this spot when the
    // button goes down.
    QTest::mouseMove(&s, at);
    QTest::mousePress(&s, button, modifiers, at);
  }
  MarkupTextDrawer markup;
  TTModelSection2d s;
};

TEST_F(EditChart, RegionsHintsAndTheCursorClampedToTheMesh) {
  const QRect plot = s.PlotRect();
  struct Case {
    QPoint at;
    SectionRegion region;
  };
  // Each point lies a few pixels inside its region. The order matters for the hint checked after
  // the loop, which is the one left by the last case, above the plot.
  for (const Case k :
       {Case{CellCentre(3, 2), SectionRegion::Cells},
        Case{{plot.left() - 5, plot.center().y()}, SectionRegion::LeftOfPlot},
        Case{{plot.center().x(), plot.bottom() + 5}, SectionRegion::BelowPlot},
        Case{{plot.right() + s.ColorBarOffset + 3, plot.center().y()}, SectionRegion::ColorBar},
        Case{{plot.center().x(), plot.top() - 5}, SectionRegion::AbovePlot}}) {
    s.ShowPositionHint(k.at);
    EXPECT_EQ(s.Region, k.region) << k.at.x() << "," << k.at.y();
  }
  EXPECT_EQ(s.toolTip(), QStringLiteral("Use right-click for zoom and common options"));
  // Three pixels right of the plot would be beyond the mesh; the cursor stops at the last node, 8
  // · 10 = 80.
  s.HandleMouseMove(QPointF(plot.right() + 3, plot.center().y()), {}, {});
  EXPECT_EQ(s.CursorX, 80);
  // An owner's hint without "Use " stays over the cells.
  s.setToolTip(QStringLiteral("Pick a cell"));
  s.ShowPositionHint(CellCentre(1, 1));
  EXPECT_EQ(s.toolTip(), QStringLiteral("Pick a cell"));
}

TEST_F(EditChart, RightClicksOpenTheRegionMenus) {
  const QRect plot = s.PlotRect();
  Press(Qt::RightButton, {plot.center().x(), plot.bottom() + 6});
  EXPECT_EQ(s.OpenedMenu, s.ColumnMeshMenu);
  s.OpenedMenu->hide();
  QTest::mouseRelease(&s, Qt::RightButton, {}, {plot.center().x(), plot.bottom() + 6});
  Press(Qt::RightButton, {plot.right() + s.ColorBarOffset + 3, plot.center().y()});
  EXPECT_EQ(s.OpenedMenu, s.ColorBarMenu);
  // Menu entries are addressed by position here and below, so inserting or moving an entry shifts
  // these indices.
  EXPECT_TRUE(s.ColorBarMenu->actions()[6]->isChecked());  // "Log scale"
  s.OpenedMenu->hide();
  QTest::mouseRelease(&s, Qt::RightButton, {},
                      {plot.right() + s.ColorBarOffset + 3, plot.center().y()});

  s.EditMode = 5;
  Press(Qt::RightButton, CellCentre(2, 2));
  EXPECT_EQ(s.OpenedMenu, s.CellsMenu);
  QTest::mouseRelease(&s, Qt::RightButton, {}, CellCentre(2, 2));
  // The tools are spread over two menus but exclude each other, so a single check mark is expected
  // across both of them together.
  int checked = 0;
  for (QMenu* menu : {s.SelectionMenu, s.MeshToolMenu})
    for (QAction* a : menu->actions()) checked += a->isChecked();
  EXPECT_EQ(checked, 1);
  EXPECT_TRUE(s.SelectionMenu->actions()[1]->isChecked());
  EXPECT_FALSE(s.CellsMenu->actions()[2]->isChecked());
  s.OpenedMenu->hide();

  s.ReadOnly = true;
  // Cleared by hand because the pointer could still name the menu opened earlier; only then does
  // nullptr prove that the read-only section opened none.
  s.OpenedMenu = nullptr;
  Press(Qt::RightButton, {plot.center().x(), plot.bottom() + 6});
  EXPECT_EQ(s.OpenedMenu, nullptr);
  QTest::mouseRelease(&s, Qt::RightButton, {}, {plot.center().x(), plot.bottom() + 6});
}

TEST_F(EditChart, MousePaintsKeysLockAndEveryStrokeIsOneUndoStep) {
  s.CursorValue = 500;
  // The index in the history before the stroke. Press, drag and release together may advance it by
  // one only, however many cells are painted.
  const int states = s.History.Current;
  Press(Qt::LeftButton, CellCentre(1, 1));
  QTest::mouseMove(&s, CellCentre(2, 1));
  // QTest moves carry no buttons: the drag goes through the handler.
  s.HandleMouseMove(CellCentre(3, 1), {}, Qt::LeftButton);
  QTest::mouseRelease(&s, Qt::LeftButton, {}, CellCentre(3, 1));
  EXPECT_EQ(s.ValueLayers[0][1][1], 500);
  EXPECT_EQ(s.ValueLayers[0][3][1], 500);
  EXPECT_EQ(s.ValueLayers[0][1][2], 100);
  EXPECT_EQ(s.History.Current, states + 1);
  // One step back undoes the whole stroke, shown on the last cell it reached.
  s.HistoryBack();
  EXPECT_EQ(s.ValueLayers[0][3][1], 100);

  // The keys act on the cell under the pointer, so the move has to come before them. Insert writes
  // the cursor value even though F has just locked the cell.
  QTest::mouseMove(&s, CellCentre(4, 3));
  s.setFocus();
  QTest::keyClick(&s, Qt::Key_F);
  EXPECT_TRUE(s.Fixed[4][3]);
  QTest::keyClick(&s, Qt::Key_Insert);
  EXPECT_EQ(s.ValueLayers[0][4][3], 500);
  EXPECT_EQ(s.ModeText, "Editing");
}

TEST_F(EditChart, CellSetupShowsAndAppliesTheCell) {
  // The accessor returns a reference to the dialog, which is told its section and cell through
  // fields; LoadCell must follow every change to them or to the cell.
  TCellSetup& d = CellSetupDialog();
  d.Section = &s;
  d.Column = 2;
  d.Row = 1;
  s.ValueLayers[0][2][1] = 50;
  d.LoadCell();
  EXPECT_EQ(d.ValueEdit->text(), QStringLiteral("50"));
  EXPECT_EQ(d.MinEdit->text(), QStringLiteral("*"));
  EXPECT_EQ(d.MaxEdit->text(), QStringLiteral("*"));
  // Without a selection there are no other cells to pass an edit to, so the four boxes are off.
  for (QCheckBox* box : {d.ValueToAll, d.FixedToAll, d.MinToAll, d.MaxToAll}) {
    EXPECT_FALSE(box->isEnabled());
    EXPECT_FALSE(box->isChecked());
  }
  d.ApplyCell();  // nothing edited: "*" keeps the range (0, 0)
  // A range is stored as a complex number, the minimum in re and the maximum in im.
  EXPECT_EQ(s.ModelSectionData::Bounds[2][1].re, 0);
  EXPECT_EQ(s.ModelSectionData::Bounds[2][1].im, 0);
  EXPECT_EQ(s.ValueLayers[0][2][1], 50);

  // A minimum above the maximum changes the value and the lock only.
  s.Fixed[2][1] = true;
  s.ModelSectionData::Bounds[2][1] = {40, 90};
  d.LoadCell();
  EXPECT_EQ(d.MinEdit->text(), QStringLiteral("40"));
  d.ValueEdit->setText(QStringLiteral("70"));
  d.FixedBox->setChecked(false);
  d.MinEdit->setText(QStringLiteral("200"));
  d.MaxEdit->setText(QStringLiteral("20"));
  d.ApplyCell();
  EXPECT_EQ(s.ValueLayers[0][2][1], 70);
  EXPECT_FALSE(s.Fixed[2][1]);
  EXPECT_EQ(s.ModelSectionData::Bounds[2][1].re, 40);
  EXPECT_EQ(s.ModelSectionData::Bounds[2][1].im, 90);

  // Selected cells take the edits through the boxes beside them.
  s.Selected[2][1] = s.Selected[3][1] = true;
  d.LoadCell();
  EXPECT_TRUE(d.MinToAll->isEnabled());
  EXPECT_TRUE(d.MinToAll->isChecked());
  d.FixedBox->setChecked(true);
  d.MinEdit->setText(QStringLiteral("10"));
  d.MaxEdit->setText(QStringLiteral("300"));
  // With this box cleared the value stays with cell (2, 1), while the lock and range also reach
  // (3, 1), which keeps its 100.
  d.ValueToAll->setChecked(false);
  d.ApplyCell();
  EXPECT_TRUE(s.Fixed[3][1]);
  EXPECT_EQ(s.ModelSectionData::Bounds[3][1].re, 10);
  EXPECT_EQ(s.ModelSectionData::Bounds[3][1].im, 300);
  EXPECT_EQ(s.ValueLayers[0][3][1], 100);
}

TEST_F(EditChart, ModelSetupStoresTheControlsAndPaletteGetsTheHistogram) {
  TSetupfrm& d = ModelSetupDialog();
  d.LoadFromSection(s);
  EXPECT_TRUE(d.SelectionColorButton->ShowsAlternative());
  EXPECT_EQ(d.LeftMarginEdit->value(), 25);
  d.WandToleranceEdit->setValue(25);
  d.LeftMarginEdit->setValue(40);
  // Choosing a real colour ends the alternative the button showed at first, which is why the
  // selection is no longer inverted after storing.
  d.SelectionColorButton->SetColor(255);
  d.StoreToSection();
  EXPECT_EQ(s.WandTolerance, 25);
  EXPECT_EQ(s.MarginLeft, 40);
  EXPECT_FALSE(s.SelectionInverted);
  EXPECT_EQ(s.SelectionColor, 255);

  Tgradfrmsetup editor;
  TSetupfrm::PreparePaletteEditor(editor, s);
  ASSERT_EQ(editor.PaletteHistogram.Length(), 50);
  // On the logarithmic scale 100 sits at (2 − 1) / (3 − 1) = 0.5, and 0.5 · 50 bins gives bin 25.
  EXPECT_EQ(editor.PaletteHistogram[25], 40);  // all 40 cells at 100, mid-scale
  EXPECT_TRUE(editor.ValueChart->BottomAxis().Logarithmic);
  // The editor holds the address of the section's own palette, not of a copy.
  EXPECT_EQ(editor.EditedPalette, &s.Palette);
}

TEST_F(EditChart, EditedSectionPicture) {
  // c + r runs from 0 to 11, so the values go from 20 to about 905 and stay inside the scale
  // limits.
  for (int c = 0; c < 8; ++c)
    for (int r = 0; r < 5; ++r) s.ValueLayers[0][c][r] = 20.0 * std::pow(2.0, (c + r) / 2.0);
  for (int c = 1; c <= 3; ++c)
    for (int r = 1; r <= 2; ++r) s.Selected[c][r] = true;
  s.Fixed[5][3] = s.Fixed[6][3] = true;
  s.CursorValue = 150;
  s.DrawCells();
  QTest::mouseMove(&s, CellCentre(6, 1));
  // The pixel checks below mean nothing unless the cursor frame is on this cell, which is neither
  // selected nor locked and so carries no other mark.
  ASSERT_EQ(s.CursorColumn, 6);
  ASSERT_EQ(s.CursorRow, 1);
  const QImage picture = s.grab().toImage();
  ASSERT_TRUE(picture.save(QString(QV_BINARY_DIR) + "/model-edit.png"));
  // The frame inverts the outline of the cursor cell, pulled in by a pixel.
  const CellCorners k = s.CornersOfCell(6, 1);
  const QRgb fill = s.Image().pixel((k.XLeft + k.XRight) / 2, (k.TopLeft + k.BottomLeft) / 2);
  const QRgb frame = s.Image().pixel(k.XLeft + 1, (k.TopLeft + k.BottomLeft) / 2);
  EXPECT_EQ(qRed(frame), 255 - qRed(fill));
  EXPECT_EQ(qBlue(frame), 255 - qBlue(fill));
}

}  // namespace
}  // namespace qv
