#include "platform/tests/test_paths.h"
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QToolButton>
#include <filesystem>
#include <fstream>

#include "engine/res_forward_invers.h"
#include "mainwindow/ui/layered_menus.h"
#include "mainwindow/ui/line_plan_link.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/tdem_cone_window.h"
#include "mainwindow/ui/tem_menus.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "mainwindow/ui/window_registry.h"
#include "methods/ui/tdem_plot_window.h"
#include "platform/chart/chart_export.h"
#include "sections/ui/model_section.h"
#include "survey/ui/projection_window.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Two time-domain stations (100 m square loops, one receiver, one waveform), 0 and 50 m
// along the line.
std::string TwoStations() {
  auto station = [](const std::string& title, const std::string& coords) {
    return "title " + title + "\n" + coords +
           "\n3\n10 0\nside 100\n1 0\nreceiver 2\n10 0\nside 1\n1\n1\n1 1 0.01\ndata follows\n"
           "sweep time(msec) u(mv) weight\n1 1.0 2.0 1\n1 2.0 1.0 1\n";
  };
  return "TEM3 time domain\n2\n" + station("A", "0 0") + station("B", "30 40");
}

std::vector<std::string> chosen;
int projectionsShown = 0;
std::string coneTop, coneBottom;
int coneUnits = 0;

class TEMMenus : public testing::MainFormTest {
 protected:
  void SetUp() override {
    ClearWindowFactories();
    RegisterTEMWindows();
    RegisterModelToolWindows();
    RegisterLinePlanWindows();
    CreateProgramWindows();
    projectionsShown = 0;
    previousShow_ = TMainForm::ShowModalWindow;
    previousChoose_ = TTEMMenus::ChooseTEMFiles;
    TTEMMenus::ChooseTEMFiles = [](TMainForm&) { return chosen; };
    TMainForm::ShowModalWindow = [](QWidget& window) {
      if (auto* projection = qobject_cast<Tprfrm1*>(&window)) {
        ++projectionsShown;
        projection->ApplyButton->trigger();
      }
      if (auto* cone = qobject_cast<Tfrmtdemcn*>(&window)) {
        cone->Edit1->setText(QString::fromStdString(coneTop));
        cone->Edit2->setText(QString::fromStdString(coneBottom));
        cone->ComboBox1->setCurrentIndex(coneUnits);
      }
    };
    if (Example().empty())
      Create();
    else
      Create({}, {std::string(QV_SOURCE_DIR) + "/examples/" + Example()});
    dir_ = fs::path(QV_BINARY_DIR) / "tem_menus" /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    if (Example().empty()) form->TModelSection2d1->XNodes = arofdoubleM{0.0, 25.0, 50.0, 100.0};
  }
  void TearDown() override {
    TMainForm::ShowModalWindow = previousShow_;
    TTEMMenus::ChooseTEMFiles = previousChoose_;
    MainFormTest::TearDown();
    DestroyProgramWindows();
    ClearWindowFactories();
  }
  std::string Write(const std::string& name, const std::string& text) {
    const fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
  TTEMMenus& menus() { return *form->TEMMenus1; }
  virtual std::string Example() const { return {}; }

 private:
  fs::path dir_;
  void (*previousShow_)(QWidget&) = nullptr;
  std::vector<std::string> (*previousChoose_)(TMainForm&) = nullptr;
};

TEST_F(TEMMenus, LoadingReadsTheStationsIntoTheStateAndShowsThePlot) {
  chosen = {Write("line1.TDF", TwoStations())};
  menus().LoadTDEMdata1->trigger();
  EXPECT_FALSE(form->flags.HasTDEM);  // no measured data yet: nothing read
  EXPECT_EQ(form->methods.tdem.Data.TEMProfile.TEMStations.Length(), 0);

  form->flags.HasData = true;
  menus().LoadTDEMdata1->trigger();
  ASSERT_TRUE(form->flags.HasTDEM) << (messages.Messages().empty() ? "" : messages.Messages()[0]);
  EXPECT_TRUE(menus().LoadTDEMdata1->isChecked());
  const tem::arStationData& st = form->methods.tdem.Data.TEMProfile.TEMStations;
  ASSERT_EQ(st.Length(), 2);
  EXPECT_DOUBLE_EQ(st[1].Position, 50.0);
  Ttdfrm* window = menus().Window();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->ObsCurves.Series.size(), 2u);
  EXPECT_FALSE(window->Chart1->BottomAxis().Automatic());
  EXPECT_EQ(window->Chart1->BottomAxis().Minimum(), form->TModelSection2d1->BottomAxis().Minimum());
  EXPECT_EQ(window->Chart1->MarginLeft, form->TModelSection2d1->MarginLeft);
  // The plot writes the values under the mouse into the main window's status bar.
  window->Chart1->UpdateLayout();
  window->Chart1MouseMove(QPointF(window->Chart1->BottomAxis().ValueToPixel(40), 50));
  EXPECT_EQ(form->StatusText(1).section(' ', 0, 0).toStdString(), "40");

