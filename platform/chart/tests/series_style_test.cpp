#include <QStringList>
#include <functional>

#include "platform/chart/arrow_series.h"
#include "platform/chart/bar_series.h"
#include "platform/chart/cell_series.h"
#include "platform/chart/line_series.h"
#include "platform/chart/series_style_text.h"
#include "platform/chart/shape_series.h"
#include "platform/chart/style_text.h"
#include "platform/chart/text_series.h"

#include <gtest/gtest.h>

namespace qv::platform {
namespace {

// A line series with every display setting away from its default.
void StyleEverything(LineSeries& s) {
  s.Color = RgbColor(10, 20, 30);
  s.Transparency = 25;
  s.Cursor = Qt::CrossCursor;
  s.Marks.visible = true;
  s.Marks.style = MarkStyle::Value;
  s.Marks.transparent = true;
  s.Marks.font.name = "Small Fonts";
  s.Marks.font.size = 6;
  s.Marks.font.color = kBlue;
  s.Marks.font.bold = true;
  s.Marks.brush = {kYellow, BrushStyle::Cross};
  s.Marks.frame.visible = false;
  s.Marks.roundFrame = true;
  s.Marks.angle = 90;
  s.Marks.drawEvery = 4;
  s.Marks.clip = true;
  s.Marks.multiLine = true;
  s.Marks.margin = 1;
  s.Marks.arrow.style = PenStyle::Dot;
  s.Marks.arrowLength = 0;
  s.Marks.arrowHeadSize = 3;
  s.Marks.distance = 5;
  s.Marks.shadow = {true, kSilver, 2};
  s.LineVisible = false;
  s.LinePen.width = 3;
  s.LinePen.style = PenStyle::Dash;
  s.ColorEachLine = false;
  s.Stairs = true;
  s.Pointer.visible = true;
  s.Pointer.style = PointerStyle::DownTriangle;
  s.Pointer.horizSize = 3;
  s.Pointer.vertSize = 5;
  s.Pointer.brush = {kWhite, BrushStyle::Solid};
  s.Pointer.pen.color = kRed;
  s.Pointer.inflateMargins = false;
  s.Pointer.transparency = 10;
  s.ErrorPen.color = kGreen;
  s.ErrorWidth = 9;
  s.XOrder = ValueOrder::None;
  s.YOrder = ValueOrder::Ascending;
  s.ClickTolerance = 6;
}

TEST(SeriesStyleText, RoundTripRestoresEveryDisplaySetting) {
  LineSeries styled;
  StyleEverything(styled);
  styled.Title = "curve 3";
  const std::string text = SeriesStyleToText(styled);
  EXPECT_GT(QString::fromStdString(text).split('~').size(), 40);

  LineSeries fresh;
  ASSERT_NE(SeriesStyleToText(fresh), text);
  ASSERT_TRUE(SeriesStyleFromText(fresh, text));
  EXPECT_EQ(SeriesStyleToText(fresh), text);
  // Spot checks that the fields landed where they belong; titles are not style.
  EXPECT_EQ(fresh.Pointer.style, PointerStyle::DownTriangle);
  EXPECT_EQ(fresh.Marks.font.name, "Small Fonts");
  EXPECT_TRUE(fresh.Marks.font.bold);
  EXPECT_EQ(fresh.LinePen.style, PenStyle::Dash);
  EXPECT_EQ(fresh.YOrder, ValueOrder::Ascending);
  EXPECT_TRUE(fresh.Title.isEmpty());
}

TEST(SeriesStyleText, EmptyForeignOrBrokenTextsChangeNothing) {
  LineSeries styled;
  StyleEverything(styled);
  const std::string good = SeriesStyleToText(styled);

  LineSeries target;
  target.Color = kBlue;
  target.Pointer.horizSize = 7;
  const std::string before = SeriesStyleToText(target);

  PointSeries points;
  const QStringList fields = QString::fromStdString(good).split('~');
  QStringList brokenField = fields;
  brokenField[fields.size() - 3] = "x";  // a field near the end that is not a number
  const std::vector<std::string> texts = {
      "",
      SeriesStyleToText(points),                  // another class
      fields.mid(0, 40).join('~').toStdString(),  // 40 fields only
      brokenField.join('~').toStdString(),        // broken at the end
      "hello~world",
  };
  for (const std::string& text : texts) {
    EXPECT_FALSE(SeriesStyleFromText(target, text)) << text;
    EXPECT_EQ(SeriesStyleToText(target), before) << text;
  }
}

// Every other kind restores its own settings too.
TEST(SeriesStyleText, OtherKindsRoundTrip) {
  struct Case {
    std::function<std::unique_ptr<ChartSeries>()> make;
    std::function<void(ChartSeries&)> style;
  };
  const std::vector<Case> cases = {
      {[] { return std::make_unique<BarSeries>(); },
       [](ChartSeries& s) {
         auto& b = static_cast<BarSeries&>(s);
         b.BarWidthPercent = 100;
         b.Gradient.visible = true;
         b.BarBrush.style = BrushStyle::Horizontal;
       }},
      {[] { return std::make_unique<ArrowSeries>(); },
       [](ChartSeries& s) {
         auto& a = static_cast<ArrowSeries&>(s);
         a.HeadLength = 4;
         a.FilledHead = false;
         a.ArrowPen.width = 2;
       }},
      {[] { return std::make_unique<TextSeries>(); },
       [](ChartSeries& s) {
         auto& t = static_cast<TextSeries&>(s);
         t.Font.name = "Courier New";
         t.Font.italic = true;
         t.Alignment = Qt::AlignRight | Qt::AlignVCenter;
       }},
      {[] { return std::make_unique<ShapeSeries>(); },
       [](ChartSeries& s) {
         auto& sh = static_cast<ShapeSeries&>(s);
         sh.DefaultBrush = {RgbColor(193, 192, 192), BrushStyle::DiagonalCross};
         sh.DefaultPen.color = kGray;
       }},
      {[] { return std::make_unique<ColorCellSeries>(); },
       [](ChartSeries& s) {
         auto& c = static_cast<ColorCellSeries&>(s);
         c.CellPen.visible = true;
         c.CellPen.color = kWhite;
       }},
  };
  for (const Case& c : cases) {
    auto styled = c.make();
    c.style(*styled);
    styled->Marks.visible = true;
    const std::string text = SeriesStyleToText(*styled);
    auto fresh = c.make();
    ASSERT_TRUE(SeriesStyleFromText(*fresh, text)) << styled->ClassName();
    EXPECT_EQ(SeriesStyleToText(*fresh), text) << styled->ClassName();
  }
}

TEST(StyleTexts, PenBrushFontAndGradientForms) {
  ChartPen pen;
  pen.color = 255;
  pen.smallDots = true;
  pen.width = 2;
  pen.style = PenStyle::Dot;
  EXPECT_EQ(PenToText(pen), "255&1&0&1&2&4&2");
  ChartPen pen2;
  ASSERT_TRUE(PenFromText("255&1&0&1&2&4&2", pen2));
  EXPECT_EQ(PenToText(pen2), PenToText(pen));
  EXPECT_FALSE(PenFromText("255&1&0", pen2));  // too few fields: unchanged

  ChartBrush brush;
  ASSERT_TRUE(BrushFromText("12632256#7", brush));
  EXPECT_EQ(brush.color, 12632256);
  EXPECT_EQ(brush.style, BrushStyle::DiagonalCross);
  EXPECT_EQ(BrushToText(brush), "12632256#7");

  ChartFont font;
  font.name = "Small Fonts";
  font.size = 7;
  const std::string text = FontToText(font);
  EXPECT_NE(text.find("Small*Fonts"), std::string::npos);
  ChartFont back;
  ASSERT_TRUE(FontFromText(text, back));
  EXPECT_EQ(back.name, "Small Fonts");
  EXPECT_EQ(back.size, 7);

  ChartGradient g;
  g.visible = true;
  g.midColor = kYellow;
  ChartGradient h;
  ASSERT_TRUE(GradientFromText(GradientToText(g), h));
  EXPECT_EQ(GradientToText(h), GradientToText(g));
}

}  // namespace
}  // namespace qv::platform
