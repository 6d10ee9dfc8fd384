/*
 * Runs joint inversions of an example resistivity line with synthetic gravity or magnetic points
 * and checks the calculated values, the property grids and the messages that come out. The fixture
 * opens the example and waits for it, then each test fills the point store, ticks a partner in the
 * coupling menu and clicks the inversion button. Results are read back from the same store and
 * from the form's joint grids. The modal window hook shows nothing and counts the observation
 * settings dialogs, so the tests run unattended.
 */
#include "platform/tests/test_paths.h"
#include <QApplication>
#include <QImage>
#include <QSignalSpy>
#include <QToolButton>

#include <cmath>

#include "engine/res_forward_invers.h"
#include "mainwindow/ui/coupling_menus.h"
#include "mainwindow/ui/gravimag_menus.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "methods/ui/gm_settings_window.h"
#include "methods/ui/gm_window.h"
#include "platform/chart/chart_text.h"
#include "sections/ui/markup_text_drawer.h"
#include "sections/ui/model_section.h"

// A cross-gradient inversion with the gravity points as its partner, driven as a user
// drives it: data loaded, points in the store, "Gravity data" ticked, "Inversion".
namespace qv {
namespace {

int settingsShown = 0;

class GMPartnerWindow : public testing::MainFormTest {
 protected:
  void SetUp() override {
    previousShow_ = TMainForm::ShowModalWindow;
    settingsShown = 0;
    TMainForm::ShowModalWindow = [](QWidget& w) {
      if (qobject_cast<TFMsetup*>(&w)) ++settingsShown;
    };
    Create({}, {std::string(QV_SOURCE_DIR) + "/examples/wenner_ip_flat.qvd"});
    form->resize(1100, 800);
    form->show();
    QSignalSpy opened(form.get(), &TMainForm::CommandLineOpenDone);
    // The file opens from the event loop that wait() runs, so the form has no model before this
    // returns. A fatal failure in SetUp makes the framework skip the test body, which would
    // otherwise read an unloaded model.
    ASSERT_TRUE(opened.wait(60000));
    form->inversion.IterNumb = 3;
  }
  void TearDown() override {
    TMainForm::ShowModalWindow = previousShow_;
    MainFormTest::TearDown();
  }
  survey& store() { return form->methods.gravityMagnetic; }

  // Points along the line over a buried horizontal cylinder (the closed form
  // 0.4 mGal / (1 + u²)); magnetics only where `magneticOnly`.
  void PutPoints(bool magneticOnly) {
    const TTModelSection2d& model = *form->TModelSection2d1;
    const double x0 = model.XNodes[0], x1 = model.XNodes.back();
    store().GravitySurvey = true;
    store().MagneticSurvey = magneticOnly;
    DynArray<obs> points;
    for (int i = 0; i <= 24; ++i) {
      obs p;
      p.Pos = p.X = x0 + (x1 - x0) * i / 24.0;
      // The anomaly is centred on the line with a half-width of an eighth of its length. At the
      // centre u = 0 and gravity is 0.4; at u = 1 it has halved to 0.2; at the ends u = ±4 leaves
      // 0.4 / 17, about 0.024.
      const double u = (p.Pos - (x0 + x1) / 2) / ((x1 - x0) / 8);
      p.GravObs = magneticOnly ? NoValue : 0.4 / (1 + u * u);
      // This curve is odd about the centre: zero there, with extremes of ±15 at u = ±1.
      p.MagObs = magneticOnly ? 30 * u / (1 + u * u) : NoValue;
      p.GravCalc = p.MagCalc = NoValue;
      points.Append(p);
    }
    store().GMPoints = points;
  }

