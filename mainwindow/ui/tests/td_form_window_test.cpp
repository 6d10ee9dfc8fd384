#include "platform/tests/test_paths.h"
#include <QAction>
#include <QComboBox>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolButton>
#include <cmath>
#include <set>

#include "engine/res_forward_invers.h"
#include "mainwindow/ui/td_form_link.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "mainwindow/ui/time_lapse_menus.h"
#include "mainwindow/ui/window_registry.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"
#include "tdip/ui/td_form.h"

#include <gtest/gtest.h>

// "Full waveform inversion " from the main window: the window opens on the line's decays
// and its forward run goes through the resistivity engine's set-up.
namespace qv {
namespace {

class TDFormWindowTest : public testing::MainFormTest {
 protected:
  void SetUp() override {
    keptModal_ = TMainForm::ShowModalWindow;
    ClearWindowFactories();
    RegisterTDWindows();
    CreateProgramWindows();
  }
  void TearDown() override {
    TMainForm::ShowModalWindow = keptModal_;
    MainFormTest::TearDown();
    DestroyProgramWindows();
    ClearWindowFactories();
  }
  // The IP example opened from the command line.
  void OpenExample() {
    Create({}, {std::string(QV_SOURCE_DIR) + "/examples/wenner_ip_flat.qvd"});
    form->resize(1100, 800);
    form->show();
    QSignalSpy opened(form.get(), &TMainForm::CommandLineOpenDone);
    ASSERT_TRUE(opened.wait(60000));
  }
  // "Full waveform inversion " as the user opens it, the page "Data", "Forward problem"
  // pressed `presses` times (the second on the next channel); the window shown, or null.
  TTDform* ForwardOnTheDataPage(int presses) {
    static TTDform* shown;
    static int times;
    shown = nullptr;
    times = presses;
    TMainForm::ShowModalWindow = [](QWidget& w) {
      auto* td = qobject_cast<TTDform*>(&w);
      if (!td) return;
      shown = td;
      td->resize(1100, 800);
      td->show();
      td->PageControl1->setCurrentIndex(2);
      for (int k = 0; k < times; ++k) {
        if (k > 0) td->ComboBox1->setCurrentIndex(k);
        td->abcToolbarButton1->click();
      }
      QApplication::processEvents();
    };
    form->TimeLapseMenus1->Fullwaveforminversion1->trigger();
    return shown;
  }
  void (*keptModal_)(QWidget&) = nullptr;
};

TEST_F(TDFormWindowTest, OpensOnTheDecaysAndAHalfSpaceGivesOneDecayEverywhere) {
  ASSERT_NO_FATAL_FAILURE(OpenExample());
  // The line's readings get a DC channel and two windows.
  timelapsrec dc, w1, w2;
  dc.Kind = w1.Kind = w2.Kind = channelkind::IPWindow;
  w1.Time = 0.02;
  w2.Time = 0.2;
  w1.Name = "W1";
  form->raw.ChannelList = arofchannelM{dc, w1, w2};
  for (source& s : form->data.Sources)
    for (grpar& g : s.receivers) {
      g.channels = arofdoubleM{100.0, 5.0, 2.0};
      g.channelsCalc = arofdoubleM(3, NoValue);
    }
  static int shown;
  shown = 0;
  TMainForm::ShowModalWindow = [](QWidget&) { ++shown; };
  form->TimeLapseMenus1->Fullwaveforminversion1->trigger();
  ASSERT_EQ(shown, 1);
  auto* window = qobject_cast<TTDform*>(ProgramWindow("TTDform"));
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(window->ComboBox1->count(), 2);
  EXPECT_EQ(window->ComboBox1->itemText(0).toStdString(), "W1");
  // A homogeneous chargeable half-space: every array measures the same decay.
  ASSERT_FALSE(window->Grids.ModelRes.IsEmpty());
  for (ararofdoubleM* grid : {&window->Grids.ModelRes, &window->Grids.ModelCharge,
                              &window->Grids.ModelTau, &window->Grids.ModelExp}) {
    const double v = grid == &window->Grids.ModelRes      ? 50.0
                     : grid == &window->Grids.ModelCharge ? 10.0
                     : grid == &window->Grids.ModelTau    ? 0.1
                                                          : 0.5;
    for (arofdoubleM& c : *grid)
      for (double& x : c) x = v;
  }
  window->ForwardCalculation();
  double first = NoValue;
  int values = 0;
  for (const source& s : form->data.Sources)
    for (const grpar& g : s.receivers) {
      ASSERT_NE(g.channelsCalc[1], NoValue);
      if (first == NoValue) first = g.channelsCalc[1];
      EXPECT_NEAR(g.channelsCalc[1], first, 0.02 * std::fabs(first));
      EXPECT_LT(std::fabs(g.channelsCalc[2]), std::fabs(g.channelsCalc[1]));  // a decay
      ++values;
    }
  EXPECT_GT(values, 3);
  EXPECT_GT(first, 0.0);
  EXPECT_LT(first, 10.0);

  // "Forward" draws the calculated values into their pane.
  TPseudoSection2d& calculated = *window->PseudoSection2d6;
  EXPECT_EQ(calculated.PointCount - 1, window->PseudoSection2d5->PointCount - 1);
  window->resize(1100, 800);
  window->show();
  window->PageControl1->setCurrentIndex(2);
  QApplication::processEvents();
  const QImage pane = calculated.grab().toImage();
  ASSERT_TRUE(pane.save(QString(QV_BINARY_DIR) + "/td_window_forward_pane.png", "PNG"));
  calculated.UpdateLayout();
  const QRect plot = calculated.PlotRect();
  int coloured = 0;
  for (int y = plot.top() + 2; y < plot.bottom() - 2; y += 3)
    for (int x = plot.left() + 2; x < plot.right() - 2; x += 3) {
      const QColor c = pane.pixelColor(x, y);
      if (c.saturation() > 60) ++coloured;
    }
  EXPECT_GT(coloured, 50);
  window->hide();
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// The example's own windows, the window opened as the user opens it, "Forward problem"
// pressed: the calculated pane shows the calculated decays.
TEST_F(TDFormWindowTest, ForwardFillsTheCalculatedPaneOnTheExamplesWindows) {
  ASSERT_NO_FATAL_FAILURE(OpenExample());
  // Twice: the second run takes the fast preparation.
  TTDform* shownWindow = ForwardOnTheDataPage(2);
  ASSERT_NE(shownWindow, nullptr);
  TPseudoSection2d& calculated = *shownWindow->PseudoSection2d6;
  const QImage pane = calculated.grab().toImage();
  ASSERT_TRUE(pane.save(QString(QV_BINARY_DIR) + "/td_window_example_forward.png", "PNG"));
  EXPECT_EQ(calculated.PointCount, shownWindow->PseudoSection2d5->PointCount);
  EXPECT_GT(calculated.PointCount - 1, 3);
  const QRect plot = calculated.PlotRect();
  int coloured = 0;
  for (int y = plot.top() + 2; y < plot.bottom() - 2; y += 3)
    for (int x = plot.left() + 2; x < plot.right() - 2; x += 3)
      if (pane.pixelColor(x, y).saturation() > 60) ++coloured;
  EXPECT_GT(coloured, 50);
  shownWindow->hide();
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// The IP example in IP mode, "Full waveform inversion ", page "Data", "Forward" on the
// start model (no chargeability, so a response of 0): the two panes keep one colour
// scale, which now reaches the calculated values, so they are not painted beyond its
// end; the observed values keep their own colours on it and the calculated pane names
// its one value.
TEST_F(TDFormWindowTest, TheStartModelsResponseLiesOnTheSharedScale) {
  ASSERT_NO_FATAL_FAILURE(OpenExample());
  form->SpeedButton7->click();  // IP
  ASSERT_EQ(form->view.ParamMode, 1);
  TTDform* shownWindow = ForwardOnTheDataPage(1);
  ASSERT_NE(shownWindow, nullptr);
  TPseudoSection2d& observed = *shownWindow->PseudoSection2d5;
  TPseudoSection2d& calculated = *shownWindow->PseudoSection2d6;
  EXPECT_TRUE(
      shownWindow->grab().save(QString(QV_BINARY_DIR) + "/td_window_start_model_forward.png"));
  ASSERT_GT(calculated.PointCount - 1, 3);
  double lowestObserved = 1e300;
  for (int p = 1; p < observed.PointCount; ++p)
    lowestObserved = std::min(lowestObserved, observed.Vertices[p].Value);
  for (int p = 1; p < calculated.PointCount; ++p) {
    const double v = calculated.Vertices[p].Value;
    ASSERT_LT(v, lowestObserved);  // the start model's response lies below the readings
    EXPECT_GE(v, calculated.ScaleMin);
    EXPECT_LE(v, calculated.ScaleMax);
    EXPECT_EQ(calculated.ColorOfValue(v), observed.ColorOfValue(v));
  }
  EXPECT_EQ(calculated.ScaleMin, observed.ScaleMin);
  EXPECT_EQ(calculated.ScaleMax, observed.ScaleMax);
  ASSERT_EQ(calculated.Levels.Length(), observed.Levels.Length());
  for (int i = 0; i < observed.Levels.Length(); ++i)
    EXPECT_EQ(calculated.Levels[i], observed.Levels[i]);
  EXPECT_TRUE(calculated.ConstantValues);
  // The readings still spread over several colours of the shared scale.
  std::set<std::int32_t> colours;
  for (int p = 1; p < observed.PointCount; ++p)
    colours.insert(observed.ColorOfValue(observed.Vertices[p].Value));
  EXPECT_GE(colours.size(), 4u);
  shownWindow->hide();
}

}  // namespace
}  // namespace qv
