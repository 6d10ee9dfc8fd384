/*
 * Drives the topography editor with synthetic key, mouse and wheel events and checks the points in
 * Series1, the selection and the brush. Holding Alt turns the brush on, so clicks select or
 * deselect points; without Alt a press on a point drags it. The interpolation buttons then work on
 * the selection, and the undo button takes back an interpolation or a drag. Positions come from
 * the series' pixel conversion, so the chart must be laid out before the first event.
 */
#include "platform/tests/test_paths.h"
#include <QTest>

#include "modeltools/ui/topo_graph_editor.h"
#include "platform/chart/chart_export.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// x 0, 5, 10, 15 with z 10, 99, 20, 25: the point at 5 is a spike.
struct TopoEditor : ::testing::Test {
  TopoEditor() {
    arofcomplexM points(4);
    const double z[] = {10, 99, 20, 25};
    for (int i = 0; i < 4; ++i) points[i] = complex{5.0 * i, z[i]};
    form.SetPoints(points);
    form.resize(700, 500);
    form.show();
    form.Chart1->UpdateLayout();
  }
  QPoint PixelOf(int i) const {
    return form.Series1->ToPixel(form.Series1->X(i), form.Series1->Y(i)).toPoint();
  }
  // Alt held over the chart and a press at point i's position.
  void BrushAt(int i, Qt::MouseButton button) {
    // The key press arms the brush and the release disarms it, so both have to surround the click;
    // the modifier on the click alone does not stand in for them.
    QTest::keyPress(form.Chart1, Qt::Key_Alt);
    QTest::mouseClick(form.Chart1, button, Qt::AltModifier, PixelOf(i));
    QTest::keyRelease(form.Chart1, Qt::Key_Alt);
  }
  Ttpedit form;
};

TEST_F(TopoEditor, TheBrushSelectsAndTheLinearInterpolationReplacesTheSpike) {
  // The axis leaves one unit on either side of the data, which runs from 10 to 99.
  EXPECT_DOUBLE_EQ(form.Chart1->LeftAxis().Minimum(), 9);
  EXPECT_DOUBLE_EQ(form.Chart1->LeftAxis().Maximum(), 100);
  BrushAt(1, Qt::LeftButton);
  ASSERT_TRUE(form.Selected(1));
  EXPECT_FALSE(form.Selected(0));
  platform::RenderChartImage(*form.Chart1, {600, 400})
      .save(QString(QV_BINARY_DIR) + "/topo_editor.png", "PNG");
  QTest::mouseClick(form.LinearButton, Qt::LeftButton);
  // The neighbours (0, 10) and (10, 20) give 15 at x = 5.
  EXPECT_DOUBLE_EQ(form.Series1->Y(1), 15);
  EXPECT_FALSE(form.Selected(1));

  // The right button deselects; the brush is off again once Alt is up.
  BrushAt(2, Qt::LeftButton);
  BrushAt(2, Qt::RightButton);
  EXPECT_FALSE(form.Selected(2));
  EXPECT_FALSE(form.ChartTool1->Active);

  QTest::mouseClick(form.UndoButton, Qt::LeftButton);
  // One undo goes back past the interpolation, although points were selected and deselected since:
  // selecting adds no undo step.
  EXPECT_DOUBLE_EQ(form.Series1->Y(1), 99);
}

TEST_F(TopoEditor, TooFewUnselectedPointsLeaveTheSelection) {
  BrushAt(1, Qt::LeftButton);
  BrushAt(2, Qt::LeftButton);
  QTest::mouseClick(form.LinearButton, Qt::LeftButton);  // two unselected: nothing
  EXPECT_TRUE(form.Selected(1));
  EXPECT_DOUBLE_EQ(form.Series1->Y(1), 99);
  QTest::mouseClick(form.SplineButton, Qt::LeftButton);  // the spline needs five
  EXPECT_TRUE(form.Selected(2));
}

TEST_F(TopoEditor, TheWheelSizesTheBrushWithinItsLimits) {
  for (int i = 0; i < 300; ++i) {
    QWheelEvent up(QPointF(50, 50), form.Chart1->mapToGlobal(QPointF(50, 50)), {}, {0, 120},
                   Qt::NoButton, Qt::AltModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(form.Chart1, &up);
  }
  EXPECT_EQ(form.ChartTool1->Radius, 200);
  for (int i = 0; i < 300; ++i) {
    QWheelEvent down(QPointF(50, 50), form.Chart1->mapToGlobal(QPointF(50, 50)), {}, {0, -120},
                     Qt::NoButton, Qt::AltModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(form.Chart1, &down);
  }
  // From 200 down to 4 is 196, so 300 notches reach the limit even at one unit per notch, and the
  // surplus ones show that it holds.
  EXPECT_EQ(form.ChartTool1->Radius, 4);
}

TEST_F(TopoEditor, ADragEndsAtTheReleaseAndUndoRestores) {
  const QPoint start = PixelOf(2);
  QTest::mousePress(form.Chart1, Qt::LeftButton, Qt::NoModifier, start);
  ASSERT_EQ(form.DraggedPoint, 2);
  QMouseEvent move(QEvent::MouseMove, start + QPoint(0, -40), form.Chart1->mapToGlobal(start),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(form.Chart1, &move);
  const double moved = form.Series1->Y(2);
  EXPECT_GT(moved, 20);
  // The release lies 40 pixels beyond the last move, so the final value must come from the release
  // position itself.
  const QPoint release = start + QPoint(0, -80);
  QTest::mouseRelease(form.Chart1, Qt::LeftButton, Qt::NoModifier, release);
  EXPECT_EQ(form.DraggedPoint, -1);
  EXPECT_NEAR(form.Series1->Y(2), form.Series1->PixelToY(release.y()), 1e-9);
  EXPECT_GT(form.Series1->Y(2), moved);
  // A drag changes the value alone; the point keeps its x of 10.
  EXPECT_DOUBLE_EQ(form.Series1->X(2), 10);
  EXPECT_FALSE(form.Chart1->Zoomed());

  QTest::mouseClick(form.UndoButton, Qt::LeftButton);
  EXPECT_DOUBLE_EQ(form.Series1->Y(2), 20);
  const arofcomplexM back = form.Points();
  ASSERT_EQ(back.Length(), 4);
  EXPECT_DOUBLE_EQ(back[1].im, 99);
}

}  // namespace
}  // namespace qv
