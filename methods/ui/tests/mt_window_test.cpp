/*
 * Runs the MT window against a small made-up survey and checks its buttons, its caption and the
 * two pseudo-sections, observed data in the first and calculated data in the second. The fixture
 * fills an engine, hands the form a pointer to it and sets the callbacks through which the form
 * asks for the layered mode and the model range. The tests then call click handlers directly or
 * send mouse events, and read the outcome from the form's public members. The program settings are
 * pointed at a folder of the build tree while a test runs.
 */
#include "platform/tests/test_paths.h"
#include "methods/ui/mt_window.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QToolButton>
#include <cmath>
#include <filesystem>

#include "platform/chart/chart_export.h"
#include "platform/settings_file.h"
#include "sections/ui/markup_text_drawer.h"
#include "sections/ui/pseudo_section.h"

namespace qv {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Twelve stations over 0..1100 m and eight periods 0.01..1000 s: a conductor under the
// middle of the line in the TM data, a flat TE response of 100 ohm-m at the first half
// of the stations only; calculated values 10 % above the observed ones.
void Fill(MTForwardInvers2d& e) {
  const int ns = 12, nf = 8;
  e.omegas = arofdoubleM(nf);
  // The period is 10^(j - 2) s, so the angular frequency falls as j grows: j = 0 gives 0.01 s and
  // about 628 rad/s.
  for (int j = 0; j < nf; ++j) e.omegas[j] = 2 * kPi / std::pow(10.0, j - 2.0);
  e.stations = tstations(ns);
  for (int i = 0; i < ns; ++i) {
    tstation& s = e.stations[i];
    s.x = 100.0 * i;
    for (int m = 0; m < 2; ++m) {
      s.rhoObserved[m] = arofdoubleM(nf, NoValue);
      s.phaseObserved[m] = arofdoubleM(nf, NoValue);
      s.rhoCalculated[m] = arofdoubleM(nf, NoValue);
      s.phaseCalculated[m] = arofdoubleM(nf, NoValue);
    }
    for (int j = 0; j < nf; ++j) {
      // The product of two bells, centred at x = 550 m and at j = 4. For x = 500 m and j = 4 it is
      // exp(-0.04) = 0.96, which takes the resistivity from 100 down to about 13.5 ohm-m.
      const double dip = std::exp(-std::pow((s.x - 550) / 250, 2) - std::pow((j - 4.0) / 2, 2));
      s.rhoObserved[0][j] = 100 * (1 - 0.9 * dip);
      s.phaseObserved[0][j] = 45 + 20 * dip;
      s.rhoCalculated[0][j] = 1.1 * s.rhoObserved[0][j];
      s.phaseCalculated[0][j] = s.phaseObserved[0][j];
      // The other six stations keep NoValue in mode 1, which leaves 6 * 8 = 48 points where both
      // modes are needed.
      if (i < ns / 2) {
        s.rhoObserved[1][j] = s.rhoCalculated[1][j] = 100;
        s.phaseObserved[1][j] = s.phaseCalculated[1][j] = 45;
      }
    }
  }
}

class MTWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::path(QV_BINARY_DIR) / "mt_window_test";
    std::filesystem::create_directories(dir_);
    platform::SetProgramSettingsFileName((dir_ / "Quarvelin.in").string());
    Fill(engine_);
    form_.Engine = &engine_;
    form_.LayeredMode = [this] { return layered_; };
    form_.ModelRange = [](double& a, double& b) {
      a = -50;
      b = 1150;
      return true;
    };
  }
  // The file name is process-wide state, so it is cleared here to keep later tests from using this
  // fixture's file.
  void TearDown() override { platform::SetProgramSettingsFileName({}); }

  std::filesystem::path dir_;
  // Must stay declared before form_, which holds a pointer to it: members are destroyed in reverse
  // order, so the form goes first.
  MTForwardInvers2d engine_{nullptr};
  bool layered_ = false;
  Tmtfrm form_;
};

