#include "platform/chart/axis_text.h"

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace qv::platform {
namespace {

// An axis with every setting away from its default.
ChartAxis Unusual() {
  ChartAxis a(AxisPosition::Left);
  a.SetMinMax(-12.5, 1234.0625);
  a.Logarithmic = true;
  a.Inverted = true;
  a.Visible = false;
  a.StartPosition = 5.5;
  a.EndPosition = 95;
  a.LabelOffset = -117.3;
  a.LabelFactor = -1;
  a.Increment = 0.25;
  a.MinorTickCount = 7;
  a.AxisLine.color = 0x123456;
  a.AxisLine.width = 3;
  a.Ticks.visible = false;
  a.Ticks.length = 9;
  a.MinorTicks.length = 2;
  a.MinorTicks.pen.style = PenStyle::Dot;
  a.Grid.visible = false;
  a.Labels.font.name = "DejaVu Sans";
  a.Labels.font.size = 11;
  a.Labels.font.bold = true;
  a.Labels.separation = 15;
  a.Title.visible = false;
  a.Title.font.italic = true;
  a.Title.text = "title of the view";
  return a;
}

TEST(AxisText, RoundTripKeepsEverySettingButTheViewsTitle) {
  const ChartAxis a = Unusual();
  const std::string text = AxisToText(a);
  ChartAxis b(AxisPosition::Left);
  b.Title.text = "own title";
  ASSERT_TRUE(AxisFromText(b, text));
  EXPECT_EQ(AxisToText(b), text);
  EXPECT_FALSE(b.Automatic());
  EXPECT_EQ(b.Minimum(), -12.5);
  EXPECT_EQ(b.Maximum(), 1234.0625);
  EXPECT_EQ(b.LabelOffset, -117.3);
  EXPECT_EQ(b.Labels.font.name, "DejaVu Sans");
  EXPECT_EQ(b.Title.text, "own title");
}

TEST(AxisText, ADamagedTextChangesNothing) {
  const std::string good = AxisToText(Unusual());
  std::vector<std::string> fields;
  for (size_t start = 0;;) {
    const size_t end = good.find('~', start);
    fields.push_back(
        good.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  auto joined = [](const std::vector<std::string>& f) {
    std::string t;
    for (size_t i = 0; i < f.size(); ++i) t += (i ? "~" : "") + f[i];
    return t;
  };
  std::vector<std::string> bad;
  for (size_t cut = 0; cut < fields.size(); ++cut)
    bad.push_back(joined(std::vector<std::string>(fields.begin(), fields.begin() + cut)));
  bad.push_back(good + "~1");
  for (const auto& [index, value] : std::vector<std::pair<int, std::string>>{
           {1, "nan"},
           {2, "1e999"},
           {1, "2000"},  // minimum above maximum
           {6, "-5"},
           {7, "101"},
           {6, "95"},  // the span must run forward inside 0..100
           {9, "0"},
           {10, "-1"},
           {0, "x"},
           {1, ""}}) {
    std::vector<std::string> f = fields;
    f[index] = value;
    bad.push_back(joined(f));
  }
  const ChartAxis reference(AxisPosition::Bottom);
  for (const std::string& text : bad) {
    ChartAxis axis(AxisPosition::Bottom);
    EXPECT_FALSE(AxisFromText(axis, text)) << text;
    EXPECT_EQ(AxisToText(axis), AxisToText(reference)) << text;
  }
}

TEST(AxisText, AutomaticTextKeepsTheLookAndFreesTheRange) {
  const ChartAxis a = Unusual();
  ChartAxis b(AxisPosition::Left);
  ASSERT_TRUE(AxisFromText(b, AutomaticAxisText(AxisToText(a))));
  EXPECT_TRUE(b.Automatic());
  EXPECT_TRUE(b.Logarithmic);
  EXPECT_EQ(b.Labels.separation, 15);
  // An empty or unreadable text becomes the text of a default automatic axis.
  const std::string fresh = AxisToText(ChartAxis(AxisPosition::Left));
  EXPECT_EQ(AutomaticAxisText(""), fresh);
  EXPECT_EQ(AutomaticAxisText("1 2 3"), fresh);
  EXPECT_EQ(AutomaticAxisText(AutomaticAxisText(AxisToText(a))), AutomaticAxisText(AxisToText(a)));
}

}  // namespace
}  // namespace qv::platform
