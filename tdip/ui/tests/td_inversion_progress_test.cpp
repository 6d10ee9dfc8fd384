/*
 * Runs a four-iteration inversion of two coupled parameters and checks the progress plot it leaves
 * behind. The inversion reports to a host object, which passes the calls on to a plot window. The
 * test then reads the window's series, axis and legend, and finally draws the chart to an image
 * and counts its coloured pixels.
 */
#include "platform/tests/test_paths.h"
#include <QImage>
#include <QString>
#include <algorithm>

#include "engine/ui/progress_plot_window.h"
#include "platform/chart/chart_export.h"
#include "platform/chart/chart_text.h"
#include "sections/ui/markup_text_drawer.h"
#include "tdip/tests/td_inversion_fixture.h"

#include <gtest/gtest.h>

// The inversion progress plot while a full-waveform inversion of a chargeable block runs
// with "Display process", saved in the build folder for a look.
namespace qv {
namespace {

struct PlotHost : HeadlessCalcHost {
  Tprfrm* plot = nullptr;
  // Dereferences plot without a check, so plot must be set before the host goes to an inversion
  // that shows its progress.
  void StartProgressPlot(int iterations) override { plot->StartProgressPlot(iterations); }
  void AddProgressPoint(int k, double iteration, double value) override {
    plot->AddProgressPoint(k, iteration, value);
  }
  void RefreshProgressPlot(bool withLegend) override { plot->RefreshProgressPlot(withLegend); }
};

int InkedPixels(const QImage& picture, const QRect& area) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor c = picture.pixelColor(x, y);
      const int lo = std::min({c.red(), c.green(), c.blue()});
      const int hi = std::max({c.red(), c.green(), c.blue()});
      // Only coloured pixels count: pure red has a spread of 255, while black, white and grey have
      // 0, so text and grid lines in grey tones add nothing.
      if (hi - lo > 60) ++count;
    }
  return count;
}

TEST(TDInversionProgress, DataSmoothnessAndCouplingTermsPerIteration) {
  MarkupTextDrawer markup;
  const platform::ChartTextDrawer* previousDrawer = platform::SetChartTextDrawer(&markup);
  tdtest::InversionRun run;
  run.ObserveBlockAndRestart();
  ResForwardInversTD& td = run.td;
  // Chargeability and time constant, coupled by their cross-gradients.
  td.InvertParam = {false, true, true, false};
  TDEngineSettings e = td.EngineSettings();
  e.DisplayProcess = true;
  e.CrossGradientIP = true;
  e.PushingFactor = 0.1;
  td.ApplyEngineSettings(e);
  td.MaxIterations = 4;
  Tprfrm window;
  PlotHost host;
  host.plot = &window;
  td.SetHost(&host);
  td.Invert();
  // The host is destroyed before run, so the inversion must not keep its pointer.
  td.SetHost(nullptr);

  EXPECT_EQ(window.Chart2->BottomAxis().Minimum(), 1.0);
  EXPECT_EQ(window.Chart2->BottomAxis().Maximum(), 4.0);
  const platform::LineSeries& data = *window.SeriesAt(0);
  // Stops the test here on a wrong count, because the lines below read points 0 to 3.
  ASSERT_EQ(data.Count(), 4);  // one point per iteration (the accepted step's)
  for (int i = 0; i < 4; ++i) EXPECT_EQ(data.X(i), i + 1.0);
  EXPECT_LT(data.Y(3), data.Y(0));
  EXPECT_EQ(window.SeriesAt(1)->Count(), 4);
  EXPECT_EQ(window.SeriesAt(4)->Count(), 4);
  EXPECT_TRUE(window.SeriesAt(4)->ShowInLegend);
  EXPECT_FALSE(window.SeriesAt(2)->ShowInLegend);
  EXPECT_NEAR(run.BlockChargeability(), 0.2, 0.05);

  window.Chart2->resize(640, 400);
  const QImage plot = platform::RenderChartImage(*window.Chart2);
  ASSERT_TRUE(plot.save(QString(QV_BINARY_DIR) + "/P81G_td_inversion_progress.png"));
  // Shrinking the rectangle by two pixels per side keeps what is drawn on its border out of the
  // count.
  EXPECT_GT(InkedPixels(plot, window.Chart2->PlotRect().adjusted(2, 2, -2, -2)), 200);
  platform::SetChartTextDrawer(previousDrawer);
}

}  // namespace
}  // namespace qv
