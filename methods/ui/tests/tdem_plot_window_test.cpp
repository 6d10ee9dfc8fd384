/*
 * Checks the TDEM plot window, which draws one observed and one calculated curve per time channel
 * along the profile. The tests build a small synthetic data set, pass it to DrawTDEMData and then
 * call the mouse handlers directly, reading back which curves are active. Drawing has to come
 * first, since the handlers work on the series it creates. The recurring rule is that the two
 * curves of a channel are shown and hidden together, and that the set of visible channels survives
 * clicks and redraws.
 */
#include "platform/tests/test_paths.h"
#include <gtest/gtest.h>

#include <QApplication>
#include <cmath>
#include <filesystem>

#include "methods/tem_model.h"
#include "methods/ui/tdem_plot_window.h"
#include "platform/chart/chart_export.h"
#include "platform/chart/line_series.h"
#include "platform/settings_file.h"
#include "sections/ui/setup_mg.h"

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
      // The decay loses a factor of 10^1.5, about 32, per channel: 10000, 316 and 10, each changed
      // by up to 30 % from station to station.
      obs[k] = 1e4 * std::pow(10.0, -1.5 * k) * (1 + 0.3 * std::sin(j + k));
      calc[k] = j == 4 ? NoValue : 0.9 * obs[k];
    }
    // The outer list has one row, and the window draws its curves from slot 1 of these arrays.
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
  // Without the calculated curves there is nothing to compare, so the caption carries no misfit.
  form.DrawTDEMData(data, false);
  EXPECT_EQ(form.windowTitle(), "TDEM plot");
  form.DrawTDEMData(data, true);
  ASSERT_EQ(form.ObsCurves.Series.size(), 3u);
  ASSERT_EQ(form.CalcCurves.Series.size(), 3u);
  EXPECT_EQ(form.ObsCurves.Series[1]->Count(), 5);
  // The last station has no calculated value and is left out, not drawn as zero.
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
  // Clears the process-wide file name so that later tests do not use this folder.
  platform::SetProgramSettingsFileName({});
}

// The active channels, as a string of 0 and 1; calculated curves must follow.
std::string Visible(const Ttdfrm& form) {
  std::string v;
  for (size_t k = 0; k < form.ObsCurves.Series.size(); ++k) {
    const bool obs = form.ObsCurves.Series[k]->Active;
    // EXPECT reports a mismatch and goes on; ASSERT could not be used here, as it needs a function
    // that returns void.
    EXPECT_EQ(form.CalcCurves.Series[k]->Active, obs) << "channel " << k;
    v += obs ? '1' : '0';
  }
  return v;
}

TEST(TdemPlotWindow, AClickIsolatesAChannelUntilTheButtonIsReleased) {
  Ttdfrm form;
  const tem::TEMData data = Profile();
  form.DrawTDEMData(data, true);
  // One channel is hidden before the click, so that the release can show that the former selection
  // comes back, not simply the full set.
  form.ObsCurves.Series[0]->Active = form.CalcCurves.Series[0]->Active = false;
  form.Chart1ClickSeries(*form.CalcCurves.Series[2], Qt::LeftButton, Qt::NoModifier);
  EXPECT_EQ(Visible(form), "001");
  // The scroll position is the index of the first visible channel.
  EXPECT_EQ(form.LegendScroll(), 2);
  form.Chart1MouseUp();
  EXPECT_EQ(Visible(form), "011");
  // Hidden channels stay hidden over a redraw of as many channels.
  form.DrawTDEMData(data, true);
  EXPECT_EQ(Visible(form), "011");
  EXPECT_FALSE(form.ChannelActive(0));
}

// Kept outside the test because the lambda below is stored as a plain function pointer and so
// cannot capture a local variable.
multigraph* setupOf = nullptr;

