#include "mainwindow/common_settings.h"

#include <filesystem>
#include <fstream>
#include <functional>

#include "mainwindow/main_state.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

std::string SettingsFile(const std::string& body) {
  const std::string name = std::string(QV_BINARY_DIR) + "/common_settings_test.in";
  std::ofstream(name, std::ios::trunc) << body;
  return name;
}

TEST(CommonSettings, MissingFileGivesTheDefaults) {
  MainState st;
  CommonSettingsExtras extras;
  ReadServerAddress("/nonexistent/Quarvelin.in", st);
  ReadCommonSettings("/nonexistent/Quarvelin.in", st, extras);
  EXPECT_EQ(st.services.ServerAddress, "");
  EXPECT_EQ(st.inversion.IterNumb, 10);
  EXPECT_TRUE(st.inversion.UseIterNumb);
  EXPECT_EQ(st.inversion.InversionStyle, 1);
  EXPECT_EQ(st.inversion.es, 0.01);
  EXPECT_EQ(st.inversion.esOther, 0.01);
  EXPECT_EQ(st.startModel.maxres0, 10000.0);
  EXPECT_TRUE(st.inversion.robustweights);
  EXPECT_TRUE(st.inversion.Groupcells1);
  EXPECT_EQ(extras.FilterIndex, 1);
  EXPECT_EQ(extras.facdec, 1.1);
  EXPECT_EQ(extras.l2smooth1, 2);
}

TEST(CommonSettings, ValuesAndTheirClamps) {
  struct Case {
    const char* line;
    std::function<bool(const MainState&, const CommonSettingsExtras&)> holds;
  };
  using E = CommonSettingsExtras;
  const Case cases[] = {
      {"InversionStyle=7",
       [](const MainState& s, const E&) { return s.inversion.InversionStyle == 1; }},
      {"InversionStyle=-1",
       [](const MainState& s, const E&) { return s.inversion.InversionStyle == 1; }},
      {"InversionStyle=3",
       [](const MainState& s, const E&) { return s.inversion.InversionStyle == 3; }},
      {"DampingFac=0", [](const MainState& s, const E&) { return s.inversion.DampingFac == 0.1; }},
      {"DampingFac=0.25",
       [](const MainState& s, const E&) { return s.inversion.DampingFac == 0.25; }},
      {"es=-5", [](const MainState& s,
                   const E&) { return s.inversion.es == 0.01 && s.inversion.esOther == 0.01; }},
      {"es=0.2", [](const MainState& s,
                    const E&) { return s.inversion.es == 0.2 && s.inversion.esOther == 0.2; }},
      {"FlatnessRatio=0",
       [](const MainState& s, const E&) { return s.inversion.FlatnessRatio == 0.5; }},
      {"IterNumb=25", [](const MainState& s, const E&) { return s.inversion.IterNumb == 25; }},
      {"IterNumb=many", [](const MainState& s, const E&) { return s.inversion.IterNumb == 10; }},
      {"useRms=1", [](const MainState& s, const E&) { return s.inversion.useRms; }},
      {"correct=0", [](const MainState& s, const E&) { return !s.prep.CorrectPolarity; }},
      {"DataType=1", [](const MainState& s, const E&) { return s.display.DataType == 1; }},
      {"DataType=9", [](const MainState& s, const E&) { return s.display.DataType == 0; }},
      {"graphicstype=2", [](const MainState& s, const E&) { return s.view.GraphicsType == 2; }},
      {"l2smooth1=7", [](const MainState&, const E& e) { return e.l2smooth1 == 2; }},
      {"FilterIndex=-3", [](const MainState&, const E& e) { return e.FilterIndex == 1; }},
      {"LastPath=/data/line 1.qvd",
       [](const MainState&, const E& e) { return e.LastPath == "/data/line 1.qvd"; }},
      {"apikey=abc", [](const MainState& s, const E&) { return s.services.MapApiKey == "abc"; }},
      {"minres0=0.5", [](const MainState& s, const E&) { return s.startModel.minres0 == 0.5; }},
  };
  for (const Case& c : cases) {
    MainState st;
    st.prep.CorrectPolarity = true;
    CommonSettingsExtras extras;
    ReadCommonSettings(SettingsFile(std::string("[other]\nIterNumb=3\n[common]\n") + c.line + "\n"),
                       st, extras);
    EXPECT_TRUE(c.holds(st, extras)) << c.line;
  }
}

}  // namespace
}  // namespace qv
