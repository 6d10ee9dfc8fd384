/*
 * Checks the K-resistance window from survey data to drawn chart: observed and calculated
 * resistances go to two series on logarithmic axes, a zero reading is dropped, and the chart is
 * saved as an image.
 */
#include "platform/tests/test_paths.h"
#include <gtest/gtest.h>

#include "platform/chart/chart.h"
#include "platform/chart/chart_export.h"
#include "platform/chart/chart_text.h"
#include "platform/chart/line_series.h"
#include "presentation/ui/resistance_plot_window.h"
#include "presentation/ui/tests/panes_fixture.h"
#include "sections/ui/markup_text_drawer.h"

namespace qv {
namespace {

TEST(ResistancePlotWindow, ShowsObservedAndCalculatedOnLogarithmicAxes) {
  MainState st;
  testing::FillSurvey(st);
  for (source& s : st.data.Sources)
    for (int r = 0; r < ReceiverCount(s); ++r) {
      // The factors run 40, 120, 240 and so on by receiver; dividing appObs by them keeps resObs
      // consistent with the geometry set here.
      s.receivers[r].geomFactor = 20.0 * (r + 1) * (r + 2);
      s.resObs[r] = s.appObs[r] / s.receivers[r].geomFactor;
    }
  st.data.Sources[0].resObs[0] = 0.0;  // no logarithm: left out
  MarkupTextDrawer markup;             // the program's tagged captions, as at start
  const platform::ChartTextDrawer* previousDrawer = platform::SetChartTextDrawer(&markup);
  Tkrplot window;
  window.Draw(st.data.Sources);
  EXPECT_EQ(window.windowTitle(), "K-Resistance plot");
  // One of the 15 observed readings was zeroed above, so 14 remain; the calculated series keeps
  // its 15.
  EXPECT_EQ(window.Series1->Count(), 14);
  EXPECT_EQ(window.Series2->Count(), 15);
  EXPECT_TRUE(window.Chart1->LeftAxis().Logarithmic);
  EXPECT_TRUE(window.Chart1->BottomAxis().Logarithmic);
  window.resize(600, 450);
  window.show();
  platform::RenderChartImage(*window.Chart1).save(QString(QV_BINARY_DIR) + "/krplot.png", "PNG");
  platform::SetChartTextDrawer(previousDrawer);  // the local drawer goes with this test
}

}  // namespace
}  // namespace qv
