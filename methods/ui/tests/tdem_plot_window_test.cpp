#include <gtest/gtest.h>

#include <QApplication>
#include <cmath>
#include <filesystem>

#include "methods/tem_model.h"
#include "methods/ui/tdem_plot_window.h"
#include "platform/chart/chart_export.h"
#include "platform/chart/line_series.h"
#include "platform/settings_file.h"

namespace qv {
namespace {

// Five stations along 0..200 m, three channels; observed decays and calculated ones 10 %
// lower, except at the last station, which has no response yet.
tem::TEMData Profile() {
  tem::TEMData data;
  data.TEMProfile.ChannelList = {1e-4, 1e-3, 1e-2};
  data.TEMProfile.TEMStations = tem::arStationData(5);
  for (int j = 0; j < 5; ++j) {
    tem::StationData& st = data.TEMProfile.TEMStations[j];
    st.Position = 25.0 + 40.0 * j;
    arofdoubleM obs(3), calc(3);
    for (int k = 0; k < 3; ++k) {
      obs[k] = 1e4 * std::pow(10.0, -1.5 * k) * (1 + 0.3 * std::sin(j + k));
      calc[k] = j == 4 ? NoValue : 0.9 * obs[k];
    }
    st.ObservedValues[1] = {obs};
    st.CalculatedValues[1] = {calc};
  }
  return data;
}

TEST(TdemPlotWindow, DrawsObservedBlackAndCalculatedRedPerChannel) {
  const std::filesystem::path dir = std::filesystem::path(QV_BINARY_DIR) / "tdem_plot_window";
  std::filesystem::create_directories(dir);
  platform::SetProgramSettingsFileName((dir / "Quarvelin.in").string());
  Ttdfrm form;
  ASSERT_NE(form.Pool(), nullptr);
  const tem::TEMData data = Profile();
  form.DrawTDEMData(data, false);
  EXPECT_EQ(form.windowTitle(), "TDEM plot");
  form.DrawTDEMData(data, true);
  ASSERT_EQ(form.ObsCurves.Series.size(), 3u);
  ASSERT_EQ(form.CalcCurves.Series.size(), 3u);
  EXPECT_EQ(form.ObsCurves.Series[1]->Count(), 5);
  EXPECT_EQ(form.CalcCurves.Series[1]->Count(), 4);
  EXPECT_EQ(form.ObsCurves.Series[2]->Title, "ch3");
  EXPECT_TRUE(form.ObsCurves.Series[0]->ShowInLegend);
  EXPECT_FALSE(form.CalcCurves.Series[0]->ShowInLegend);
  EXPECT_EQ(form.CalcCurves.Series[0]->Partner, form.ObsCurves.Series[0]);
  // |obs − 0.9 obs| / obs = 10 % for every pair.
  EXPECT_EQ(form.windowTitle(), "TDEM plot 10.0 %");
  EXPECT_TRUE(form.Chart1->LeftAxis().Logarithmic);
  form.Chart1->BottomAxis().SetMinMax(0, 200);
  form.Chart1->BottomAxis().SetAutomatic(false);
  form.show();
  ASSERT_TRUE(platform::SaveChartImage(
      *form.Chart1,
      QString::fromStdString((std::filesystem::path(QV_BINARY_DIR) / "tdem_plot.png").string()),
      QSize(700, 420)));
  platform::SetProgramSettingsFileName({});
}

}  // namespace
}  // namespace qv
