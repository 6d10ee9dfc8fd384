/*
 * Drives the gravity and magnetic submenu of the main form: its captions and ticks, the field
 * settings, the weight boxes, the text export, the curve window and the polygon inversion.
 * Commands are called on the form's menu object and act on the point store inside the form, which
 * the tests fill beforehand and read afterwards. Two static hooks stand in for modal windows and
 * for the export file dialog, and teardown puts the previous ones back. The first fixture leaves
 * creating the form to each test, while the second creates it with an example line and waits until
 * that is open.
 */
#include "platform/tests/test_paths.h"
#include <QAction>
#include <QCheckBox>
#include <QImage>
#include <QMenu>
#include <QSignalSpy>
#include <QToolButton>

#include "mainwindow/ui/gravimag_menus.h"
#include "mainwindow/ui/polygon_mode_menus.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "mainwindow/ui/window_registry.h"
#include "methods/ui/gm_settings_window.h"
#include "methods/ui/gm_window.h"
#include "modeltools/ui/polygon_chart.h"
#include "platform/chart/chart_text.h"
#include "sections/ui/markup_text_drawer.h"
#include "sections/ui/model_section.h"

namespace qv {
namespace {

// The hooks are plain function pointers, so their lambdas cannot capture and have to pass data
// through globals. An empty value here plays a cancelled file dialog.
std::optional<std::string> exportFile;
int settingsShown = 0;

obs Point(double pos, double grav, double mag) {
  obs p;
  p.Pos = pos;
  p.X = pos;
  p.GravObs = grav;
  p.MagObs = mag;
  p.GravCalc = p.MagCalc = NoValue;
  return p;
}

class GravimagMenuCommands : public testing::MainFormTest {
 protected:
  void SetUp() override {
    previousShow_ = TMainForm::ShowModalWindow;
    previousExport_ = TGravimagMenus::ChooseExportFile;
    settingsShown = 0;
    TMainForm::ShowModalWindow = [](QWidget& w) {
      if (qobject_cast<TFMsetup*>(&w)) ++settingsShown;
    };
    TGravimagMenus::ChooseExportFile = [](TMainForm&) { return exportFile; };
  }
  void TearDown() override {
    TMainForm::ShowModalWindow = previousShow_;
    TGravimagMenus::ChooseExportFile = previousExport_;
    MainFormTest::TearDown();
  }
  TGravimagMenus& menus() { return *form->GravimagMenus1; }
  survey& store() { return form->methods.gravityMagnetic; }
  std::string Folder() {
    // The folder carries the name of the running test, so tests do not overwrite each other's
    // files.
    const std::string dir = std::string(QV_BINARY_DIR) + "/gravimag_" +
                            ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(dir);
    return dir;
  }

