#include <string>

#include "platform/chart/axis_text.h"
#include "platform/chart/chart.h"

#include <gtest/gtest.h>

namespace qv::platform {
namespace {

// Every setting the text carries changed from its default.
void ChangeEverything(ChartAxis& axis) {
  axis.SetMinMax(-2.5, 1e5);
  axis.Visible = false;
  axis.Logarithmic = true;
  axis.Inverted = true;
  axis.StartPosition = 10;
  axis.EndPosition = 90;
  axis.LabelOffset = -123.25;
  axis.LabelFactor = -1;
  axis.Increment = 0.5;
  axis.MinorTickCount = 4;
  axis.AxisLine.color = RgbColor(1, 2, 3);
  axis.Ticks.length = 7;
  axis.MinorTicks.visible = false;
  axis.Grid.visible = true;
  axis.Labels.visible = false;
  axis.Labels.font.size = 13;
  axis.Labels.separation = 40;
  axis.Title.text = "depth ~ 100% \n m";
  axis.Title.font.bold = true;
  axis.Title.visible = false;
}

TEST(AxisText, RoundTripsEverySetting) {
  Chart chart;
  ChartAxis& axis = chart.LeftAxis();
  ChangeEverything(axis);
  const std::string text = AxisToText(axis);
  EXPECT_EQ(text.find('\n'), std::string::npos);  // one line of a settings file

  Chart other;
  ChartAxis& copy = other.LeftAxis();
  ASSERT_TRUE(AxisFromText(copy, text));
  EXPECT_EQ(AxisToText(copy), text);
  EXPECT_FALSE(copy.Automatic());
  EXPECT_EQ(copy.Minimum(), -2.5);
  EXPECT_EQ(copy.Maximum(), 1e5);
  EXPECT_EQ(copy.Title.text, axis.Title.text);
  EXPECT_EQ(copy.LabelOffset, -123.25);

  axis.SetAutomatic(true);
  ASSERT_TRUE(AxisFromText(copy, AxisToText(axis)));
  EXPECT_TRUE(copy.Automatic());
}

// Texts from settings and project files: anything damaged is refused whole and the
// axis keeps every setting.
TEST(AxisText, DamagedTextsChangeNothing) {
  Chart chart;
  ChartAxis& axis = chart.BottomAxis();
  const std::string good = [] {
    Chart c;
    ChangeEverything(c.BottomAxis());
    return AxisToText(c.BottomAxis());
  }();
  const auto replaced = [&good](int field, const std::string& value) {
    std::string text = good;
    size_t start = 0;
    for (int i = 0; i < field; ++i) start = text.find('~', start) + 1;
    const size_t end = text.find('~', start);
    return text.replace(start, end == std::string::npos ? std::string::npos : end - start, value);
  };
  const std::string damaged[] = {
      "",
      "axis",
      good.substr(0, good.size() / 2),
      good + "~1",
      "sixa" + good.substr(4),
      replaced(2, "nan"),    // minimum
      replaced(3, "1e999"),  // maximum
      replaced(7, "-5"),     // start position outside the plot
      replaced(8, "1e300"),  // end position
      replaced(11, "-1"),    // increment
      replaced(12, "x"),     // minor ticks
  };
  const std::string before = AxisToText(axis);
  for (const std::string& text : damaged) {
    EXPECT_FALSE(AxisFromText(axis, text)) << text;
    EXPECT_EQ(AxisToText(axis), before) << text;
  }
  EXPECT_TRUE(AxisFromText(axis, good));
  // Counts beyond what an axis can show are read as the most it shows.
  ASSERT_TRUE(AxisFromText(axis, replaced(12, "100000")));
  EXPECT_EQ(axis.MinorTickCount, 100);
}

TEST(AxisText, AutomaticTextKeepsTheLookAndFreesTheRange) {
  Chart chart;
  ChangeEverything(chart.LeftAxis());
  const std::string fixed = AxisToText(chart.LeftAxis());
  Chart other;
  ChartAxis& copy = other.LeftAxis();
  ASSERT_TRUE(AxisFromText(copy, AutomaticAxisText(fixed)));
  EXPECT_TRUE(copy.Automatic());
  EXPECT_TRUE(copy.Logarithmic);
  EXPECT_EQ(copy.Labels.separation, 40);
  EXPECT_EQ(copy.Title.text, chart.LeftAxis().Title.text);
  EXPECT_EQ(AutomaticAxisText(AutomaticAxisText(fixed)), AutomaticAxisText(fixed));
  // An empty or unreadable text becomes the text of a default automatic axis.
  ChartAxis fresh(AxisPosition::Left);
  fresh.SetAutomatic(true);
  EXPECT_EQ(AutomaticAxisText(""), AxisToText(fresh));
  EXPECT_EQ(AutomaticAxisText("1 2 3"), AxisToText(fresh));
}

}  // namespace
}  // namespace qv::platform