  // A damaged file: a message naming it, the stations read before kept.
  messages.Reset();
  chosen = {Write("broken.tdf", "TEM3 time domain\n1000000000\ntitle A\n0 0\n")};
  menus().LoadTDEMdata1->trigger();
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_NE(messages.Messages()[0].find("broken.tdf"), std::string::npos);
  EXPECT_TRUE(form->flags.HasTDEM);
  EXPECT_EQ(form->methods.tdem.Data.TEMProfile.TEMStations.Length(), 2);

  // A name of neither kind reads nothing and says nothing.
  messages.Reset();
  chosen = {Write("notes.txt", TwoStations())};
  menus().LoadTDEMdata1->trigger();
  EXPECT_TRUE(messages.Messages().empty());
}

// Stations at map points go onto the profile line (0, 0)-(100, 0) through "Data
// projection": the one at (50, -20) lands at 50 m.
TEST_F(TEMMenus, StationsAtMapPointsAreProjectedOntoTheLine) {
  form->flags.HasData = true;
  form->raw.GeoCoords = arofcomplexM{{0, 0}, {100, 0}};
  auto station = [](const std::string& title, const std::string& coords) {
    return "title " + title + "\n" + coords +
           "\n3\n10 0\nside 100\n1 0\nreceiver 2\n10 0\nside 1\n1\n1\n1 1 0.01\ndata "
           "follows\nsweep time(msec) u(mv) weight\n1 1.0 2.0 1\n";
  };
  chosen = {
      Write("map.tdf", "TEM3 time domain\n2\n" + station("A", "20 10") + station("B", "50 -20"))};
  menus().LoadTDEMdata1->trigger();
  ASSERT_TRUE(form->flags.HasTDEM);
  EXPECT_EQ(projectionsShown, 1);
  const tem::arStationData& st = form->methods.tdem.Data.TEMProfile.TEMStations;
  ASSERT_EQ(st.Length(), 2);
  EXPECT_NEAR(st[0].Position, 20.0, 1e-6);
  EXPECT_NEAR(st[1].Position, 50.0, 1e-6);
}

TEST_F(TEMMenus, SeveralUsfFilesAreReadTogether) {
  auto usf = [](const std::string& name, const std::string& x) {
    return "/soundings: 1\n/loop_size: 40, 40\n/voltage_units: uv/m2\n/current: 1\n"
           "/location: " +
           x + ", 0, 0\n/array: central loop\n/sounding_name: " + name +
           "\n/points: 1\ntime, voltage, error\n0.0001, 2.0, 0\n";
  };
  form->flags.HasData = true;
  chosen = {Write("east.USF", usf("e", "60")), Write("west.usf", usf("w", "10"))};
  menus().LoadTDEMdata1->trigger();
  ASSERT_TRUE(form->flags.HasTDEM) << (messages.Messages().empty() ? "" : messages.Messages()[0]);
  const tem::arStationData& st = form->methods.tdem.Data.TEMProfile.TEMStations;
  ASSERT_EQ(st.Length(), 2);
  EXPECT_DOUBLE_EQ(st[0].Position, 10.0);
  EXPECT_DOUBLE_EQ(st[1].Position, 60.0);
}

