#include <QAction>
#include <QApplication>
#include <QImage>
#include <QSignalSpy>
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

// First arrivals over 4 m of 0.5 m/ms on 2 m/ms: the direct wave and the head wave.
double TwoLayerTime(double offset) {
  const double s1 = 1 / 0.5, s2 = 1 / 2.0, h = 4.0;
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
        if (x != shot) out << shot << " " << x << " " << TwoLayerTime(std::fabs(x - shot)) << "\n";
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
  platform::SetChartTextDrawer(plain);
}

}  // namespace
}  // namespace qv