TEST_F(MTWindowTest, ButtonsChooseTypeAndModeAndTheCaptionShowsTheMisfit) {
  EXPECT_TRUE(IsDown(form_.SpeedButton1));
  EXPECT_TRUE(IsDown(form_.SpeedButton3));
  EXPECT_EQ(form_.GetMTDisplayMode(), 0);
  form_.SpeedButton1Click();
  // Twelve stations times eight periods make 96; PointCount is one higher than the number of
  // points.
  EXPECT_EQ(form_.PseudoSection2d1->PointCount - 1, 96);
  EXPECT_EQ(form_.PseudoSection2d2->PointCount - 1, 96);
  // The misfit is taken relative to the calculated value: 0.1 / 1.1 = 9.1 %.
  EXPECT_EQ(form_.windowTitle(), "MT data, error=9.1");
  EXPECT_EQ(form_.PseudoSection2d1->Title.text, "Observed apparent resistivity data");
  EXPECT_TRUE(form_.PseudoSection2d1->LogScale);
  EXPECT_TRUE(form_.PseudoSection2d2->UserLimits);
  // The calculated section takes over the scale of the observed one, so that equal colours mean
  // equal values in both.
  EXPECT_DOUBLE_EQ(form_.PseudoSection2d2->UserMin, form_.PseudoSection2d1->ScaleMin);

  form_.SpeedButton2Click();
  EXPECT_EQ(form_.GetMTDisplayMode(), 1);
  EXPECT_FALSE(IsDown(form_.SpeedButton1));
  EXPECT_FALSE(form_.PseudoSection2d1->LogScale);
  EXPECT_EQ(form_.PseudoSection2d2->Title.text, "Calculated phase data");

  // "D": only the stations with both modes have combined points.
  form_.SpeedButton1Click();
  form_.SpeedButton4Click();
  EXPECT_EQ(form_.MTMode, 2);
  EXPECT_TRUE(IsDown(form_.SpeedButton4));
  EXPECT_FALSE(IsDown(form_.SpeedButton3));
  EXPECT_EQ(form_.PseudoSection2d1->PointCount - 1, 48);
  EXPECT_EQ(form_.PseudoSection2d2->PointCount - 1, 48);

  // In layered mode the buttons still toggle, but TM is shown.
  layered_ = true;
  form_.SpeedButton5Click();
  EXPECT_EQ(form_.MTMode, 1);
  EXPECT_TRUE(IsDown(form_.SpeedButton5));
  // 96 points can come from the TM data alone here, as TE has 48.
  EXPECT_EQ(form_.PseudoSection2d1->PointCount - 1, 96);
}

TEST_F(MTWindowTest, ForwardProblemRunsTheInstalledCalculationAndRedraws) {
  int runs = 0;
  form_.Forward = [&] {
    ++runs;
    for (tstation& s : engine_.stations)
      for (int j = 0; j < s.rhoObserved[0].Length(); ++j)
        s.rhoCalculated[0][j] = 1.5 * s.rhoObserved[0][j];
  };
  form_.SpeedButton1Click();
  form_.SpeedButton6Click();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(form_.windowTitle(), "MT data, error=33.3");  // |1.5 - 1| / 1.5
}

TEST_F(MTWindowTest, AMouseReleaseOnASectionAsksForTheMainScale) {
  int asked = 0;
  form_.SameScaleX = [&] { ++asked; };
  form_.resize(600, 500);
  form_.show();
  form_.SpeedButton1Click();
  for (TPseudoSection2d* s : {form_.PseudoSection2d1, form_.PseudoSection2d2}) {
    QTest::mousePress(s, Qt::LeftButton, {}, QPoint(200, 100));
    QTest::mouseRelease(s, Qt::LeftButton, {}, QPoint(200, 100));
  }
  EXPECT_EQ(asked, 2);
}

TEST_F(MTWindowTest, PictureOfBothSections) {
  // The titles in the program's markup, as the program draws them.
  static const MarkupTextDrawer markup;
  const platform::ChartTextDrawer* previous = platform::SetChartTextDrawer(&markup);
  form_.resize(800, 640);
  form_.show();
  form_.SpeedButton1Click();
  EXPECT_TRUE(form_.grab().toImage().save(
      QString::fromStdString((std::filesystem::path(QV_BINARY_DIR) / "mt_window.png").string())));
  // The drawer is shared by the charts of the whole process, so the earlier one is put back for
  // the tests that follow.
  platform::SetChartTextDrawer(previous);
}

}  // namespace
}  // namespace qv
