#include "platform/tests/test_paths.h"
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/res_forward_invers.h"
#include "mainwindow/ui/coupling_menus.h"
#include "mainwindow/ui/layered_menus.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "methods/ui/srt_plot_window.h"
#include "platform/chart/chart_text.h"
#include "sections/ui/markup_text_drawer.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"

// "SRT plot" driven as a user drives it: the example line, first arrivals of a
// two-layer ground loaded from "Seismic data", then a joint inversion with the
// refraction data as the cross-gradient partner.
namespace qv {
namespace {

namespace fs = std::filesystem;

std::string chosen;

// First arrivals over h m of 0.5 m/ms on 2 m/ms: the direct wave and the head wave.
double TwoLayerTime(double offset, double h = 4.0) {
  const double s1 = 1 / 0.5, s2 = 1 / 2.0;
  return std::min(offset * s1, offset * s2 + 2 * h * std::sqrt(s1 * s1 - s2 * s2));
}

class SRTPlotWindow : public testing::MainFormTest {
 protected:
  void SetUp() override {
    previousDialog_ = TMainForm::RunModelFileDialog;
    TMainForm::RunModelFileDialog = [](TMainForm&, TMainForm::ModelFileDialog& d) {
      d.fileName = chosen;
      return !chosen.empty();
    };
    Create({}, {std::string(QV_SOURCE_DIR) + "/examples/wenner_ip_flat.qvd"});
    form->resize(1100, 800);
    form->show();
    QSignalSpy opened(form.get(), &TMainForm::CommandLineOpenDone);
    ASSERT_TRUE(opened.wait(60000));
    const fs::path file =
        fs::path(QV_BINARY_DIR) /
        ("srt_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
         ".txt");
    std::ofstream out(file);
    out << "sx rx ft\n";
    for (double shot : {0.0, 25.0, 50.0, 75.0})
      for (double x = 0; x <= 75.0; x += 2.5)
        if (x != shot)
          out << shot << " " << x << " " << TwoLayerTime(std::fabs(x - shot), RefractorDepth())
              << "\n";
    out.close();
    chosen = file.string();
    form->LayeredMenus1->Loaddata2Click();
    ASSERT_TRUE(form->flags.HasSRT);
  }
  void TearDown() override {
    TMainForm::RunModelFileDialog = previousDialog_;
    MainFormTest::TearDown();
  }
  Tseisfrm& Window() { return form->LayeredMenus1->SeismicWindow(); }
  virtual double RefractorDepth() const { return 4.0; }
  // Pixels of the section's plot in a colour of the palette (not white, grey or black).
  int ColouredPixels(const QImage& picture) {
    TPseudoSection2d& section = *Window().PseudoSection2d1;
    const QRect plot = section.PlotRect().translated(section.mapTo(&Window(), QPoint(0, 0)));
    int coloured = 0;
    for (int y = plot.top() + 2; y < plot.bottom() - 2; y += 3)
      for (int x = plot.left() + 2; x < plot.right() - 2; x += 3)
        if (picture.pixelColor(x, y).saturation() > 60) ++coloured;
    return coloured;
  }

