/*
 * Checks drawing and editing where two series share every point position, so only one of them can
 * be seen or grabbed at a place. Most tests draw the chart into an image and read one pixel: blue
 * means the second series is on top there, red means its point is absent or lies below the first.
 * Hit tests are checked next to the pixels, because the mouse has to find what the eye sees. The
 * cursor shape test stands apart and needs no chart.
 */
#include <QImage>
#include <QPainter>
#include <QTest>

#include "platform/chart/chart.h"
#include "platform/chart/cursor_tool.h"
#include "platform/chart/drag_point_tool.h"
#include "platform/chart/line_series.h"

#include <gtest/gtest.h>

namespace qv::platform {
namespace {

// Two overlapping series on one chart, as the curve editors use them.
struct PointEditing : ::testing::Test {
  // Points lie at x = 1..9, all at y = 5, so the index is x - 1. The fixed axis ranges keep the
  // pixels in place when a point is dragged.
  PointEditing() {
    chart.resize(400, 300);
    chart.Legend.visible = false;
    chart.BottomAxis().SetMinMax(0, 10);
    chart.LeftAxis().SetMinMax(0, 10);
    first = new LineSeries(&chart);
    second = new LineSeries(&chart);
    for (LineSeries* s : {first, second}) {
      s->XOrder = ValueOrder::None;
      s->LineVisible = false;
      s->Pointer.visible = true;
      s->Pointer.style = PointerStyle::Rectangle;
      for (int i = 1; i <= 9; ++i) s->AddXY(i, 5);
    }
    first->Color = RgbColor(255, 0, 0);
    second->Color = RgbColor(0, 0, 255);
    chart.show();
    chart.UpdateLayout();
  }
  // Draws at the widget's own size, so that the pixel computed by the series matches the picture.
  // Both series use the same axes, so converting through the first serves for either.
  QColor At(double x, double y) {
    QImage image(chart.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    chart.Draw(painter, QRect(QPoint(0, 0), chart.size()));
    painter.end();
    return image.pixelColor(first->ToPixel(x, y).toPoint());
  }

  Chart chart;
  LineSeries* first = nullptr;
  LineSeries* second = nullptr;
};

TEST_F(PointEditing, DrawingOrderPutsTheSmallestKeyOnTopAndTheMouseFindsIt) {
  EXPECT_EQ(At(3, 5), QColor(0, 0, 255));  // list order: the second on top
  first->DrawOrder = 0;
  second->DrawOrder = 1;
  EXPECT_EQ(At(3, 5), QColor(255, 0, 0));
  EXPECT_EQ(chart.SeriesAt(first->ToPixel(3, 5)), first);
}

TEST_F(PointEditing, SkippedPointsAndOnePointsOwnPointer) {
  const int list = second->AddValueList("vis1");
  second->SetValue(list, 2, 1.0);  // the point at x = 3
  second->SkipList = "vis1";
  // The marked point of the second series is neither drawn nor hit, so the first one's red shows
  // through, while its neighbour at x = 4 still answers.
  EXPECT_EQ(At(3, 5), QColor(255, 0, 0));
  EXPECT_FALSE(second->HitTest(second->ToPixel(3, 5)).Hit());
  EXPECT_TRUE(second->HitTest(second->ToPixel(4, 5)).Hit());

  second->OnPointerStyle = [](int i, SeriesPointer& p) {
    if (i == 5) p.style = PointerStyle::Nothing;
  };
  // Index 5 is the point at x = 6. The change made by the hook holds for that point only: the next
  // one is drawn in blue again.
  EXPECT_EQ(At(6, 5), QColor(255, 0, 0));
  EXPECT_EQ(At(7, 5), QColor(0, 0, 255));
}

TEST(CursorShapes, CircleAndRectangleLeaveTheirOutlineOut) {
  ChartCursorTool tool;
  tool.Radius = 30;
  tool.Style = CursorStyle::Circle;
  EXPECT_FALSE(tool.ShapeContains({0, 0}, {30, 0}));
  EXPECT_TRUE(tool.ShapeContains({0, 0}, {29.5, 0}));
  // The offset (25, 25) is about 35.4 from the centre, outside a circle of radius 30, yet within
  // 30 on each axis and so inside the rectangle.
  EXPECT_FALSE(tool.ShapeContains({0, 0}, {25, 25}));
  tool.Style = CursorStyle::Rectangle;
  EXPECT_TRUE(tool.ShapeContains({0, 0}, {25, 25}));
  EXPECT_FALSE(tool.ShapeContains({0, 0}, {0, -30}));
}

TEST_F(PointEditing, DraggingMovesOnePointVerticallyOnly) {
  auto* drag = new ChartDragPointTool(&chart);
  drag->Series = second;
  int dragged = -1;
  double value = 0;
  drag->OnDrag = [&](int i, double y) {
    dragged = i;
    value = y;
  };
  const QPoint from = second->ToPixel(4, 5).toPoint(), to = second->ToPixel(4.5, 8).toPoint();
  QTest::mousePress(&chart, Qt::LeftButton, {}, from);
  // The event is built by hand to say that the left button is held during the move; no button
  // changes, hence NoButton as its cause.
  QMouseEvent move(QEvent::MouseMove, QPointF(to), chart.mapToGlobal(QPointF(to)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&chart, &move);
  QTest::mouseRelease(&chart, Qt::LeftButton, {}, to);
  EXPECT_EQ(dragged, 3);
  EXPECT_NEAR(value, 8, 0.1);
  // The mouse went to x = 4.5, but x stays exactly 4; only y follows, to within the pixel
  // rounding.
  EXPECT_EQ(second->X(3), 4.0);
  EXPECT_NEAR(second->Y(3), 8, 0.1);
  EXPECT_EQ(first->Y(3), 5.0);
  EXPECT_FALSE(chart.Zoomed());
}

}  // namespace
}  // namespace qv::platform
