#include "platform/tests/test_paths.h"
#include <QImage>
#include <QString>
#include <algorithm>
#include <cmath>

#include "engine/sensitivity_section.h"
#include "engine/tests/inversion_run_support.h"
#include "engine/ui/progress_plot_window.h"
#include "platform/chart/chart_export.h"
#include "platform/chart/chart_text.h"
#include "sections/ui/markup_text_drawer.h"
#include "sections/ui/model_section.h"

#include <gtest/gtest.h>

// The inversion progress plot on the offscreen platform: its series and axes, the
// operations the inversion calls, and the plot and the sensitivity section of an
// inversion of a block, saved in the build folder for a look.
namespace qv {
namespace {

using inversion_run_testing::InversionRun;

const char* const kTitles[] = {
    "<font name=symbol>e<font name=arial size=-3>d1",
    "<font name=symbol>e<font name=arial size=-3>m1",
    "<font name=symbol>e<font name=arial size=-3>d2",
    "<font name=symbol>e<font name=arial size=-3>m2",
    "<font name=arial>CG<font name=arial size=-3>",
    "<font name=arial>LT<font name=arial size=-3>",
    "<font name=symbol>e<font name=arial size=-3>TEM",
    "<font name=symbol>e<font name=arial size=-3>MT",
};

// The program's markup for the legend while a test draws.
struct MarkupTexts {
  MarkupTextDrawer markup;
  const platform::ChartTextDrawer* previous = platform::SetChartTextDrawer(&markup);
  ~MarkupTexts() { platform::SetChartTextDrawer(previous); }
};

QString BuildFile(const char* name) {
  return QString(QV_BINARY_DIR) + "/" + name;
}

// Coloured pixels of the picture (not white, black or the grey of grid lines).
int InkedPixels(const QImage& picture, const QRect& area) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor c = picture.pixelColor(x, y);
      const int lo = std::min({c.red(), c.green(), c.blue()});
      const int hi = std::max({c.red(), c.green(), c.blue()});
      if (hi - lo > 60) ++count;
    }
  return count;
}

TEST(ProgressPlotWindow, EightSeriesWithTheirTitlesOnALogarithmicValueAxis) {
  Tprfrm window;
  EXPECT_EQ(prfrm, &window);
  EXPECT_EQ(window.windowTitle(), "Inversion progress plot");
  ASSERT_EQ(window.Chart2->SeriesCount(), 8);
  const platform::LineSeries* named[] = {window.LineSeries1, window.LineSeries2, window.LineSeries3,
                                         window.LineSeries4, window.LineSeries5, window.Series1,
                                         window.Series2,     window.Series3};
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(window.Chart2->Series(k), named[k]);
    EXPECT_EQ(window.SeriesAt(k), named[k]);
    EXPECT_EQ(named[k]->Title, QString(kTitles[k])) << k;
  }
  EXPECT_EQ(window.SeriesAt(8), nullptr);
  EXPECT_TRUE(window.Chart2->LeftAxis().Logarithmic);
  EXPECT_FALSE(window.Chart2->BottomAxis().Logarithmic);
}

TEST(ProgressPlotWindow, StartClearsTheSeriesAndTheLegendShowsOnlyTermsWithPoints) {
  MarkupTexts texts;
  Tprfrm window;
  window.AddProgressPoint(7, 1, 3.0);  // left from an earlier run
  window.AddProgressPoint(9, 1, 3.0);  // no such term: ignored
  window.StartProgressPlot(6);
  EXPECT_TRUE(window.isVisible());
  for (int k = 0; k < 8; ++k) EXPECT_EQ(window.SeriesAt(k)->Count(), 0);
  EXPECT_FALSE(window.Chart2->BottomAxis().Automatic());
  EXPECT_EQ(window.Chart2->BottomAxis().Minimum(), 1.0);
  EXPECT_EQ(window.Chart2->BottomAxis().Maximum(), 6.0);

  window.AddProgressPoint(0, 1, 0.4);
  window.AddProgressPoint(1, 1, 0.02);
  window.RefreshProgressPlot(true);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(window.SeriesAt(k)->ShowInLegend, k <= 1) << k;
  // One iteration has no line yet: its points still show (in the corners of the plot,
  // at the ends of both ranges).
  const QImage first = platform::RenderChartImage(*window.Chart2);
  EXPECT_GT(InkedPixels(first, window.Chart2->PlotRect()), 0);
  // Later refreshes repaint and leave the legend as the first iteration set it.
  window.AddProgressPoint(6, 2, 0.1);
  window.RefreshProgressPlot(false);
  EXPECT_FALSE(window.SeriesAt(6)->ShowInLegend);

  // A limit of one iteration gives the axis 1 .. 1; its point lies inside the plot.
  window.StartProgressPlot(1);
  EXPECT_EQ(window.Chart2->BottomAxis().Minimum(), 1.0);
  EXPECT_EQ(window.Chart2->BottomAxis().Maximum(), 1.0);
  window.AddProgressPoint(0, 1, 0.4);
  window.RefreshProgressPlot(true);
  const QImage single = platform::RenderChartImage(*window.Chart2);
  ASSERT_TRUE(single.save(BuildFile("inversion_progress_one_iteration.png")));
  EXPECT_GT(InkedPixels(single, window.Chart2->PlotRect().adjusted(4, 4, -4, -4)), 0);
}

