/*
 * Checks how the axis and color scale texts of the section plots are tidied and then stored in a
 * settings file. ReformatColorScaleText works on one string, NormalizeScaleTexts applies it or a
 * caller's callback across a SectionScales, and WriteAxisSettings puts the texts under their own
 * section of a file. The tests pin down which texts each step changes, since some must pass
 * through untouched.
 */
#include "platform/tests/test_paths.h"
#include "mainwindow/axis_settings.h"

#include <fstream>
#include <vector>

#include "platform/settings_file.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// The number of digits follows the size of each value: 1.5 becomes 1.500 and 3.14159 becomes
// 3.142, while 0.05 becomes 0.0500. Whole numbers stay whole, so 1e2 gives 100. A comma counts as
// a decimal point, words are dropped, and the * row yields the number before it once more.
TEST(AxisSettings, ColourScaleStringsAreReformatted) {
  const std::pair<const char*, const char*> cases[] = {
      {"1,5 abc 20", "1.500 20"},
      {"0.05", "0.0500"},
      {"0.5\t\t-0.123 3.14159", "0.500 -0.123 3.142"},
      {"  10   1e2 -7 ", "10 100 -7"},
      {"0.001 0.00012345", "0.00100 0.000123"},
      {"123456789 * 2", "123456789 123456789 2"},
      {"", ""},
      {"x y", ""},
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(ReformatColorScaleText(in), out) << in;
    // A second pass keeps the string, so the fields never shift.
    EXPECT_EQ(ReformatColorScaleText(out), out) << in;
  }
}

TEST(AxisSettings, NormalisationMakesAxesAutomaticAndKeepsTheBlockSectionScales) {
  SectionScales t;
  t.GraphAxis = {{{"a00", "a01"}, {"a10", "a11"}}};
  t.GraphColorBar = {{{"1,5", "2,5"}, {"0.05", "x 7"}}};
  t.ModelColorBar = {"1,25 x", "0,5", "3,75", "0.0123", "2,5 x"};
  t.PseudoAxis = "ps";
  t.PseudoAxisDefault = "ps default";
  std::vector<std::string> seen;
  // The callback logs its input, so the test sees both which texts are passed to it and in what
  // order. The order runs around the 2 x 2 grid, with a11 before a01, and ends with the
  // pseudosection text.
  NormalizeScaleTexts(t, [&seen](const std::string& s) {
    seen.push_back(s);
    return "auto(" + s + ")";
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"a00", "a10", "a11", "a01", "ps"}));
  EXPECT_EQ(t.GraphAxis[0][0], "auto(a00)");
  EXPECT_EQ(t.GraphAxis[1][1], "auto(a11)");
  EXPECT_EQ(t.PseudoAxis, "auto(ps)");
  EXPECT_EQ(t.GraphColorBar[0][0], "1.500");
  EXPECT_EQ(t.GraphColorBar[1][1], "7");
  EXPECT_EQ(t.ModelColorBar[0], "1,25 x");  // block section: unchanged
  EXPECT_EQ(t.ModelColorBar[1], "0,5");
  EXPECT_EQ(t.ModelColorBar[2], "3.750");
  EXPECT_EQ(t.ModelColorBar[3], "0.0123");
  // The defaults kept beside the strings are not among them.
  EXPECT_EQ(t.ModelColorBar[4], "2,5 x");
  EXPECT_EQ(t.PseudoAxisDefault, "ps default");
}

TEST(AxisSettings, WrittenUnderTheDifparamsSectionInItsOrder) {
  const std::string file = std::string(QV_BINARY_DIR) + "/axis_settings_test.in";
  // The temporary stream closes at the end of this statement, so the text is on disk before
  // SettingsFile opens the file.
  std::ofstream(file, std::ios::trunc) << "[common]\nIterNumb=3\n";
  SectionScales t;
  t.GraphAxis = {{{"a00", "a01"}, {"a10", "a11"}}};
  t.GraphColorBar = {{{"c00", "c01"}, {"c10", "c11"}}};
  t.ModelColorBar = {"m0", "m1", "m10", "m11"};
  t.PseudoAxis = "ps";
  platform::SettingsFile s(file);
  // The callback marks what it touches with "!". Only pseudoaxis carries the mark in the expected
  // lines, so the graph axes must be written as they stand.
  WriteAxisSettings(s, "Quarvelin_allaxises", t, [](const std::string& a) { return a + "!"; });
  ASSERT_TRUE(s.Save());
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  const std::vector<std::string> expected = {"[common]",
                                             "IterNumb=3",
                                             "",
                                             "[Quarvelin_allaxises_difparams]",
                                             "graphaxis00=a00",
                                             "graphaxis01=a01",
                                             "graphaxis10=a10",
                                             "graphaxis11=a11",
                                             "graphcb00=c00",
                                             "graphcb01=c01",
                                             "graphcb10=c10",
                                             "graphcb11=c11",
                                             "modelcb0=m0",
                                             "modelcb1=m1",
                                             "modelcb10=m10",
                                             "modelcb11=m11",
                                             "pseudoaxis=ps!"};
  EXPECT_EQ(lines, expected);
}

}  // namespace
}  // namespace qv