TEST_F(TEMMenus, SettingsTakeOnlyValidEntries) {
  double& factor = form->methods.tdem.Model.TEMDataFactor;
  for (const auto& [text, expected] : std::vector<std::pair<std::string, double>>{
           {"0.0005", 1.0}, {"1000", 1000.0}, {"abc", 1000.0}, {"0.001", 0.001}}) {
    messages.InputNext(text);
    menus().Datafactor1->trigger();
    EXPECT_DOUBLE_EQ(factor, expected) << text;
  }
  form->joint.WeightTDEM = 2.0;
  messages.InputNext("x");
  menus().SetweightofTDEM1->trigger();
  EXPECT_DOUBLE_EQ(form->joint.WeightTDEM, 2.0);  // not a number: the weight stays
  messages.InputNext("5");
  menus().SetweightofTDEM1->trigger();
  EXPECT_DOUBLE_EQ(form->joint.WeightTDEM, 5.0);

  tem::TEMConeSettings& cone = form->methods.tdem.Cone;
  coneTop = "50", coneBottom = "300", coneUnits = 0;
  menus().DEMcone1->trigger();
  EXPECT_DOUBLE_EQ(cone.TEMConeTop, 0.5);
  EXPECT_DOUBLE_EQ(cone.TEMConeBottom, 3.0);
  coneUnits = 1;
  menus().DEMcone1->trigger();
  EXPECT_TRUE(cone.TEMConeInMeters);
  EXPECT_DOUBLE_EQ(cone.TEMConeTop, 50.0);
  coneTop = "0";  // below 1: refused, nothing changes
  coneUnits = 0;
  menus().DEMcone1->trigger();
  EXPECT_TRUE(cone.TEMConeInMeters);
  EXPECT_DOUBLE_EQ(cone.TEMConeTop, 50.0);

  menus().InvertTDEMdata1->trigger();
  EXPECT_TRUE(form->methods.tdem.InvertTDEMdata1);
  menus().DPparameter1->trigger();
  EXPECT_TRUE(form->methods.tdem.DPParameter);
}

TEST_F(TEMMenus, TheConeIsOfferedInMeshModeOnly) {
  menus().DEMdata1Click();
  EXPECT_TRUE(menus().DEMcone1->isVisible());
  form->TModelSection2d1->LayeredMode = true;
  menus().DEMdata1Click();
  EXPECT_FALSE(menus().DEMcone1->isVisible());
}

// Mesh mode: the stations' layered models come from the section's resistivities.
TEST_F(TEMMenus, ADoubleClickInMeshModeComputesTheStations) {
  form->flags.HasData = true;
  chosen = {Write("line1.tdf", TwoStations())};
  menus().LoadTDEMdata1->trigger();
  ASSERT_TRUE(form->flags.HasTDEM);
  form->flags.HasData = false;  // no resistivity data: no forward run first
  TTModelSection2d& section = *form->TModelSection2d1;
  section.SetMesh(arofdoubleM{0.0, 25.0, 50.0, 100.0}, arofdoubleM{0.0, 10.0, 30.0, 60.0}, {},
                  100.0);
  for (int r = 0; r <= section.LastRow; ++r) section.ValueLayers[0][1][r] = 20.0 * (r + 1);
  messages.Reset();
  Ttdfrm* window = menus().Window();
  ASSERT_NE(window, nullptr);
  window->Chart1DblClick();
  EXPECT_TRUE(messages.Messages().empty()) << messages.Messages()[0];
  const tem::StationData& st = form->methods.tdem.Data.TEMProfile.TEMStations[0];
  EXPECT_TRUE(st.Computed);
  ASSERT_EQ(st.Resistivities.Length(), 3);
  // Cones of a quarter of the station distance at the top: each station's top layer is
  // the column under it, the half-space of the station at 0 reaches the next column.
  const tem::StationData& second = form->methods.tdem.Data.TEMProfile.TEMStations[1];
  EXPECT_NEAR(st.Resistivities[0], 100.0, 1e-9);
  EXPECT_NEAR(second.Resistivities[0], 20.0, 1e-9);
  EXPECT_GT(st.Resistivities[2], 60.0);
  EXPECT_LT(st.Resistivities[2], 100.0);
  ASSERT_FALSE(window->CalcCurves.Series.empty());
  EXPECT_GT(window->CalcCurves.Series[0]->Count(), 0);
  // The section was never drawn here: the plot gets the stations' range itself.
  window->Chart1->BottomAxis().SetMinMax(-10.0, 60.0);
  window->show();
  EXPECT_TRUE(platform::SaveChartImage(
      *window->Chart1,
      QString::fromStdString((fs::path(QV_BINARY_DIR) / "tdem_mesh_plot.png").string()),
      QSize(700, 420)));
}

