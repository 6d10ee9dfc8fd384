#include "platform/tests/test_paths.h"
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QToolButton>
#include <cmath>

#include "mainwindow/calc_handover.h"
#include "mainwindow/ui/menu_tracking.h"
#include "mainwindow/ui/mt_menus.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "mainwindow/ui/window_registry.h"
#include "methods/ui/mt_window.h"
#include "methods/ui/station_positions_window.h"
#include "platform/chart/chart_text.h"
#include "platform/chart/image_tool.h"
#include "sections/ui/markup_text_drawer.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"

namespace qv {
namespace {

std::string chosenFile;

class MTMenuCommands : public testing::MainFormTest {
 protected:
  void SetUp() override {
    ClearWindowFactories();
    RegisterWindowFactory("Tmtfrm", [] { return new Tmtfrm; });
    RegisterWindowFactory("Tstefrm", [] { return new Tstefrm; });
    CreateProgramWindows();
    previousShow_ = TMainForm::ShowModalWindow;
    previousChoose_ = TMTMenus::ChooseMTFile;
    TMainForm::ShowModalWindow = [](QWidget&) {};
    TMTMenus::ChooseMTFile = [](TMainForm&) -> std::optional<std::string> { return chosenFile; };
    Create();
  }
  void TearDown() override {
    TMainForm::ShowModalWindow = previousShow_;
    TMTMenus::ChooseMTFile = previousChoose_;
    MainFormTest::TearDown();
    DestroyProgramWindows();
    ClearWindowFactories();
  }
  void Load(const std::string& name, const std::string& text) {
    chosenFile = std::string(QV_BINARY_DIR) + "/" + name;
    std::ofstream(chosenFile) << text;
    form->MTMenus1->LoadMTdata1->trigger();
  }

 private:
  void (*previousShow_)(QWidget&) = nullptr;
  std::optional<std::string> (*previousChoose_)(TMainForm&) = nullptr;
};

const std::string kTEOnly =
    "periods\n0.1 1 10 100\n{\nA\n0.1 0\nro_a_te 10 20 30 40\nphi_te 45 45 45 45\n}\n"
    "{\nB\n0.3 0\nro_a_te 10 20 30 40\n}\n";

TEST_F(MTMenuCommands, LoadShowsTheWindowAndTheSwitchesFollowTheData) {
  TMTMenus& menus = *form->MTMenus1;
  form->flags.HasData = true;
  Load("mt_menus_te.m2d", kTEOnly);
  ASSERT_EQ(form->methods.mt.Stations.Length(), 2);
  EXPECT_TRUE(menus.LoadMTdata1->isChecked());
  auto* window = qobject_cast<Tmtfrm*>(ProgramWindow("Tmtfrm"));
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->MTMode, 1);  // the file holds TE alone
  EXPECT_EQ(window->PseudoSection2d1->PointCount - 1, 8);
  EXPECT_FALSE(menus.DETinversion1->isEnabled());

  menus.Mmode1->trigger();
  EXPECT_FALSE(menus.Mmode1->isChecked());
  EXPECT_FALSE(form->methods.mt.Mmode1);
  menus.DETinversion1->trigger();
  EXPECT_FALSE(menus.DETinversion1->isChecked());
  EXPECT_FALSE(form->flags.MTEffInversion);
  menus.Emode1->trigger();
  EXPECT_TRUE(menus.Emode1->isChecked());