 private:
  void (*previousShow_)(QWidget&) = nullptr;
  std::optional<std::string> (*previousExport_)(TMainForm&) = nullptr;
};

TEST_F(GravimagMenuCommands, TheSubmenuHoldsTheTwelveCommands) {
  Create();
  ASSERT_NE(menus().GraviMagnetic1, nullptr);
  QStringList captions;
  for (QAction* a : menus().GraviMagnetic1->actions()) captions << a->text();
  // Captions are compared exactly, in menu order, including the trailing space of the second one.
  EXPECT_EQ(captions, (QStringList{"Load new data", "Add new data ", "Save data", "Field settings",
                                   "Subtract median grav", "Subtract median mag", "Inversion",
                                   "Invert gravity", "Invert magnetic", "Set weight of gravity",
                                   "Set weight of magnetic", "Diplay GM window"}));
  menus().Options1Click();  // mesh mode: no polygon inversion, no layered switches
  EXPECT_FALSE(menus().Inversion1->isVisible());
  EXPECT_FALSE(menus().Invertgravity1->isVisible());

  // Ticks are read only with a survey of their kind.
  menus().Invertgravity1->trigger();
  // The action's own tick and the answer of InvertGravity() are separate: the tick is already on
  // here, but the answer stays false until the store has a gravity survey.
  EXPECT_TRUE(menus().Invertgravity1->isChecked());
  EXPECT_FALSE(menus().InvertGravity());
  store().GravitySurvey = true;
  EXPECT_TRUE(menus().InvertGravity());
  menus().Invertgravity1->trigger();
  EXPECT_FALSE(menus().InvertGravity());
}

TEST_F(GravimagMenuCommands, TheProgramsWindowsServeTheCommandsAndOutliveTheForm) {
  ClearWindowFactories();
  RegisterGMWindows();
  CreateProgramWindows();
  Create();
  // The program windows are created before the form, and the menus must hand out those same
  // instances instead of making their own.
  EXPECT_EQ(&menus().Window(), ProgramWindow("Tgmfrm"));
  EXPECT_EQ(&menus().SettingsWindow(), ProgramWindow("TFMsetup"));
  EXPECT_EQ(menus().SettingsWindow().MagWindow, ProgramWindow("Tmagfrm"));
  form.reset();  // the windows stay, without their ties to the form
  EXPECT_EQ(qobject_cast<Tgmfrm*>(ProgramWindow("Tgmfrm"))->Host, nullptr);
  EXPECT_EQ(qobject_cast<TFMsetup*>(ProgramWindow("TFMsetup"))->Store, nullptr);
  // With Host already null, this double click has to return without reaching for the destroyed
  // form.
  qobject_cast<Tgmfrm*>(ProgramWindow("Tgmfrm"))->Chart1DblClick();
  DestroyProgramWindows();
  ClearWindowFactories();
}

TEST_F(GravimagMenuCommands, FieldSettingsDeriveDefaultsOnceAndShowTheWindow) {
  Create();
  menus().Fieldsettings1Click();  // no points: nothing
  EXPECT_EQ(settingsShown, 0);
  EXPECT_TRUE(store().GMFieldSettings.IsEmpty());

  store().MagneticSurvey = true;
  // The readings lie 10 either side of 50000, so the field derived from them is 50000 whether it
  // is taken as a mean or as a median.
  store().GMPoints = DynArray<obs>{Point(0, NoValue, 50010), Point(10, NoValue, 49990)};
  // The line runs from x = 1000 back to 0, against the x axis, which gives an azimuth of -90 and
  // not 270.
  form->raw.GeoCoords = arofcomplexM{{1000, 0}, {0, 0}};
  menus().Fieldsettings1Click();
  EXPECT_EQ(settingsShown, 1);
  EXPECT_EQ(store().GMFieldSettings[gmsetting::Azimuth], -90);
  EXPECT_EQ(store().GMFieldSettings[gmsetting::AddField], 0);
  EXPECT_EQ(store().GMFieldSettings[gmsetting::Field], 50000);  // shown, so set
  EXPECT_FALSE(menus().SettingsWindow().CheckBox3->isChecked());

  // "Subtract median mag" leaves anomalies: nothing to add to them.
  store().GMFieldSettings[gmsetting::AddField] = 1;
  menus().Subtractmedianmag1Click();
  EXPECT_EQ(store().GMFieldSettings[gmsetting::AddField], 0);
}

TEST_F(GravimagMenuCommands, WeightBoxesKeepTheWeightForTextThatIsNoNumber) {
  Create();
  messages.Reset();
  form->joint.WeightGravity = 3;
  messages.InputNext("heavy");
  menus().Setweightofgravity1Click();
  EXPECT_EQ(form->joint.WeightGravity, 3);
  // One message for the text that is no number. The same count at the end of the test shows that
  // neither the valid entry nor the cancelled box added another.
  EXPECT_EQ(messages.Messages().size(), 1u);
  messages.InputNext("0.25");
  menus().Setweightofmagnetic1Click();
  EXPECT_EQ(form->joint.WeightMagnetic, 0.25);
  form->joint.WeightMagnetic = 0.123456;  // proposed rounded as "0.1"
  messages.InputNext(std::nullopt);       // cancelled: the weight stays exactly
  menus().Setweightofmagnetic1Click();
  EXPECT_EQ(form->joint.WeightMagnetic, 0.123456);
  EXPECT_EQ(messages.Messages().size(), 1u);
}

TEST_F(GravimagMenuCommands, SaveDataReplacesTheTextFile) {
  Create();
  store().GMPoints = DynArray<obs>{Point(1.5, 0.5, NoValue)};
  const std::string dir = Folder();
  exportFile = dir + "/gm.dat";
  // The old text is longer than the new, so a write that did not truncate would leave a tail
  // behind. The temporary stream closes at the end of this statement, which puts the content on
  // disk before the command runs.
  std::ofstream(dir + "/gm.txt") << "old content that is longer than the new one, by far, really\n";
  menus().Savedata1Click();
  std::ifstream in(dir + "/gm.txt");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, GMExportText(store()));
  // Searching from position 0 and expecting 0 is a test for a prefix: the magnetic heading comes
  // first, then the gravity one. The chosen name ended in .dat, yet the text goes to .txt and no
  // .dat file appears.
  EXPECT_EQ(text.rfind("distance west nord magO magC\ndistance west nord gravO gravC\n", 0), 0u);
  EXPECT_FALSE(std::filesystem::exists(dir + "/gm.dat"));
  exportFile.reset();
}

// The window over a loaded line: curves on both axes and, in mesh mode, the density
// section of the joint run below them; then the polygon inversion between two undo states.
class GravimagWithData : public GravimagMenuCommands {
 protected:
  void SetUp() override {
    GravimagMenuCommands::SetUp();
    Create({}, {std::string(QV_SOURCE_DIR) + "/examples/wenner_ip_flat.qvd"});
    form->resize(1100, 800);
    form->show();
    QSignalSpy opened(form.get(), &TMainForm::CommandLineOpenDone);
    ASSERT_TRUE(opened.wait(60000));
  }
};

TEST_F(GravimagWithData, WindowShowsBothCurvesAndTheDensitySection) {
  const TTModelSection2d& model = *form->TModelSection2d1;
  ASSERT_GE(model.XNodes.Length(), 3);
  const double x0 = model.XNodes[0], x1 = model.XNodes.back();
  store().GravitySurvey = store().MagneticSurvey = true;
  DynArray<obs> points;
  for (int i = 0; i <= 20; ++i) {
    // Here the half-width is a sixth of the line, so u runs from -3 at the first point to 3 at the
    // last.
    const double x = x0 + (x1 - x0) * i / 20.0, u = (x - (x0 + x1) / 2) / ((x1 - x0) / 6);
    obs p = Point(x, 0.4 / (1 + u * u), 30 * u / (1 + u * u));
    p.GravCalc = 0.35 / (1 + u * u);
    p.MagCalc = 27 * u / (1 + u * u);
    points.Append(p);
  }
  store().GMPoints = points;
  const int columns = model.XNodes.Length() - 1, rows = model.ZNodes.Length() - 1;
  ararofdoubleM grid(columns);
  for (int c = 0; c < columns; ++c) {
    grid[c] = arofdoubleM(rows);
    const double x = (model.XNodes[c] + model.XNodes[c + 1]) / 2;
    for (int r = 0; r < rows; ++r) {
      const double z = (model.ZNodes[r] + model.ZNodes[r + 1]) / 2;
      // A block of 0.3 reaching an eighth of the line to each side of the centre and down to half
      // the model depth, judged by cell centres; the cells around it are zero.
      grid[c][r] =
          std::abs(x - (x0 + x1) / 2) < (x1 - x0) / 8 && z < model.ZNodes.back() / 2 ? 0.3 : 0.0;
    }
  }
  // The grid and the gravity tick are set by hand in place of a joint run, and before the window
  // is shown, since the section below the curves is expected to come from them.
  form->kept.JointGrids[2] = grid;
  form->kept.menus.Gravitydata1 = true;

  MarkupTextDrawer markup;
  platform::SetChartTextDrawer(&markup);
  menus().DiplayGMwindow1Click();
  Tgmfrm& w = menus().Window();
  ASSERT_TRUE(w.isVisible());
  w.resize(900, 700);
  QApplication::processEvents();
  EXPECT_GT(w.abcBiSplit1->sizes()[1], 0);  // mesh mode: the section shows
  EXPECT_EQ(w.Curves[gmcurve::MagCalculated]->Count(), 21);
  EXPECT_EQ(w.Chart1->BottomAxis().Minimum(), model.BottomAxis().Minimum());

  // A double click in mesh mode computes nothing.
  store().GMPoints[0].GravCalc = 7;
  w.Chart1DblClick();
  EXPECT_EQ(store().GMPoints[0].GravCalc, 7);
  // Puts back the value the loop gave the first point: u = -3 there, so 1 + u * u is 10. The
  // picture saved below then shows the smooth curve.
  store().GMPoints[0].GravCalc = 0.35 / 10;
  menus().DiplayGMwindow1Click();
  QApplication::processEvents();
  const bool saved = w.grab().toImage().save(QString(QV_BINARY_DIR) + "/gm-window.png");
  platform::SetChartTextDrawer(nullptr);
  EXPECT_TRUE(saved);
}

TEST_F(GravimagWithData, InversionWithoutSurveysOnlyPushesTwoUndoStates) {
  form->PolygonModeMenus1->SpeedButton9->click();
  ASSERT_TRUE(form->PolygonChartVisible);
  QApplication::processEvents();
  // The point has no observed values and neither survey flag is set here, so there is nothing for
  // the inversion to fit.
  store().GMPoints = DynArray<obs>{Point(10, NoValue, NoValue)};
  menus().Options1Click();
  EXPECT_TRUE(menus().Inversion1->isVisible());
  TPolygonChart& chart = *form->PolygonChart1;
  const int stamp = chart.UndoRing.CurrentStamp();
  menus().Inversion1Click();
  // One state is pushed before the inversion and one after it, even when nothing was inverted, so
  // the stamp moves by two.
  EXPECT_EQ(chart.UndoRing.CurrentStamp(), stamp + 2);
  EXPECT_TRUE(form->isEnabled());
}

}  // namespace
}  // namespace qv