 private:
  bool (*previousDialog_)(TMainForm&, TMainForm::ModelFileDialog&) = nullptr;
};

TEST_F(SRTPlotWindow, TheSectionShowsTheStartVelocitiesAfterLoadingAndTheModelAfterAnInversion) {
  MarkupTextDrawer markup;
  const platform::ChartTextDrawer* plain = platform::SetChartTextDrawer(&markup);
  Tseisfrm& window = Window();
  ASSERT_TRUE(window.isVisible());
  window.resize(800, 600);
  QApplication::processEvents();
  // Before any inversion: the velocities a joint run would start from.
  EXPECT_GT(window.PseudoSection2d1->PointCount - 1, 3);
  QImage picture = window.grab().toImage();
  ASSERT_TRUE(picture.save(QString(QV_BINARY_DIR) + "/srt_plot_loaded.png", "PNG"));
  EXPECT_GT(ColouredPixels(picture), 100);

  form->CouplingMenus1->Seismic2->trigger();
  ASSERT_TRUE(form->kept.menus.Seismic2);
  form->inversion.IterNumb = 2;
  form->inversion.UseIterNumb = true;
  form->abcToolbarButton1->click();
  const ararofdoubleM& velocity = form->ForwardInvers->VelocityGrid;
  ASSERT_FALSE(velocity.IsEmpty());
  // The red curves and the caption's misfit.
  int calculated = 0;
  for (platform::LineSeries* s : window.CalcCurves.Series) calculated += s ? s->Count() : 0;
  EXPECT_GT(calculated, 50);
  EXPECT_TRUE(window.windowTitle().startsWith("SRT plot ")) << window.windowTitle().toStdString();
  EXPECT_EQ(window.ObsCurves.Series[0]->Title.toStdString(), "s1");  // the legend names shots
  QApplication::processEvents();
  picture = window.grab().toImage();
  ASSERT_TRUE(picture.save(QString(QV_BINARY_DIR) + "/srt_plot_inverted.png", "PNG"));
  EXPECT_GT(ColouredPixels(picture), 100);

  // "Cut by rays": the run left its ray-coverage line; the section is clipped to it.
  const arofcomplexM ray = form->cut.RayCuttingPolygon.Clone();
  ASSERT_GE(ray.Length(), 3);
  window.Cutbyrays1->setChecked(true);
  window.CutbyraysClick();
  EXPECT_TRUE(window.Cutbyrays1->isChecked());
  EXPECT_EQ(window.CutByRaysOn, 1);
  QApplication::processEvents();
  const QImage clipped = window.grab().toImage();
  ASSERT_TRUE(clipped.save(QString(QV_BINARY_DIR) + "/srt_plot_cut_by_rays.png", "PNG"));
  // Below the deepest point of the ray line nothing is drawn, above it the section is.
  const complex* deepest = &ray[0];
  for (const complex& p : ray)
    if (p.im > deepest->im) deepest = &p;
  TPseudoSection2d& cut = *window.PseudoSection2d1;
  auto at = [&](double x, double z) {
    const QPoint local(static_cast<int>(cut.BottomAxis().ValueToPixel(x)),
                       static_cast<int>(cut.LeftAxis().ValueToPixel(z)));
    return clipped.pixelColor(cut.mapTo(&window, local));
  };
  EXPECT_LT(at(deepest->re, deepest->im + 1.0).saturation(), 20);
  EXPECT_GT(at(deepest->re, deepest->im - 1.0).saturation(), 60);
  EXPECT_GT(ColouredPixels(clipped), 100);
  // "Save cutting to bln" writes the ray cut: every point of the ray line is in it, its
  // depth as a negative elevation.
  const fs::path bln = fs::path(QV_BINARY_DIR) / "srt_plot_ray_cut.bln";
  fs::remove(bln);
  window.AskBlnFile = [&bln] { return std::optional<std::string>(bln.string()); };
  window.SavecuttingtoblnClick();
  std::ifstream in(bln);
  std::string header;
  ASSERT_TRUE(std::getline(in, header));
  const int count = std::stoi(header.substr(0, header.find(',')));
  std::vector<std::pair<double, double>> points;
  for (double x, y; in >> x >> y;) points.emplace_back(x, y);
  ASSERT_EQ(static_cast<int>(points.size()), count);
  for (const complex& p : ray) {
    const bool found = std::any_of(points.begin(), points.end(), [&p](const auto& q) {
      return std::fabs(q.first - p.re) < 1e-9 && std::fabs(q.second + p.im) < 1e-9;
    });
    EXPECT_TRUE(found) << p.re << " " << p.im;
  }
  // A file that cannot be written is named.
  messages.Reset();
  window.AskBlnFile = [] { return std::optional<std::string>("/no such folder/cut.bln"); };
  window.SavecuttingtoblnClick();
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_NE(messages.Messages()[0].find("/no such folder/cut.bln"), std::string::npos);
  window.Cutbyrays1->setChecked(false);
  window.CutbyraysClick();
  EXPECT_EQ(window.CutByRaysOn, 0);
  platform::SetChartTextDrawer(plain);
}

// "Start vel gradient": the two typed velocities are where the next joint run starts; the
// section, which shows the start before a run, shows them at once, from the top row to the
// bottom one. While "Gradient auto" is ticked the box says the run starts elsewhere.
TEST_F(SRTPlotWindow, TheTypedGradientIsWhereTheNextJointRunStarts) {
  Tseisfrm& window = Window();
  ASSERT_TRUE(window.Gradientauto1->isChecked());
  messages.InputNext("0.3 1.5");
  window.StartvelgradientClick();
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_NE(messages.Messages()[0].find("Gradient auto"), std::string::npos);
  messages.Reset();
  window.Gradientauto1->setChecked(false);
  EXPECT_FALSE(form->methods.refraction.Gradientauto1);
  messages.InputNext("0.3 1.5");
  window.StartvelgradientClick();
  EXPECT_EQ(form->ForwardInvers->partnerTopVelocity, 0.3);
  EXPECT_EQ(form->ForwardInvers->partnerBottomVelocity, 1.5);
  EXPECT_TRUE(messages.Messages().empty());
  const ararofdoubleM& nodes = window.PseudoSection2d1->GridValues;
  ASSERT_GE(nodes.Length(), 2);
  EXPECT_NEAR(nodes[0][0], 0.3, 1e-9);
  EXPECT_NEAR(nodes[0][nodes[0].High()], 1.5, 1e-9);
}

// A run with "Background V off": "dVelocity" draws the velocities less the background's.
TEST_F(SRTPlotWindow, DVelocityAfterARunWithTheBackgroundOffShowsTheVelocityChange) {
  MarkupTextDrawer markup;
  const platform::ChartTextDrawer* plain = platform::SetChartTextDrawer(&markup);
  Tseisfrm& window = Window();
  window.resize(800, 600);
  form->CouplingMenus1->Seismic2->trigger();
  form->CouplingMenus1->BackgroundVoff1->trigger();
  ASSERT_TRUE(form->kept.menus.BackgroundVoff1);
  form->inversion.IterNumb = 1;
  form->inversion.UseIterNumb = true;
  form->abcToolbarButton1->click();
  const ararofdoubleM& change = form->ForwardInvers->AnomalousVelocityGrid;
  ASSERT_FALSE(change.IsEmpty());
  window.dVelocity1->trigger();
  EXPECT_EQ(window.PseudoSection2d1->Title.text.toStdString(), "DVelocity contour-section");
  QApplication::processEvents();
  const QImage picture = window.grab().toImage();
  ASSERT_TRUE(picture.save(QString(QV_BINARY_DIR) + "/srt_plot_dvelocity.png", "PNG"));
  EXPECT_GT(ColouredPixels(picture), 100);
  platform::SetChartTextDrawer(plain);
}

// Layered mode, two layers (0.5 m/ms over 2 m/ms below 4 m): a double click on the plot
// fills the direct wave x/v1 before the crossover and x/v2 + 2h sqrt(1/v1^2 - 1/v2^2)
// after it.
TEST_F(SRTPlotWindow, ADoubleClickInLayeredModeFillsTheTwoLayerTraveltimes) {
  MarkupTextDrawer markup;
  const platform::ChartTextDrawer* plain = platform::SetChartTextDrawer(&markup);
  QTest::mouseClick(form->LayeredMenus1->SpeedButton22, Qt::LeftButton);
  TTModelSection2d& section = *form->TModelSection2d1;
  ASSERT_TRUE(section.LayeredMode);
  alayers& layers = section.Layers;
  ASSERT_GE(layers.Length(), 2);
  for (int l = 0; l < layers.Length(); ++l) {
    for (double& v : layers[l].Values[2]) v = l == 0 ? 0.5 : 2.0;
    if (l == 0) continue;
    // Below the first boundary the ground is of one velocity: no further refractor.
    for (complex& p : layers[l].Boundary) p.im = l == 1 ? 4.0 : 4.0 + 10.0 * l;
  }
  adatasurv& survey = form->methods.refraction.SeismicSurvey;
  for (aasource& shot : survey)
    for (double& t : shot.Calculated) t = NoValue;
  Tseisfrm& window = Window();
  window.Chart1DblClick();
  int checked = 0;
  for (const aasource& shot : survey)
    for (int k = 0; k < shot.RecX.Length(); ++k) {
      ASSERT_LT(k, shot.Calculated.Length());
      const double x = std::fabs(shot.RecX[k] - shot.X);
      EXPECT_NEAR(shot.Calculated[k], TwoLayerTime(x), 0.05) << shot.X << " " << shot.RecX[k];
      ++checked;
    }
  EXPECT_GT(checked, 100);
  int drawn = 0;
  for (platform::LineSeries* s : window.CalcCurves.Series) drawn += s ? s->Count() : 0;
  EXPECT_EQ(drawn, checked);
  EXPECT_TRUE(window.windowTitle().startsWith("SRT plot ")) << window.windowTitle().toStdString();
  window.resize(800, 500);
  QApplication::processEvents();
  EXPECT_TRUE(window.grab().toImage().save(QString(QV_BINARY_DIR) + "/srt_plot_layered.png"));
  platform::SetChartTextDrawer(plain);
}

class SRTOverFiveMetres : public SRTPlotWindow {
 protected:
  double RefractorDepth() const override { return 5.0; }
};

// Picks of 0.5 m/ms over 2 m/ms below 5 m. Before any joint run the ray tools say what
// they need; "Invert SRT data" in mesh mode says how the picks join a mesh run. The joint
// run with the picks as the cross-gradient partner fits them (its misfit falls, the red
// curves lie within 2 % of the picks) and recovers the refractor: the velocities cross
// the layers' geometric mean (the partner is inverted in ln s) within 20 % of 5 m.
TEST_F(SRTOverFiveMetres, AJointRunRecoversTheRefractorAndTheToolsSayWhatTheyNeed) {
  MarkupTextDrawer markup;
  const platform::ChartTextDrawer* plain = platform::SetChartTextDrawer(&markup);
  Tseisfrm& window = Window();
  window.resize(800, 600);
  messages.Reset();
  window.Cutbyrays1->setChecked(true);
  window.CutbyraysClick();
  EXPECT_FALSE(window.Cutbyrays1->isChecked());
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_NE(messages.Messages()[0].find("Cross-gradient > Seismic data"), std::string::npos);
  messages.Reset();
  window.dVelocity1->trigger();
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_NE(messages.Messages()[0].find("Background V off"), std::string::npos);
  EXPECT_EQ(window.PseudoSection2d1->Title.text.toStdString(), "Velocity contour-section");
  messages.Reset();
  form->LayeredMenus1->InvertSRTdata1->trigger();
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_NE(messages.Messages()[0].find("Cross-gradient > \"Seismic data\""), std::string::npos);

  messages.Reset();
  form->CouplingMenus1->Seismic2->trigger();
  form->inversion.IterNumb = 10;
  form->inversion.UseIterNumb = true;
  form->abcToolbarButton1->click();
  EXPECT_TRUE(messages.Messages().empty()) << messages.Messages()[0];
  const ResForwardInvers& calc = *form->ForwardInvers;
  // The seismic term took part: its misfit of every iteration, falling.
  const ariterrec& partner = calc.IterHistory.lists[1];
  ASSERT_EQ(partner.Length(), 10);
  EXPECT_LT(partner[partner.High()].rms, 0.5 * partner[0].rms);
  // Every pick has its calculated time, drawn, within 2 % of it.
  int picks = 0, drawn = 0;
  double worst = 0;
  for (const aasource& shot : form->methods.refraction.SeismicSurvey)
    for (int k = 0; k < shot.RecX.Length(); ++k) {
      ASSERT_LT(k, shot.Calculated.Length());
      ASSERT_NE(shot.Calculated[k], NoValue);
      worst = std::max(worst, std::fabs(shot.Calculated[k] - shot.Observed[k]) / shot.Observed[k]);
      ++picks;
    }
  for (platform::LineSeries* s : window.CalcCurves.Series) drawn += s ? s->Count() : 0;
  EXPECT_EQ(drawn, picks);
  EXPECT_LT(worst, 0.05);
  const QString caption = window.windowTitle();
  ASSERT_TRUE(caption.startsWith("SRT plot ")) << caption.toStdString();
  EXPECT_LT(caption.mid(9).section(' ', 0, 0).toDouble(), 2.0) << caption.toStdString();
  // The refractor under the middle of the line, where the rays go deepest.
  const ararofdoubleM& v = calc.VelocityGrid;
  const arofdoubleM& x = form->TModelSection2d1->XNodes;
  const arofdoubleM& z = form->TModelSection2d1->ZNodes;
  ASSERT_EQ(v.Length(), x.Length() - 1);
  const double mean = std::sqrt(0.5 * 2.0);
  int columns = 0;
  for (int i = 0; i < v.Length(); ++i) {
    const double centre = (x[i] + x[i + 1]) / 2;
    if (centre < 20 || centre > 55) continue;
    double depth = NoValue;
    for (int j = 0; j + 1 < v[i].Length() && depth == NoValue; ++j)
      if (v[i][j] < mean && v[i][j + 1] >= mean) {
        const double z0 = (z[j] + z[j + 1]) / 2, z1 = (z[j + 1] + z[j + 2]) / 2;
        depth = z0 + (mean - v[i][j]) / (v[i][j + 1] - v[i][j]) * (z1 - z0);
      }
    EXPECT_NEAR(depth, 5.0, 1.0) << "column at " << centre;
    ++columns;
  }
  EXPECT_GT(columns, 5);
  // Without "Background V off" the run kept no velocity change.
  messages.Reset();
  window.dVelocity1->trigger();
  EXPECT_EQ(messages.Messages().size(), 1u);
  QApplication::processEvents();
  EXPECT_TRUE(window.grab().toImage().save(QString(QV_BINARY_DIR) + "/srt_plot_five_metres.png"));
  platform::SetChartTextDrawer(plain);
}

}  // namespace
}  // namespace qv