  // A damaged file leaves the stations loaded before.
  messages.Reset();
  Load("mt_menus_bad.m2d", "periods\n0.1 0 10 100\n{\n0.1 0\n}\n");
  EXPECT_EQ(form->methods.mt.Stations.Length(), 2);
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_NE(messages.Messages()[0].find("mt_menus_bad.m2d, line 2"), std::string::npos);
}

TEST_F(MTMenuCommands, OneCurveForBothModesTicksEffInversion) {
  form->flags.HasData = true;
  Load("mt_menus_one.m2d", "periods\n0.1 1 10 100\n{\n0.1 0\nro_a 10 20 30 40\n}\n");
  TMTMenus& menus = *form->MTMenus1;
  EXPECT_TRUE(menus.DETinversion1->isEnabled());
  EXPECT_TRUE(menus.DETinversion1->isChecked());
  EXPECT_TRUE(form->flags.MTEffInversion);
  EXPECT_EQ(qobject_cast<Tmtfrm*>(ProgramWindow("Tmtfrm"))->MTMode, 2);
}

TEST_F(MTMenuCommands, LoadNeedsDataAndSetWeightChangesOnlyTheGivenWeights) {
  Load("mt_menus_nodata.m2d", kTEOnly);
  EXPECT_TRUE(form->methods.mt.Stations.IsEmpty());

  messages.InputNext("3");
  form->MTMenus1->SetweightofMT1->trigger();
  EXPECT_DOUBLE_EQ(form->methods.mt.Weight, 3.0);
  EXPECT_DOUBLE_EQ(form->methods.mt.AppResWeight, 0.5);
  ASSERT_FALSE(messages.Log().empty());
  form->MTMenus1->EffBerdimpedance1->trigger();
  EXPECT_TRUE(form->methods.mt.EffBerdImpedance);
  EXPECT_FALSE(form->MTMenus1->EffBerdimpedance1->isChecked());
}

// "MT data" and "Selected reference" (in "Advanced") are Options submenus; the tick of
// "Selected reference" is what the reference model reads.
TEST_F(MTMenuCommands, SelectedReferenceTogglesWhatTheInversionReads) {
  QMenu* options = BarMenu(form->menuBar(), "Options1", "Options");
  EXPECT_TRUE(options->actions().contains(form->MTMenus1->MTdata1->menuAction()));
  auto* advanced = options->findChild<QMenu*>("Advanced1", Qt::FindDirectChildrenOnly);
  ASSERT_TRUE(advanced);
  EXPECT_TRUE(advanced->actions().contains(form->MTMenus1->Selectedreference1));
  EXPECT_EQ(form->MTMenus1->Selectedreference1->text(), "Selected reference");
  form->MTMenus1->Selectedreference1->trigger();
  EXPECT_TRUE(form->kept.menus.Selectedreference1);
  EXPECT_TRUE(form->MTMenus1->Selectedreference1->isChecked());
  EXPECT_TRUE(EngineSettings(*form, *form->TModelSection2d1, {}).SelectedReference);
  form->MTMenus1->Selectedreference1->trigger();
  EXPECT_FALSE(EngineSettings(*form, *form->TModelSection2d1, {}).SelectedReference);
}

// Five stations over a 100 ohm m half-space (TM and TE, 1e-4 to 1e-2 s) on the example
// line, the window's "F" pressed: the calculated sections hold the half-space's 100 ohm m
// and 45 degrees, the caption's error follows the shown type and mode, and each
// section has a colour scale of its own values.
class MTOverAHalfSpace : public MTMenuCommands {
 protected:
  void SetUp() override {
    ClearWindowFactories();
    RegisterWindowFactory("Tmtfrm", [] { return new Tmtfrm; });
    RegisterWindowFactory("Tstefrm", [] { return new Tstefrm; });
    CreateProgramWindows();
    previousShow_ = TMainForm::ShowModalWindow;
    previousChoose_ = TMTMenus::ChooseMTFile;
    TMainForm::ShowModalWindow = [](QWidget&) {};
    TMTMenus::ChooseMTFile = [](TMainForm&) -> std::optional<std::string> { return chosenFile; };
    Create({}, {std::string(QV_SOURCE_DIR) + "/examples/wenner_ip_flat.qvd"});
    form->resize(1100, 800);
    form->show();
    QSignalSpy opened(form.get(), &TMainForm::CommandLineOpenDone);
    ASSERT_TRUE(opened.wait(60000));
    TTModelSection2d& section = *form->TModelSection2d1;
    for (arofdoubleM& column : section.ValueLayers[0])
      for (double& v : column) v = 100.0;
    form->flags.ModelChanged = true;
    Load("mt_half_space.m2d", Stations());
    window = qobject_cast<Tmtfrm*>(ProgramWindow("Tmtfrm"));
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(form->methods.mt.Stations.Length(), 5);
  }
  void TearDown() override {
    TMainForm::ShowModalWindow = previousShow_;
    TMTMenus::ChooseMTFile = previousChoose_;
    MainFormTest::TearDown();
    DestroyProgramWindows();
    ClearWindowFactories();
  }
  // Five stations reading the half-space; station `distorted` reads its apparent
  // resistivities of both modes `factor` times.
  static std::string Stations(int distorted = -1, int factor = 1) {
    std::string text = "periods\n0.0001 0.0003 0.001 0.003 0.01\n";
    for (int i = 0; i < 5; ++i) {
      const std::string rho = std::to_string(i == distorted ? 100 * factor : 100);
      std::string rhos;
      for (int f = 0; f < 5; ++f) rhos += " " + rho;
      text += "{\nS" + std::to_string(i) + "\n" + std::to_string(0.015 + 0.01 * i) + " 0\n";
      text += "ro_a_tm" + rhos + "\nphi_tm 45 45 45 45 45\n";
      text += "ro_a_te" + rhos + "\nphi_te 45 45 45 45 45\n}\n";
    }
    return text;
  }
  double CaptionError() const {
    const QString caption = window->windowTitle();
    const int at = caption.indexOf("error=");
    return at < 0 ? -1.0 : caption.mid(at + 6).toDouble();
  }
  Tmtfrm* window = nullptr;

