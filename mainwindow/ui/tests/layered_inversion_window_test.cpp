#include "platform/tests/test_paths.h"
#include <QProgressBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cmath>
#include <string>

#include "engine/res_forward_invers.h"
#include "layered/ui/layered_settings_window.h"
#include "mainwindow/ui/layered_menus.h"
#include "mainwindow/ui/polygon_mode_menus.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "modeltools/ui/polygon_chart.h"
#include "numeric/array_helpers.h"
#include "sections/ui/model_section.h"

// The layered model's forward problem and inversion on the window's own engine, driven
// as a user drives them: the bundled two-layer Wenner line, "Layered mode", "Forward
// problem", "Inversion", and back to the mesh; the mode buttons and polygon modelling.
namespace qv {
namespace {

bool SameGrid(const ararofdoubleM& a, const ararofdoubleM& b) {
  if (a.Length() != b.Length()) return false;
  for (int c = 0; c < a.Length(); ++c) {
    if (a[c].Length() != b[c].Length()) return false;
    for (int r = 0; r < a[c].Length(); ++r)
      if (a[c][r] != b[c][r]) return false;
  }
  return true;
}

double MeanValue(const layer& l) {
  double sum = 0.0;
  for (double v : l.Values[0]) sum += v;
  return sum / l.Values[0].Length();
}

class LayeredInversionWindow : public testing::MainFormTest {
 protected:
  // The example holds 50 ohm m over 200 ohm m at 4 m depth; the layers start uniform.
  void OpenExample() {
    Create({}, {std::string(QV_SOURCE_DIR) + "/examples/wenner_ip_flat.qvd"});
    form->resize(1100, 900);
    form->show();
    QSignalSpy opened(form.get(), &TMainForm::CommandLineOpenDone);
    ASSERT_TRUE(opened.wait(60000));
    ASSERT_TRUE(messages.Messages().empty());
    meshGrid = CopyDoubleMatrix(section().ValueLayers[0]);
  }
  void LayeredModeWithUniformLayers(double rho) {
    Click(menus().SpeedButton22);
    ASSERT_TRUE(section().LayeredMode);
    ASSERT_GE(section().Layers.Length(), 2);
    for (layer& l : section().Layers)
      for (double& v : l.Values[0]) v = rho;
  }
  TLayeredMenus& menus() { return *form->LayeredMenus1; }
  TTModelSection2d& section() { return *form->TModelSection2d1; }
  void Click(QToolButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
  double Rms() const { return form->ForwardInvers->CalcRMS(); }
  ararofdoubleM meshGrid;
};

TEST_F(LayeredInversionWindow, ForwardThenInversionFitsTheTwoLayersAndMeshModeRestores) {
  OpenExample();
  LayeredModeWithUniformLayers(100.0);
  const int layers = section().Layers.Length();

  // A uniform layered model answers with its own resistivity (the half-space).
  form->inversion.SecondaryPotential = true;
  form->Forwardproblem1->trigger();
  ASSERT_TRUE(messages.Messages().empty());
  for (const source& s : form->data.Sources)
    for (int r = 0; r < ReceiverCount(s); ++r) EXPECT_NEAR(s.appCalc[r] / 100.0, 1.0, 0.01);
  EXPECT_TRUE(SameGrid(section().ValueLayers[0], meshGrid)) << "the mesh grid stays underneath";
  const double startRms = Rms();
  EXPECT_EQ(form->StatusText(6).left(7), "Misfit ");

  form->inversion.IterNumb = 3;
  form->abcToolbarButton1->click();
  ASSERT_TRUE(messages.Messages().empty()) << messages.Messages().front();
  const double endRms = Rms();
  EXPECT_LT(endRms, 0.5 * startRms);
  ASSERT_EQ(section().Layers.Length(), layers);
  // The shallow layer goes towards 50 ohm m, the deepest reaches 200 ohm m.
  EXPECT_LT(MeanValue(section().Layers[0]), 90.0);
  EXPECT_NEAR(MeanValue(section().Layers[layers - 1]), 200.0, 40.0);
  EXPECT_FALSE(form->CalcRunning);
  EXPECT_EQ(form->InversionImageIndex, 0);
  EXPECT_TRUE(form->Forwardproblem1->isEnabled());
  EXPECT_EQ(form->Gauge->value(), 0);
  form->grab().toImage().save(QString(QV_BINARY_DIR) + "/layered_inversion.png");

  Click(menus().SpeedButton21);
  EXPECT_FALSE(section().LayeredMode);
  EXPECT_TRUE(menus().MeshModeFlat());
  EXPECT_TRUE(SameGrid(section().ValueLayers[0], meshGrid));
}

// With "Invert rho&&IP" the polarizability of the layers is inverted as well: from a
// uniform start the deep layer ends more chargeable than the shallow one (5 over 20).
TEST_F(LayeredInversionWindow, InvertRhoAndIPSortsTheChargeabilities) {
  OpenExample();
  ASSERT_TRUE(form->raw.HasIP);
  LayeredModeWithUniformLayers(100.0);
  const double eta = form->startModel.StartChargeability;
  ASSERT_GT(eta, 0.0);
  for (layer& l : section().Layers)
    for (double& v : l.Values[1]) v = eta;
  form->kept.display.ticks.Invertrhoeta1 = true;
  form->inversion.IterNumb = 2;
  form->abcToolbarButton1->click();
  ASSERT_TRUE(messages.Messages().empty()) << messages.Messages().front();
  EXPECT_EQ(form->view.ParamMode, 0);
  const alayers& layers = section().Layers;
  double top = 0.0, bottom = 0.0;
  for (double v : layers[0].Values[1]) top += v / layers[0].Values[1].Length();
  for (double v : layers.back().Values[1]) bottom += v / layers.back().Values[1].Length();
  EXPECT_GT(bottom, top);
  EXPECT_NE(bottom, eta);
}

TEST_F(LayeredInversionWindow, ASecondPressOfInversionStopsTheRun) {
  OpenExample();
  LayeredModeWithUniformLayers(100.0);
  form->inversion.IterNumb = 20;
  bool busyDuringRun = false;
  // The second press comes while the run handles the window's events between its steps.
  QTimer::singleShot(0, form.get(), [&] {
    busyDuringRun = form->CalcRunning && !form->Forwardproblem1->isEnabled() &&
                    !menus().SpeedButton21->isEnabled() && !menus().SpeedButton22->isEnabled();
    form->abcToolbarButton1->click();
  });
  form->abcToolbarButton1->click();
  EXPECT_TRUE(busyDuringRun);
  EXPECT_LT(menus().Constructor().Inversion.IterCount, 20);
  EXPECT_FALSE(form->CalcRunning);
  EXPECT_FALSE(form->ForwardInvers->stopRequest);
  EXPECT_TRUE(form->Forwardproblem1->isEnabled());
  EXPECT_TRUE(menus().SpeedButton21->isEnabled());
  EXPECT_TRUE(form->PolygonModeMenus1->SpeedButton9->isEnabled());
}

TEST_F(LayeredInversionWindow, PolygonModellingAndTheModeButtonsExcludeEachOther) {
  OpenExample();
  TPolygonModeMenus& polygons = *form->PolygonModeMenus1;
  Click(menus().SpeedButton22);
  ASSERT_TRUE(section().LayeredMode);

  // Polygon modelling ends layered mode with the mesh back; its button alone is down.
  polygons.SpeedButton9Click();
  EXPECT_TRUE(form->PolygonChartVisible);
  EXPECT_FALSE(section().LayeredMode);
  EXPECT_FALSE(menus().SpeedButton21->isChecked());
  EXPECT_FALSE(menus().SpeedButton22->isChecked());
  EXPECT_EQ(form->ModelPane->currentWidget(), static_cast<QWidget*>(polygons.PolygonChart1));

  // "Layered mode" leaves polygon modelling.
  Click(menus().SpeedButton22);
  EXPECT_FALSE(form->PolygonChartVisible);
  EXPECT_FALSE(polygons.SpeedButton9->isChecked());
  EXPECT_TRUE(section().LayeredMode);
  EXPECT_TRUE(menus().LayeredModeFlat());

  // "Mesh mode" leaves it too, for the model section.
  polygons.SpeedButton9Click();
  ASSERT_TRUE(form->PolygonChartVisible);
  Click(menus().SpeedButton21);
  EXPECT_FALSE(form->PolygonChartVisible);
  EXPECT_TRUE(menus().MeshModeFlat());
  EXPECT_EQ(form->ModelPane->currentWidget(), static_cast<QWidget*>(form->TModelSection2d1));
  EXPECT_TRUE(SameGrid(section().ValueLayers[0], meshGrid));

  // Leaving polygon modelling makes "Mesh mode" the mode in force.
  polygons.SpeedButton9Click();
  polygons.Exitfrommodelingmode1Click();
  EXPECT_TRUE(menus().MeshModeFlat());
  EXPECT_FALSE(section().LayeredMode);
}

}  // namespace
}  // namespace qv
