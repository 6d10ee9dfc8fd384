/*
 * Sends synthetic mouse events to a shown chart and checks what comes back: the clicked series and
 * point, zooming by a drag and its undo, a hook that cancels the drag, and a cursor tool that
 * follows the pointer. The fixture tests name positions in axis values and turn them into widget
 * pixels through the series, so the chart is laid out before the first event. The last test needs
 * no chart and checks how nested repaint suppression unwinds.
 */
#include <QTest>

#include "platform/chart/chart.h"
#include "platform/chart/cursor_tool.h"
#include "platform/chart/line_series.h"
#include "platform/chart/repaint_switch.h"

#include <gtest/gtest.h>

namespace qv::platform {
namespace {

// The curve is y = x * x for x = 0..10, so a point's index equals its x value: (4, 16) is point 4.
struct MouseFixture : ::testing::Test {
  MouseFixture() {
    chart.resize(500, 400);
    line = new LineSeries(&chart);
    for (int i = 0; i <= 10; ++i) line->AddXY(i, i * i);
    chart.show();
    chart.UpdateLayout();
  }
  // Converts with the current axis ranges, so the same values give other pixels after a zoom or a
  // pan. Rounding to whole pixels is why the tests compare axis values with a tolerance.
  QPoint PixelOf(double x, double y) const { return line->ToPixel(x, y).toPoint(); }

  Chart chart;
  LineSeries* line = nullptr;
};

TEST_F(MouseFixture, PressReportsTheSeriesUnderTheMouse) {
  ChartSeries* clicked = nullptr;
  int index = -2;
  chart.OnClickSeries = [&](ChartSeries& s, int i, QMouseEvent&) {
    clicked = &s;
    index = i;
  };
  QTest::mouseClick(&chart, Qt::LeftButton, Qt::NoModifier, PixelOf(4, 16));
  EXPECT_EQ(clicked, line);
  EXPECT_EQ(index, 4);

  // Half way along the segment from point 6 to point 7: a hit on the line.
  clicked = nullptr;
  const QPointF a = line->ToPixel(6, 36), b = line->ToPixel(7, 49);
  SeriesHit hit;
  // The middle of the segment lies near x = 6.5, y = 42.5, where there is no point. Such a hit
  // carries the index of the segment's first point.
  EXPECT_EQ(chart.SeriesAt((a + b) / 2, &hit), line);
  EXPECT_EQ(hit.index, 6);
  EXPECT_TRUE(hit.onLine);

  // Empty space: the upper left of the plot, far from the curve.
  clicked = nullptr;
  QTest::mouseClick(&chart, Qt::LeftButton, Qt::NoModifier, PixelOf(1, 90));
  EXPECT_EQ(clicked, nullptr);
}

TEST_F(MouseFixture, ZoomAndUndoZoomRestoreTheRanges) {
  ChartAxis& x = chart.BottomAxis();
  ChartAxis& y = chart.LeftAxis();
  const double x0 = x.Minimum(), x1 = x.Maximum(), y0 = y.Minimum(), y1 = y.Maximum();
  int zooms = 0, undos = 0;
  chart.OnZoom = [&] { ++zooms; };
  chart.OnUndoZoom = [&] { ++undos; };

  // Drag down and right from (2, 60) to (6, 20): the axes show that rectangle.
  QTest::mousePress(&chart, Qt::LeftButton, Qt::NoModifier, PixelOf(2, 60));
  QTest::mouseMove(&chart, PixelOf(4, 40));
  QTest::mouseRelease(&chart, Qt::LeftButton, Qt::NoModifier, PixelOf(6, 20));
  EXPECT_EQ(zooms, 1);
  EXPECT_TRUE(chart.Zoomed());
  EXPECT_FALSE(x.Automatic());
  EXPECT_NEAR(x.Minimum(), 2, 0.05);
  EXPECT_NEAR(x.Maximum(), 6, 0.05);
  EXPECT_NEAR(y.Minimum(), 20, 0.5);
  EXPECT_NEAR(y.Maximum(), 60, 0.5);

  // Pan a little, then drag up and left: back to the automatic ranges.
  chart.PanByPixels(30, 0);
  EXPECT_LT(x.Minimum(), 2);
  // The drag ends 80 pixels left of and above its start, the opposite direction to the zoom drag.
  // Undo drops the pan as well as the zoom.
  const QPoint from = chart.PlotRect().center() + QPoint(60, 60);
  QTest::mousePress(&chart, Qt::LeftButton, Qt::NoModifier, from);
  QTest::mouseRelease(&chart, Qt::LeftButton, Qt::NoModifier, from - QPoint(80, 80));
  EXPECT_EQ(undos, 1);
  EXPECT_FALSE(chart.Zoomed());
  EXPECT_TRUE(x.Automatic());
  chart.UpdateLayout();
  EXPECT_DOUBLE_EQ(x.Minimum(), x0);
  EXPECT_DOUBLE_EQ(x.Maximum(), x1);
  EXPECT_DOUBLE_EQ(y.Minimum(), y0);
  EXPECT_DOUBLE_EQ(y.Maximum(), y1);
}

TEST_F(MouseFixture, MouseDownHookCanCancelTheZoom) {
  // The drag is the one that zooms in the test above, so only the flag set by the hook can keep
  // the chart unzoomed.
  chart.OnMouseDown = [&](QMouseEvent&) { chart.CancelMouse = true; };
  QTest::mousePress(&chart, Qt::LeftButton, Qt::NoModifier, PixelOf(2, 60));
  QTest::mouseRelease(&chart, Qt::LeftButton, Qt::NoModifier, PixelOf(6, 20));
  EXPECT_FALSE(chart.Zoomed());
}

TEST_F(MouseFixture, CursorToolFollowsTheMouse) {
  auto* cursor = new ChartCursorTool(&chart);
  int changes = 0;
  cursor->OnChange = [&](ChartCursorTool&) { ++changes; };
  QTest::mouseMove(&chart, PixelOf(3, 40));
  EXPECT_EQ(changes, 1);
  EXPECT_NEAR(cursor->XValue(), 3, 0.05);
  EXPECT_NEAR(cursor->YValue(), 40, 0.5);
  QTest::mouseMove(&chart, QPoint(2, 2));  // outside the plot: the cursor stays
  EXPECT_EQ(changes, 1);
}

TEST(RepaintSwitch, ScopeRestoresThePreviousState) {
  EXPECT_FALSE(ChartRepaintsSuppressed());
  {
    ScopedRepaintSuppression outer;
    {
      ScopedRepaintSuppression inner;
      EXPECT_TRUE(ChartRepaintsSuppressed());
    }
    // The end of the inner scope has to put back the outer state, which is still suppressed, and
    // not simply switch repaints on.
    EXPECT_TRUE(ChartRepaintsSuppressed());
  }
  EXPECT_FALSE(ChartRepaintsSuppressed());
}

}  // namespace
}  // namespace qv::platform