TEST(TdemPlotWindow, ShiftRightClickOpensTheSetupOfTheClickedCurvesPlotter) {
  Ttdfrm form;
  const tem::TEMData data = Profile();
  form.DrawTDEMData(data, true);
  // The hook is static and shared by all plotters, so the earlier one is kept here and put back
  // before the test ends.
  auto* previous = multigraph::RunSetupForm;
  multigraph::RunSetupForm = [](TsetMG& setup) { setupOf = setup.Graph(); };
  form.Chart1ClickSeries(*form.CalcCurves.Series[1], Qt::RightButton, Qt::ShiftModifier);
  EXPECT_EQ(setupOf, &form.CalcCurves);
  form.Chart1ClickSeries(*form.ObsCurves.Series[1], Qt::RightButton, Qt::ShiftModifier);
  EXPECT_EQ(setupOf, &form.ObsCurves);
  multigraph::RunSetupForm = previous;
  EXPECT_EQ(Visible(form), "111");  // no channel isolated
}

TEST(TdemPlotWindow, TheWheelMovesTheBlockOfVisibleChannels) {
  Ttdfrm form;
  tem::TEMData data = Profile();
  data.TEMProfile.ChannelList = {1e-4, 1e-3, 1e-2, 1e-1};
  form.DrawTDEMData(data, true);
  // Channels 0 and 1 stay visible, a block of two that the wheel moves by one channel at a time
  // without changing its size.
  form.ObsCurves.Series[2]->Active = form.CalcCurves.Series[2]->Active = false;
  form.ObsCurves.Series[3]->Active = form.CalcCurves.Series[3]->Active = false;
  form.Chart1MouseWheelDown();
  EXPECT_EQ(Visible(form), "0110");
  EXPECT_EQ(form.LegendScroll(), 1);
  form.Chart1MouseWheelDown();
  EXPECT_EQ(Visible(form), "0011");
  form.Chart1MouseWheelDown();  // the last channel is in view: nothing moves
  EXPECT_EQ(Visible(form), "0011");
  EXPECT_EQ(form.LegendScroll(), 2);
  // Two steps lead back to the start; the third finds the first channel in view and changes
  // nothing.
  for (int i = 0; i < 3; ++i) form.Chart1MouseWheelUp();
  EXPECT_EQ(Visible(form), "1100");
  EXPECT_EQ(form.LegendScroll(), 0);
}

TEST(TdemPlotWindow, ADoubleClickRecomputesAndRedraws) {
  Ttdfrm form;
  tem::TEMData data = Profile();
  // An empty list must be treated like NoValue: the station adds no point to the calculated
  // curves.
  data.TEMProfile.TEMStations[4].CalculatedValues[1] = {};
  form.DrawTDEMData(data, true);
  EXPECT_EQ(form.CalcCurves.Series[0]->Count(), 4);
  // The data is changed after it was drawn, and the new point appears without another call to
  // DrawTDEMData. The window thus refers to the caller's object, which must stay alive as long as
  // the window may redraw.
  form.OnRecompute = [&data] {
    data.TEMProfile.TEMStations[4].CalculatedValues[1] =
        data.TEMProfile.TEMStations[4].ObservedValues[1];
  };
  form.Chart1DblClick();
  EXPECT_EQ(form.CalcCurves.Series[0]->Count(), 5);
}

TEST(TdemPlotWindow, TheMouseWritesTheAxisValuesToTheStatusBar) {
  Ttdfrm form;
  const tem::TEMData data = Profile();
  form.DrawTDEMData(data, true);
  // Fixed axis ranges make the pixel positions below depend on known limits instead of on the
  // drawn data.
  form.Chart1->BottomAxis().SetMinMax(0, 200);
  form.Chart1->BottomAxis().SetAutomatic(false);
  form.Chart1->LeftAxis().SetMinMax(1, 1e4);
  form.Chart1->LeftAxis().SetAutomatic(false);
  form.resize(700, 450);
  // The window is not shown in this test, so the layout is computed by hand before values are
  // converted to pixels.
  form.Chart1->UpdateLayout();
  std::string text;
  form.OnStatusText = [&text](const std::string& t) { text = t; };
  const platform::ChartAxis& bottom = form.Chart1->BottomAxis();
  const platform::ChartAxis& left = form.Chart1->LeftAxis();
  // The position is derived from the axis values 50 and 100, so the handler has to invert the same
  // mapping, with the left axis logarithmic.
  form.Chart1MouseMove(QPointF(bottom.ValueToPixel(50), left.ValueToPixel(100)));
  EXPECT_EQ(text, "50 100");
}

}  // namespace
}  // namespace qv