 private:
  void (*previousShow_)(QWidget&) = nullptr;
};

TEST_F(GMPartnerWindow, GravityPartnerRunFillsTheWindowsCurvesAndSection) {
  PutPoints(false);
  form->CouplingMenus1->Gravitydata1->trigger();
  ASSERT_TRUE(form->kept.menus.Gravitydata1);
  MarkupTextDrawer markup;
  platform::SetChartTextDrawer(&markup);
  form->abcToolbarButton1->click();
  EXPECT_TRUE(messages.Messages().empty());
  EXPECT_EQ(form->ForwardInvers->IterHistory.partner, 1);

  // Every point got its calculated gravity, nearer the observed than the zero model's.
  double misfit = 0.0, start = 0.0;
  for (const obs& p : store().GMPoints) {
    // Checked before the sums, because a NoValue left in a point would make the misfit
    // meaningless.
    ASSERT_NE(p.GravCalc, NoValue);
    misfit += std::abs(p.GravObs - p.GravCalc);
    start += std::abs(p.GravObs);
  }
  // A zero model calculates zero everywhere, so its misfit is the plain sum of the observed
  // magnitudes, and the run has to explain more than half of that.
  EXPECT_LT(misfit, 0.5 * start);
  const TTModelSection2d& model = *form->TModelSection2d1;
  const ararofdoubleM& density = form->kept.JointGrids[2];
  // The grid is indexed by column and then row and holds cells, so each dimension is one less than
  // the count of nodes.
  ASSERT_EQ(density.Length(), model.XNodes.Length() - 1);
  ASSERT_EQ(density[0].Length(), model.ZNodes.Length() - 1);
  // The excess mass sits under the middle of the line.
  const int middle = density.Length() / 2;
  EXPECT_GT(density[middle][1], density[0][1]);

  form->GravimagMenus1->DiplayGMwindow1Click();
  Tgmfrm& w = form->GravimagMenus1->Window();
  ASSERT_TRUE(w.isVisible());
  w.resize(900, 700);
  QApplication::processEvents();
  EXPECT_GT(w.abcBiSplit1->sizes()[1], 0);  // the density section shows
  // The loop in PutPoints runs from 0 to 24 inclusive, hence 25 points on the curve.
  EXPECT_EQ(w.Curves[gmcurve::GravCalculated]->Count(), 25);
  const bool saved = w.grab().toImage().save(QString(QV_BINARY_DIR) + "/gm-partner.png");
  platform::SetChartTextDrawer(nullptr);
  EXPECT_TRUE(saved);
}

// Magnetic points without observation settings: the run asks for them first and inverts
// with what the dialog leaves.
TEST_F(GMPartnerWindow, MagneticPartnerRunAsksForTheObservationSettings) {
  PutPoints(true);
  // The dialog is expected just because the settings start empty; with settings already in the
  // store, the count below would prove nothing.
  ASSERT_TRUE(store().GMFieldSettings.IsEmpty());
  form->CouplingMenus1->Magneticdata1->trigger();
  ASSERT_TRUE(form->kept.menus.Magneticdata1);
  form->abcToolbarButton1->click();
  EXPECT_TRUE(messages.Messages().empty());
  EXPECT_EQ(settingsShown, 1);
  ASSERT_FALSE(store().GMFieldSettings.IsEmpty());
  ASSERT_NE(form->ForwardInvers->GravityMagneticTerm(), nullptr);
  const arofdoubleM& used = form->ForwardInvers->GravityMagneticTerm()->terms.GMFieldSettings;
  ASSERT_EQ(used.Length(), store().GMFieldSettings.Length());
  // The term must have run with the very values the store holds after the dialog, not with ones
  // derived separately.
  for (int i = 0; i < used.Length(); ++i) EXPECT_EQ(used[i], store().GMFieldSettings[i]);
  double misfit = 0.0, start = 0.0;
  for (const obs& p : store().GMPoints) {
    ASSERT_NE(p.MagCalc, NoValue);
    misfit += std::abs(p.MagObs - p.MagCalc);
    start += std::abs(p.MagObs);
  }
  EXPECT_LT(misfit, 0.7 * start);
  EXPECT_FALSE(form->kept.JointGrids[3].IsEmpty());
}

TEST_F(GMPartnerWindow, GravityTickedWithoutGravityPointsSaysSoAndChangesNothing) {
  PutPoints(true);
  form->CouplingMenus1->Gravitydata1->trigger();
  ASSERT_TRUE(form->kept.menus.Gravitydata1);
  const TTModelSection2d& model = *form->TModelSection2d1;
  const double before = model.CellValue(model.LastColumn / 2, 2);
  // Drops whatever was logged so far, so that the single message counted below comes from the
  // click.
  messages.Reset();
  form->abcToolbarButton1->click();
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_NE(messages.Messages()[0].find("no gravity point"), std::string::npos);
  EXPECT_EQ(model.CellValue(model.LastColumn / 2, 2), before);
  EXPECT_TRUE(form->kept.JointGrids[2].IsEmpty());
  // PutPoints set these to NoValue, so an unchanged value shows that the refused run did not
  // calculate the magnetic points either.
  for (const obs& p : store().GMPoints) EXPECT_EQ(p.MagCalc, NoValue);
}

}  // namespace
}  // namespace qv