 private:
  void (*previousShow_)(QWidget&) = nullptr;
  std::optional<std::string> (*previousChoose_)(TMainForm&) = nullptr;
};

TEST_F(MTOverAHalfSpace, TheForwardGivesTheHalfSpaceInBothModesAndTheCaptionFollowsTheButtons) {
  MarkupTextDrawer markup;
  const platform::ChartTextDrawer* plain = platform::SetChartTextDrawer(&markup);
  window->resize(700, 600);
  window->show();
  for (QToolButton* mode : {window->SpeedButton3, window->SpeedButton5}) {  // "Tm", "Te"
    SCOPED_TRACE(mode->text().toStdString());
    mode->click();
    window->SpeedButton1->click();  // "r"
    // Nothing calculated yet in this mode: no error, and no picture of the other mode's.
    EXPECT_EQ(window->windowTitle().toStdString(), "MT data");
    EXPECT_TRUE(window->PseudoSection2d2->ImageTool->Picture().isNull());
    window->SpeedButton6->click();  // "F"
    const int m = window->MTMode;
    // The engine against the closed form; its accuracy at the longest period is the
    // mesh padding's, of the solver.
    double sum = 0.0;
    int count = 0;
    for (const tstation& st : form->methods.mt.Stations)
      for (int f = 0; f < st.rhoCalculated[m].Length(); ++f) {
        const double rho = st.rhoCalculated[m][f];
        ASSERT_NE(rho, NoValue) << "station " << st.name << " period " << f;
        EXPECT_NEAR(rho, 100.0, 5.0) << "station " << st.name << " period " << f;
        EXPECT_NEAR(st.phaseCalculated[m][f], 45.0, 2.5) << "station " << st.name;
        sum += std::fabs(rho - 100.0) / std::max(rho, 100.0);
        ++count;
      }
    // The section shows every value as the engine gave it, the caption their error.
    TPseudoSection2d& calculated = *window->PseudoSection2d2;
    ASSERT_EQ(calculated.PointCount - 1, 25);
    for (int p = 1; p < calculated.PointCount; ++p)
      EXPECT_NEAR(calculated.Vertices[p].Value, 100.0, 5.0);
    const double error = CaptionError();
    EXPECT_NEAR(error, 100.0 * sum / count, 0.1);
    EXPECT_LT(error, 2.0);
    // The observed pane is one value; the response within 5 % of it takes its colour: no
    // level of the shared scale runs through 100.
    ASSERT_TRUE(window->PseudoSection2d1->ConstantValues);
    const std::int32_t one = window->PseudoSection2d1->ColorOfValue(100.0);
    for (int p = 1; p < calculated.PointCount; ++p)
      EXPECT_EQ(calculated.ColorOfValue(calculated.Vertices[p].Value), one)
          << calculated.Vertices[p].Value;
    // The phase: its own scale around 45 degrees, its own error in the caption.
    window->SpeedButton2->click();  // "f"
    EXPECT_FALSE(calculated.LogScale);
    EXPECT_TRUE(window->PseudoSection2d1->ConstantValues);
    EXPECT_LT(window->PseudoSection2d1->ScaleMin, 45.0);
    EXPECT_GT(window->PseudoSection2d1->ScaleMax, 45.0);
    EXPECT_LT(window->PseudoSection2d1->ScaleMax, 100.0);
    EXPECT_NE(CaptionError(), error);
    EXPECT_LT(CaptionError(), 5.0);
    QApplication::processEvents();
    const QImage picture = window->grab().toImage();
    ASSERT_TRUE(
        picture.save(QString(QV_BINARY_DIR) + "/mt_half_space_" + mode->text() + ".png", "PNG"));
    // The calculated pane shows coloured points, not an empty frame.
    const QRect plot = calculated.PlotRect().translated(calculated.mapTo(window, QPoint(0, 0)));
    int coloured = 0;
    for (int y = plot.top() + 2; y < plot.bottom() - 2; y += 3)
      for (int x = plot.left() + 2; x < plot.right() - 2; x += 3)
        if (picture.pixelColor(x, y).saturation() > 60) ++coloured;
    EXPECT_GT(coloured, 50);
  }
  platform::SetChartTextDrawer(plain);
}

// The window left open while a joint run with MT goes: its calculated section follows
// the run without a click, the half-space's 100 ohm m at every station and period.
TEST_F(MTOverAHalfSpace, AnOpenWindowFollowsAJointInversion) {
  TMTMenus& menus = *form->MTMenus1;
  MTStore& mt = form->methods.mt;
  for (QAction* item : {menus.IvertMTdata1, menus.Mmode1})
    if (!item->isChecked()) item->trigger();
  ASSERT_TRUE(mt.IvertMTdata1 && mt.Mmode1);
  window->resize(700, 600);
  window->SpeedButton3->click();  // "Tm"
  window->SpeedButton1->click();  // "r"
  ASSERT_TRUE(window->isVisible());
  EXPECT_EQ(window->PseudoSection2d2->PointCount - 1, 0);
  form->inversion.IterNumb = 1;
  form->inversion.UseIterNumb = true;
  form->abcToolbarButton1Click();
  EXPECT_TRUE(messages.Messages().empty()) << messages.Messages()[0];
  const TPseudoSection2d& calculated = *window->PseudoSection2d2;
  ASSERT_EQ(calculated.PointCount - 1, 25);
  for (int p = 1; p < calculated.PointCount; ++p)
    EXPECT_NEAR(calculated.Vertices[p].Value, 100.0, 5.0) << "point " << p;
  EXPECT_TRUE(window->windowTitle().startsWith("MT data, error="))
      << window->windowTitle().toStdString();
  EXPECT_LT(CaptionError(), 5.0);
  MarkupTextDrawer markup;
  const platform::ChartTextDrawer* plain = platform::SetChartTextDrawer(&markup);
  QApplication::processEvents();
  EXPECT_TRUE(window->grab().toImage().save(QString(QV_BINARY_DIR) + "/mt_after_joint_run.png"));
  platform::SetChartTextDrawer(plain);
}

// Station S2 reads twice the half-space's apparent resistivity in both modes, as a
// galvanic distortion does. Inverted jointly "With static shifts", the station's shifts
// take up most of ln 2 (the engine's tests hold the figure; here the line's own
// resistivity data pull the model as well), and the calculated section of the MT window
// shows the station's curves shifted onto its readings.
TEST_F(MTOverAHalfSpace, AJointInversionWithStaticShiftsShowsTheShiftedCurves) {
  MarkupTextDrawer markup;
  const platform::ChartTextDrawer* plain = platform::SetChartTextDrawer(&markup);
  constexpr int kDistorted = 2;
  Load("mt_half_space_shifted.m2d", Stations(kDistorted, 2));
  ASSERT_EQ(form->methods.mt.Stations.Length(), 5);
  TMTMenus& menus = *form->MTMenus1;
  MTStore& mt = form->methods.mt;
  for (QAction* item : {menus.IvertMTdata1, menus.Mmode1, menus.Emode1, menus.Withstaticshifts1})
    if (!item->isChecked()) item->trigger();
  ASSERT_TRUE(mt.IvertMTdata1 && mt.Mmode1 && mt.Emode1 && mt.WithStaticShifts);
  // The MT data weighted well above the shifts' damping.
  messages.InputNext("10");
  menus.SetweightofMT1->trigger();
  ASSERT_DOUBLE_EQ(mt.Weight, 10.0);
  form->inversion.IterNumb = 3;
  form->inversion.UseIterNumb = true;
  form->abcToolbarButton1Click();
  EXPECT_TRUE(messages.Messages().empty());

  window->resize(700, 600);
  window->show();
  for (int m = 0; m < 2; ++m) {
    SCOPED_TRACE("mode " + std::to_string(m));
    const tstation& station = mt.Stations[kDistorted];
    const double shift = station.staticShift[m];
    EXPECT_GT(shift, 0.8 * std::log(2.0));
    EXPECT_LT(shift, 1.05 * std::log(2.0));
    for (int s = 0; s < mt.Stations.Length(); ++s)
      if (s != kDistorted) {
        EXPECT_LT(std::abs(mt.Stations[s].staticShift[m]), 0.1) << "station " << s;
      }
    (m == 0 ? window->SpeedButton3 : window->SpeedButton5)->click();  // "Tm", "Te"
    window->SpeedButton1->click();                                    // "r"
    // The points run station by station, five periods each: the station's calculated
    // curve times e^shift, on its readings of 200 ohm m.
    const TPseudoSection2d& calculated = *window->PseudoSection2d2;
    ASSERT_EQ(calculated.PointCount - 1, 25);
    for (int f = 0; f < 5; ++f) {
      const double shown = calculated.Vertices[1 + 5 * kDistorted + f].Value;
      EXPECT_NEAR(shown, station.rhoCalculated[m][f] * std::exp(shift), 1e-6 * shown);
      EXPECT_NEAR(shown, 200.0, 20.0) << "period " << f;
    }
    QApplication::processEvents();
    ASSERT_TRUE(window->grab().toImage().save(
        QString(QV_BINARY_DIR) + "/mt_static_shifts_" + QString::number(m) + ".png", "PNG"));
  }
  platform::SetChartTextDrawer(plain);
}

}  // namespace
}  // namespace qv
