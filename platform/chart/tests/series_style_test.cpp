/*
 * Checks the text form of series styles: what is written reads back to the same settings, and a
 * text that cannot be read leaves the series as it was. Series are compared by writing them out
 * again, so a setting counts as restored when the second text equals the first. Damaged and
 * extreme texts are made by editing a good one field by field. The last test covers the smaller
 * texts for pens, brushes, fonts and gradients on their own.
 */
#include <QStringList>
#include <climits>
#include <functional>
#include <set>
#include <string_view>

#include "chart_fixtures.h"
#include "platform/chart/arrow_series.h"
#include "platform/chart/bar_series.h"
#include "platform/chart/cell_series.h"
#include "platform/chart/chart_export.h"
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
  // A setting left at its default here would pass the round trip even if the text lost it, so a
  // new display setting belongs in this list with another value.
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
  // Makes sure the two differ at the start; otherwise a reader that did nothing would pass the
  // comparison below.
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
  // The target has settings of its own, so a failed read that reset it to defaults would show up
  // as well as one that copied part of the text.
  target.Color = kBlue;
  target.Pointer.horizSize = 7;
  const std::string before = SeriesStyleToText(target);

  PointSeries points;
  const QStringList fields = QString::fromStdString(good).split('~');
  QStringList brokenField = fields;
  brokenField[fields.size() - 3] = "x";  // a field near the end that is not a number
  // Reading is all or nothing. The text broken near its end has good fields before the bad one, so
  // a reader that stored each field as it went would leave the target half changed.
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
  // The two functions of a case belong together: style casts without a check to the class that
  // make creates, so a mismatched pair would be undefined behaviour.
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

// The integers of a style text: the runs between its separators that are integers.
std::vector<std::pair<size_t, size_t>> IntegerFields(const std::string& text) {
  // Each pair is the start and length of a field in the text. For "255&1~-7" the result is (0, 3),
  // (4, 1) and (6, 2).
  std::vector<std::pair<size_t, size_t>> fields;
  size_t start = 0;
  // Runs one step past the last character, so that the end of the text closes the last field as a
  // separator would.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && std::string_view("~^&#$").find(text[i]) == std::string_view::npos)
      continue;
    const std::string field = text.substr(start, i - start);
    const size_t digits = field.rfind('-', 0) == 0 ? 1 : 0;
    // One leading minus is allowed, but digits must follow it: a lone "-" or an empty field is
    // left out.
    if (field.size() > digits && field.find_first_not_of("0123456789", digits) == std::string::npos)
      fields.emplace_back(start, i - start);
    start = i + 1;
  }
  return fields;
}

// Every integer of every kind's style text in turn replaced by each extreme value: the
// text is read (its sizes taken within their ranges) or refused, the series is drawn,
// and what it writes back reads again as written.
TEST(SeriesStyleText, ExtremeNumbersAreTakenWithinTheirRangesOrRefused) {
  // The largest and smallest int, a number that is not written as an integer, and one that fits an
  // int but is far too large for a size.
  const char* extremes[] = {"2147483647", "-2147483648", "1e300", "123456789"};
  int read = 0, refused = 0;
  for (auto& chart : testing::GalleryCharts()) {
    chart->resize(160, 120);
    for (ChartSeries* series : chart->SeriesList()) {
      // Marks are switched on before the text is taken, so that extreme mark settings take part in
      // the drawing too.
      series->Marks.visible = true;
      const std::string original = SeriesStyleToText(*series);
      const auto fields = IntegerFields(original);
      std::set<std::string> drawn;
      ASSERT_GT(fields.size(), 30u) << series->ClassName();
      for (const auto& [at, length] : fields) {
        for (const char* extreme : extremes) {
          // Each replacement starts from the original text, because the positions found above fit
          // only that one; an extreme value usually has another length than the field it replaces.
          std::string text = original;
          text.replace(at, length, extreme);
          if (!SeriesStyleFromText(*series, text)) {
            ++refused;
            EXPECT_EQ(SeriesStyleToText(*series), original) << text;
            continue;
          }
          ++read;
          const std::string written = SeriesStyleToText(*series);
          // Values taken at the same bound give the same settings: drawn once.
          if (drawn.insert(written).second) {
            const QImage picture = RenderChartImage(*chart);
            EXPECT_FALSE(picture.isNull()) << text;
          }
          // What was written after bounding must be stable: reading it again may not move any
          // value further.
          ASSERT_TRUE(SeriesStyleFromText(*series, written)) << written;
          EXPECT_EQ(SeriesStyleToText(*series), written) << text;
          // Puts the series back, so that each case changes one field only and a refused text can
          // be compared with the original.
          ASSERT_TRUE(SeriesStyleFromText(*series, original));
        }
      }
    }
  }
  EXPECT_GT(read, 500);
  EXPECT_GT(refused, 200);  // 1e300 is no integer anywhere
}

