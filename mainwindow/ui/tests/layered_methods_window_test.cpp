#include "platform/tests/test_paths.h"
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <numbers>
#include <string>

#include "mainwindow/tests/layered_methods_fixture.h"
#include "mainwindow/ui/gravimag_menus.h"
#include "mainwindow/ui/layered_menus.h"
#include "mainwindow/ui/mt_menus.h"
#include "mainwindow/ui/tem_menus.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "methods/ui/gm_settings_window.h"
#include "methods/ui/gm_window.h"
#include "sections/ui/model_section.h"

// "Forward problem" in layered mode with TEM soundings, gravity points and MT stations
// on the line and their "Invert ..." switches on: every method's responses of the
// layered model come back into its store.
namespace qv {
namespace {

class LayeredMethodsWindow : public testing::MainFormTest {
 protected:
  void OpenInLayeredMode() {
    Create({}, {std::string(QV_SOURCE_DIR) + "/examples/wenner_ip_flat.qvd"});
    form->show();
    QSignalSpy opened(form.get(), &TMainForm::CommandLineOpenDone);
    ASSERT_TRUE(opened.wait(60000));
    QTest::mouseClick(form->LayeredMenus1->SpeedButton22, Qt::LeftButton);
    ASSERT_TRUE(form->TModelSection2d1->LayeredMode);
  }
  double MiddleX() const {
    const TTModelSection2d& section = *form->TModelSection2d1;
    return (section.XNodes[0] + section.XNodes.back()) / 2;
  }
  void AddTEMStation() {
    TDEMStore& tdem = form->methods.tdem;
    tdem.Data.TEMProfile.ChannelList = testing_support::TEMTimes();
    tdem.Data.TEMProfile.SecondChannelList =
        arofdoubleM(tdem.Data.TEMProfile.ChannelList.Length(), 1.0);
    tdem.Data.TEMProfile.TEMStations = {
        testing_support::TEMLoopStation(MiddleX(), "T1", tdem.Data.TEMProfile.ChannelList)};
    form->flags.HasTDEM = true;
  }
  void AddMTStation() {
    tstation st;
    st.x = MiddleX();
    form->methods.mt.Stations.Append(st);
    form->methods.mt.Frequencies = {2 * std::numbers::pi / 1e-3, 2 * std::numbers::pi / 1e-2};
  }
};

// The TDEM window's double click and the MT window's "Forward problem" compute their
// own method's layered responses.
TEST_F(LayeredMethodsWindow, TheSoundingWindowsRecomputeTheLayeredResponses) {
  OpenInLayeredMode();
  AddTEMStation();
  AddMTStation();
  form->TEMMenus1->RecomputeTEMStations();
  EXPECT_TRUE(form->methods.tdem.Data.TEMProfile.TEMStations[0].Computed);
  EXPECT_TRUE(form->methods.mt.Stations[0].rhoCalculated[0].IsEmpty());
  form->MTMenus1->MTForward();
  ASSERT_EQ(form->methods.mt.Stations[0].rhoCalculated[0].Length(), 2);

  // The gravity window's double click: the gravity of the layers, whatever "Invert
  // gravity" says.
  TTModelSection2d& section = *form->TModelSection2d1;
  for (double& v : section.Layers[section.Layers.Length() - 1].Values[3]) v = 0.5;
  survey& gm = form->methods.gravityMagnetic;
  gm.GravitySurvey = true;
  obs point;
  point.Pos = MiddleX();
  point.GravObs = 1.0;
  point.MagObs = NoValue;
  gm.GMPoints = {point};
  form->GravimagMenus1->Window().Chart1DblClick();
  EXPECT_GT(gm.GMPoints[0].GravCalc, 0.0);
  EXPECT_NE(gm.GMPoints[0].GravCalc, NoValue);
  EXPECT_TRUE(messages.Messages().empty()) << messages.Messages().front();

  // Magnetic points without the field's inclination, declination and azimuth: the
  // observation settings are asked for first.
  static int asked = 0;
  asked = 0;
  const auto previous = TMainForm::ShowModalWindow;
  TMainForm::ShowModalWindow = [](QWidget& w) { asked += w.inherits("qv::TFMsetup"); };
  gm.MagneticSurvey = true;
  gm.GMPoints[0].MagObs = 10.0;
  gm.GMFieldSettings = arofdoubleM();
  form->GravimagMenus1->Window().Chart1DblClick();
  TMainForm::ShowModalWindow = previous;
  EXPECT_EQ(asked, 1);
}

TEST_F(LayeredMethodsWindow, ForwardProblemComputesEverySwitchedOnMethod) {
  OpenInLayeredMode();
  TTModelSection2d& section = *form->TModelSection2d1;
  for (double& v : section.Layers[section.Layers.Length() - 1].Values[3]) v = 0.5;
  const double x = MiddleX();
  AddTEMStation();
  TDEMStore& tdem = form->methods.tdem;
  tdem.InvertTDEMdata1 = true;

  survey& gm = form->methods.gravityMagnetic;
  gm.GravitySurvey = gm.Invertgravity1 = true;
  obs point;
  point.Pos = x;
  point.GravObs = 1.0;
  point.MagObs = NoValue;
  gm.GMPoints = {point};

  AddMTStation();
  MTStore& mt = form->methods.mt;
  mt.IvertMTdata1 = true;

  form->Forwardproblem1->trigger();
  ASSERT_TRUE(messages.Messages().empty()) << messages.Messages().front();
  EXPECT_TRUE(tdem.Data.TEMProfile.TEMStations[0].Computed);
  EXPECT_GT(std::fabs(tdem.Data.TEMProfile.TEMStations[0].CalculatedValues[1][0][0]), 0.0);
  EXPECT_GT(gm.GMPoints[0].GravCalc, 0.0);  // the dense deepest layer pulls down
  ASSERT_EQ(mt.Stations[0].rhoCalculated[0].Length(), 2);
  for (const double rho : mt.Stations[0].rhoCalculated[0]) EXPECT_GT(rho, 0.0);
}

}  // namespace
}  // namespace qv
