#include <gtest/gtest.h>

#include "platform/chart/style_text.h"
#include "state/polygon_records.h"

namespace qv {
namespace {

// The default style texts of a new polygon are the chart layer's own forms of the
// brush, pen and gradient they describe, and read back into them.
TEST(PolygonStyleDefaults, AreTheChartLayersTextsOfTheirStyles) {
  platform::ChartBrush brush;
  brush.color = 12632257;
  brush.style = platform::BrushStyle::Solid;
  EXPECT_EQ(platform::BrushToText(brush), kDefaultPolygonBrushText);

  platform::ChartPen pen;
  pen.color = 8421504;
  pen.visible = true;
  pen.style = platform::PenStyle::Solid;
  pen.width = 1;
  EXPECT_EQ(platform::PenToText(pen), kDefaultPolygonPenText);

  platform::ChartGradient gradient;
  gradient.visible = false;
  gradient.startColor = 255;
  gradient.midColor = 65535;
  gradient.endColor = 16711680;
  EXPECT_EQ(platform::GradientToText(gradient), kDefaultPolygonGradientText);

  const aaa defaults = EditorDefaultPolygonParams();
  platform::ChartBrush readBrush;
  platform::ChartPen readPen;
  platform::ChartGradient readGradient;
  ASSERT_TRUE(
      platform::BrushFromText(std::get<std::string>(defaults[polyparam::Brush]), readBrush));
  ASSERT_TRUE(platform::PenFromText(std::get<std::string>(defaults[polyparam::Pen]), readPen));
  ASSERT_TRUE(platform::GradientFromText(std::get<std::string>(defaults[polyparam::Gradient]),
                                         readGradient));
  EXPECT_EQ(readBrush.color, 12632257);
  EXPECT_EQ(readPen.color, 8421504);
  EXPECT_TRUE(readPen.visible);
  EXPECT_FALSE(readGradient.visible);
  EXPECT_EQ(readGradient.midColor, 65535);
}

}  // namespace
}  // namespace qv
