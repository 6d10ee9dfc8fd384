/*
 * Checks area series and the circle cursor by drawing charts into an image and by asking the
 * objects for their geometry. The area tests share a fixture with fixed axes and a stepped line,
 * and draw it before they ask for pixel positions or polygons. The cursor test moves the mouse
 * over a shown chart, then compares the cursor's position, its hit test and the drawn pixels.
 */
#include <QImage>
#include <QPainter>
#include <QTest>

#include "platform/chart/area_series.h"
#include "platform/chart/chart.h"
#include "platform/chart/cursor_tool.h"

#include <gtest/gtest.h>

namespace qv::platform {
namespace {

struct AreaChart : ::testing::Test {
  AreaChart() {
    chart.resize(400, 300);
    chart.Legend.visible = false;
    chart.BottomAxis().SetMinMax(0, 10);
    chart.LeftAxis().SetMinMax(0, 1);
    area = new AreaSeries(&chart);
    area->Color = kRed;
    // The line stays at 0.2 up to x = 4 and at 0.8 from x = 5, which leaves a low and a high
    // stretch to sample.
    for (int i = 0; i <= 10; ++i) area->AddXY(i, i < 5 ? 0.2 : 0.8);
  }
  QImage Picture() {
    QImage image(chart.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    chart.Draw(painter, image.rect());
    return image;
  }
  Chart chart;
  AreaSeries* area = nullptr;
};

TEST_F(AreaChart, FillsBetweenTheLineAndTheBottomWithTheGradientAndItsTransparency) {
  area->AreaGradient.visible = true;
  area->AreaGradient.startColor = kRed;
  area->AreaGradient.endColor = kRed;
  area->Transparency = 50;
  // The grid lines fall where the labels leave room, which depends on the fonts: keep
  // them out of the sampled pixels, and sample between ticks well inside the fill.
  chart.BottomAxis().Grid.visible = false;
  chart.LeftAxis().Grid.visible = false;
  const QImage image = Picture();
  // At x = 7.3 the line is at 0.8, so 0.37 lies under it; at x = 2.3 it is at 0.2, so 0.55 lies
  // over it.
  const QPointF below = area->ToPixel(7.3, 0.37), above = area->ToPixel(2.3, 0.55);
  const QColor filled = image.pixelColor(below.toPoint());
  // Red at half opacity over white.
  EXPECT_EQ(filled.red(), 255);
  // Half of white's 255 shows through the red, 127.5, and the margin of 3 leaves room for
  // rounding.
  EXPECT_NEAR(filled.green(), 128, 3);
  EXPECT_NEAR(filled.blue(), 128, 3);
  // Above the line nothing is filled.
  EXPECT_EQ(image.pixelColor(above.toPoint()), QColor(Qt::white));

  ASSERT_EQ(area->AreaPolygons().size(), 1u);
  EXPECT_NEAR(area->AreaPolygons()[0].boundingRect().bottom(), chart.PlotRectF().bottom(), 1e-9);
}

TEST_F(AreaChart, AnOriginBoundsTheFillAndABrokenPointSplitsIt) {
  area->UseOrigin = true;
  area->Origin = 0.5;
  area->SetPointColor(4, kColorNone);
  Picture();
  const auto polygons = area->AreaPolygons();
  // The colourless point 4 breaks the line, leaving one polygon on either side.
  ASSERT_EQ(polygons.size(), 2u);
  // The outline ends on the origin's level, not at the bottom of the plot.
  EXPECT_NEAR(polygons[0].last().y(), area->YToPixel(0.5), 1e-9);
}

TEST(CircleCursor, FollowsTheMouseAndHoldsThePointsWithinItsRadius) {
  Chart chart;
  chart.resize(400, 300);
  chart.BottomAxis().SetMinMax(0, 10);
  chart.LeftAxis().SetMinMax(0, 10);
  auto* cursor = new ChartCursorTool(&chart);
  cursor->Style = CursorStyle::Circle;
  cursor->Radius = 20;
  cursor->Pen.color = kBlack;
  chart.show();
  // The layout comes first because the plot's centre is the mouse target.
  chart.UpdateLayout();
  const QPoint at = chart.PlotRect().center();
  QTest::mouseMove(&chart, at);
  ASSERT_TRUE(cursor->Placed());
  EXPECT_NEAR(cursor->Pixel().x(), at.x(), 0.5);
  EXPECT_NEAR(cursor->Pixel().y(), at.y(), 0.5);
  EXPECT_TRUE(cursor->CircleContains(at, at + QPoint(20, 0)));  // on the circle
  // 12² + 16² = 400 = 20², again exactly on the circle, while 15² + 15² = 450 lies outside.
  EXPECT_TRUE(cursor->CircleContains(at, at + QPoint(12, 16)));
  EXPECT_FALSE(cursor->CircleContains(at, at + QPoint(15, 15)));

  QImage image(chart.size(), QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  chart.Draw(painter, image.rect());
  painter.end();
  // The circle is drawn round the point, not through it.
  EXPECT_LT(image.pixelColor(at + QPoint(20, 0)).lightness(), 200);
  // About 8.6 pixels from the centre, so inside the circle, and off the horizontal and vertical
  // through it.
  EXPECT_EQ(image.pixelColor(at + QPoint(5, 7)), QColor(Qt::white));
}

}  // namespace
}  // namespace qv::platform