// Values beyond a limit are not refused but come back as the nearest limit. Pixel sizes, angles
// and font sizes keep their sign, so INT_MIN gives the negative limit, while transparency stays
// within 0..100.
TEST(SeriesStyleText, SizesAnglesAndPercentagesAreTakenAtTheirBounds) {
  LineSeries styled;
  StyleEverything(styled);
  styled.Pointer.horizSize = INT_MAX;
  styled.Pointer.vertSize = INT_MIN;
  styled.Pointer.transparency = INT_MIN;
  styled.Transparency = INT_MAX;
  styled.Marks.margin = INT_MAX;
  styled.Marks.angle = INT_MIN;
  styled.Marks.shadow.size = 123456789;
  styled.Marks.font.size = INT_MIN;
  styled.LinePen.width = INT_MAX;
  styled.ClickTolerance = INT_MIN;
  LineSeries back;
  ASSERT_TRUE(SeriesStyleFromText(back, SeriesStyleToText(styled)));
  EXPECT_EQ(back.Pointer.horizSize, kMostStylePixels);
  EXPECT_EQ(back.Pointer.vertSize, -kMostStylePixels);
  EXPECT_EQ(back.Pointer.transparency, 0);
  EXPECT_EQ(back.Transparency, 100);
  EXPECT_EQ(back.Marks.margin, kMostStylePixels);
  EXPECT_EQ(back.Marks.angle, -360);
  EXPECT_EQ(back.Marks.shadow.size, kMostStylePixels);
  EXPECT_EQ(back.Marks.font.size, -kLargestFontSize);
  EXPECT_EQ(back.LinePen.width, kMostStylePixels);
  EXPECT_EQ(back.ClickTolerance, -kMostStylePixels);
  // StyleEverything switched this off, and it is needed for the pointer to count in the axis
  // margin. The margin is one more than the bounded size; adding one to an unbounded INT_MAX would
  // overflow.
  back.Pointer.inflateMargins = true;
  EXPECT_EQ(back.AxisMarginPixels(), kMostStylePixels + 1);

  // A font of any size has a height (std::abs(INT_MIN) does not exist).
  ChartFont font;
  // These sizes are set directly and pass through no style text, so PixelHeight has to apply the
  // limit itself. Both signs give the same height.
  for (int size : {INT_MIN, -kLargestFontSize, INT_MAX}) {
    font.size = size;
    EXPECT_EQ(font.PixelHeight(), 1333) << size;
  }
  font.size = -9;
  // The height is 4/3 of the size without its sign: 9 * 4 / 3 = 12.
  EXPECT_EQ(font.PixelHeight(), 12);
}

TEST(StyleTexts, PenBrushFontAndGradientForms) {
  ChartPen pen;
  pen.color = 255;
  pen.smallDots = true;
  pen.width = 2;
  pen.style = PenStyle::Dot;
  // The exact text fixes the order and number of the fields. A round trip alone would not notice a
  // change made to both the writer and the reader, though texts stored earlier would no longer
  // read the same.
  EXPECT_EQ(PenToText(pen), "255&1&0&1&2&4&2");
  ChartPen pen2;
  ASSERT_TRUE(PenFromText("255&1&0&1&2&4&2", pen2));
  EXPECT_EQ(PenToText(pen2), PenToText(pen));
  EXPECT_FALSE(PenFromText("255&1&0", pen2));  // too few fields: unchanged

  ChartBrush brush;
  // The colour comes before the separator and the style number after it: 12632256 is 192 in each
  // of the three colour bytes, and 7 must go on meaning DiagonalCross.
  ASSERT_TRUE(BrushFromText("12632256#7", brush));
  EXPECT_EQ(brush.color, 12632256);
  EXPECT_EQ(brush.style, BrushStyle::DiagonalCross);
  EXPECT_EQ(BrushToText(brush), "12632256#7");

  ChartFont font;
  font.name = "Small Fonts";
  font.size = 7;
  const std::string text = FontToText(font);
  // The space in the name is written as an asterisk and turned back into a space on reading.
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