// The calculation's host in the parts this test needs: the progress calls go to the
// window, the section's nodes come from the model-section chart.
struct WindowHost : inversion_run_testing::RunHost {
  Tprfrm* plot = nullptr;
  TTModelSection2d* section = nullptr;
  void StartProgressPlot(int iterations) override { plot->StartProgressPlot(iterations); }
  void AddProgressPoint(int k, double iteration, double value) override {
    plot->AddProgressPoint(k, iteration, value);
  }
  void RefreshProgressPlot(bool withLegend) override { plot->RefreshProgressPlot(withLegend); }
  double NodeZ(int column, int row) override { return section->NodeZ(column, row); }
  bool SectionLastNodes(int& xNode, int& zNode) override {
    xNode = section->XNodes.Length() - 1;
    zNode = section->ZNodes.Length() - 1;
    return true;
  }
};

// A 10 ohm m block in 100 ohm m under the middle of a 24-electrode dipole-dipole line,
// inverted with "Display process".
struct BlockInversion : ::testing::Test {
  MarkupTexts texts;
  InversionRun run{24, false, 6};
  Tprfrm window;
  TTModelSection2d section;
  WindowHost host;

  BlockInversion() {
    ararofdoubleM truth = run.Uniform(100.0);
    inversion_run_testing::AddBlock(truth, 10.0);
    run.ObserveResistivity(truth, run.Uniform(100.0), 0.01);
    run.calc.iterCount = 5;
    run.Settings([](CalcSettings& s) { s.Displayprocess1 = true; });
    host.calc = &run.calc;
    host.plot = &window;
    host.section = &section;
    run.calc.SetHost(&host);

    section.resize(900, 380);
    section.ReferenceElevation = 0.0;
    const arofdoubleM& x = run.calc.gridX;
    section.SetMesh(x, run.calc.gridDepth, {{x[0], 0.0}, {x[x.High()], 0.0}}, 100.0);
  }
};

TEST_F(BlockInversion, ProgressPlotHasOnePointPerIterationAndTheSectionItsCut) {
  run.calc.Invert();
  const int iterations = run.calc.IterationNumber;
  ASSERT_GE(iterations, 2);
  EXPECT_EQ(window.Chart2->BottomAxis().Minimum(), 1.0);
  EXPECT_EQ(window.Chart2->BottomAxis().Maximum(), 5.0);
  const platform::LineSeries& rms = *window.LineSeries1;
  ASSERT_EQ(rms.Count(), iterations);
  for (int i = 0; i < iterations; ++i) {
    EXPECT_EQ(rms.X(i), i + 1.0);
    EXPECT_GT(rms.Y(i), 0.0);
  }
  EXPECT_LT(rms.Y(iterations - 1), rms.Y(0));  // the fit improves
  EXPECT_EQ(window.LineSeries2->Count(), iterations);
  for (int k = 2; k < 8; ++k) {
    EXPECT_EQ(window.SeriesAt(k)->Count(), 0) << k;
    EXPECT_FALSE(window.SeriesAt(k)->ShowInLegend) << k;
  }

  window.Chart2->resize(640, 400);
  const QImage plot = platform::RenderChartImage(*window.Chart2);
  ASSERT_TRUE(plot.save(BuildFile("inversion_progress_plot.png")));
  EXPECT_GT(InkedPixels(plot, window.Chart2->PlotRect().adjusted(2, 2, -2, -2)), 200);

  // The sensitivity of the inverted model and the cut at 10 %.
  ararofdoubleM grid;
  ASSERT_TRUE(CalcSensitivitySection(run.calc, grid));
  run.calc.sensCutPercent = 10.0;
  CutBySensitivity(run.calc, 0);
  const sensrecord& record = run.calc.sensRecord;
  const arofcomplexM& ring = record.cutPolygon;
  const int nodes = section.XNodes.Length();
  ASSERT_EQ(ring.Length(), 2 * nodes);
  const double bottom = section.ZNodes[section.ZNodes.High()];
  for (int j = 0; j < nodes; ++j) {
    EXPECT_GT(ring[j].im, section.ZNodes[1] - 1e-9) << j;
    EXPECT_LE(ring[j].im, bottom + 1e-9) << j;
    EXPECT_EQ(ring[2 * nodes - 1 - j].im, bottom + 10.0);
  }
  // At 10 % the boundary runs in the lower half; the conductive block draws the current
  // in, so under it (x 11.5) the data see less deep than beside it (x 5.5).
  for (int j = 0; j < nodes; ++j) EXPECT_GT(ring[j].im, bottom / 2) << j;
  EXPECT_LT(ring[23].im, ring[11].im - 0.3);

  const ararofdoubleM& cells = record.cellGrids[kSensitivityMode];
  for (int c = 0; c <= section.LastColumn; ++c)
    for (int r = 0; r <= section.LastRow; ++r) section.ValueLayers[0][c][r] = cells[c][r];
  section.ScaleMode = 1;
  section.ScaleMin = record.nodeMinimum[kSensitivityMode];
  section.ScaleMax = record.nodeMaximum[kSensitivityMode];
  section.ColorBarTitle = "<font name=arial>S";
  section.ShowCursorMarker = false;
  section.SmoothMode = true;
  section.RebuildColorLookup();
  auto* cut = new platform::LineSeries(&section);
  cut->XOrder = platform::ValueOrder::None;
  cut->Pointer.visible = false;
  cut->LinePen.width = 2;
  cut->Color = platform::kBlack;
  // The boundary only: the ring's way back runs below the section.
  for (int j = 0; j < nodes; ++j) cut->AddXY(ring[j].re, ring[j].im);
  const QImage picture = platform::RenderChartImage(section);
  ASSERT_TRUE(picture.save(BuildFile("sensitivity_section_cut.png")));
  EXPECT_GT(InkedPixels(picture, section.PlotRect().adjusted(2, 2, -2, -2)), 1000);
}

}  // namespace
}  // namespace qv