// "Invert only visible data": the plot's hidden channels reach the next run's weights.
TEST_F(TEMMenus, TheShownChannelsReachTheInversion) {
  form->flags.HasData = true;
  chosen = {Write("line1.tdf", TwoStations())};
  menus().LoadTDEMdata1->trigger();
  ASSERT_TRUE(form->flags.HasTDEM);
  Ttdfrm* window = menus().Window();
  ASSERT_NE(window, nullptr);
  // Pressing on channel 1's curve leaves it alone in view while the button is down.
  ASSERT_EQ(window->ObsCurves.Series.size(), 2u);
  window->Chart1ClickSeries(*window->ObsCurves.Series[0], Qt::LeftButton, Qt::NoModifier);
  ResForwardInvers calc(1);
  menus().HandOverShownChannels(calc);
  EXPECT_TRUE(calc.jointRows.temWindowVisible);
  ASSERT_EQ(calc.jointRows.temHiddenCurves.Length(), 2);
  EXPECT_FALSE(calc.jointRows.temHiddenCurves[0]);
  EXPECT_TRUE(calc.jointRows.temHiddenCurves[1]);
  window->hide();
  menus().HandOverShownChannels(calc);
  EXPECT_FALSE(calc.jointRows.temWindowVisible);
  EXPECT_FALSE(calc.jointRows.temHiddenCurves[1]);
}

// On the example line: the main window's forward run and its inversion give the
// stations their responses, which the plot draws in red.
class TEMOnALine : public TEMMenus {
 protected:
  std::string Example() const override { return "wenner_ip_flat.qvd"; }
  void Open() {
    form->resize(1100, 800);
    form->show();
    QSignalSpy opened(form.get(), &TMainForm::CommandLineOpenDone);
    ASSERT_TRUE(opened.wait(60000));
    chosen = {Write("line.tdf", TwoStations())};
    menus().LoadTDEMdata1->trigger();
    ASSERT_TRUE(form->flags.HasTDEM);
  }
  int CalculatedPoints() {
    Ttdfrm* window = menus().Window();
    int n = 0;
    for (platform::LineSeries* s : window->CalcCurves.Series) n += s ? s->Count() : 0;
    return n;
  }
};

TEST_F(TEMOnALine, TheForwardRunDrawsTheCalculatedCurves) {
  Open();
  EXPECT_EQ(CalculatedPoints(), 0);
  form->SpeedButton6Click();  // "Forward problem"
  EXPECT_GT(CalculatedPoints(), 0);
  Ttdfrm* window = menus().Window();
  EXPECT_TRUE(window->windowTitle().startsWith("TDEM plot "));
  EXPECT_EQ(window->ObsCurves.Series[0]->Title.toStdString(), "ch1");  // the legend names channels
  EXPECT_TRUE(platform::SaveChartImage(
      *window->Chart1,
      QString::fromStdString((fs::path(QV_BINARY_DIR) / "tdem_after_forward.png").string()),
      QSize(700, 420)));
}

TEST_F(TEMOnALine, TheLayeredForwardDrawsTheCalculatedCurves) {
  Open();
  form->LayeredMenus1->SpeedButton22->click();  // "Layered mode"
  ASSERT_TRUE(form->TModelSection2d1->LayeredMode);
  menus().InvertTDEMdata1->trigger();
  form->SpeedButton6Click();
  EXPECT_GT(CalculatedPoints(), 0);
}

TEST_F(TEMOnALine, ALayeredJointInversionDrawsTheCalculatedCurves) {
  Open();
  form->LayeredMenus1->SpeedButton22->click();
  menus().InvertTDEMdata1->trigger();
  form->inversion.IterNumb = 1;
  form->inversion.UseIterNumb = true;
  form->abcToolbarButton1Click();
  EXPECT_GT(CalculatedPoints(), 0);
}

TEST_F(TEMOnALine, AJointInversionDrawsTheCalculatedCurves) {
  Open();
  menus().InvertTDEMdata1->trigger();
  form->inversion.IterNumb = 1;
  form->inversion.UseIterNumb = true;
  form->abcToolbarButton1Click();
  EXPECT_GT(CalculatedPoints(), 0);
}

}  // namespace
}  // namespace qv
