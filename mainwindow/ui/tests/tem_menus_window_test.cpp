#include "platform/tests/test_paths.h"
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QToolButton>
#include <complex>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "dataio/data_table_reader.h"
#include "engine/res_forward_invers.h"
#include "mainwindow/project_file.h"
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

// dBz/dt at the centre of a square loop of side `side` on a half-space of rho ohm·m, t s
// after a step switch-off of 1 A, in µV per unit receiver: the late-time closed form
// I A σ^{3/2} μ0^{5/2} / (20 π^{3/2} t^{5/2}) (z down).
double SquareLoopLateTime(double side, double rho, double t) {
  constexpr double kPi = 3.14159265358979323846;
  const double mu0 = 4e-7 * kPi;
  return 1e6 * side * side * std::pow(1 / rho, 1.5) * std::pow(mu0, 2.5) /
         (20 * std::pow(kPi, 1.5) * std::pow(t, 2.5));
}

constexpr double kTDTimes[] = {0.01, 0.02};  // s, late enough for the closed form

// Two time-domain stations, 0 and 50 m along the line: 100 m square loops switched off
// at once, a vertical receiver at the centre, reading a 100 ohm·m half-space.
std::string TwoStations() {
  auto station = [](const std::string& title, const std::string& coords) {
    std::ostringstream text;
    text.precision(12);
    text << "title " << title << "\n"
         << coords
         << "\n3\n10 0\nside 100\n1 0\n3\n10 0\n10 0\n1\n0\n0\ndata follows\n"
            "sweep time(msec) u(uv) weight\n";
    for (double t : kTDTimes)
      text << "1 " << 1000 * t << " " << SquareLoopLateTime(100, 100, t) << " 1\n";
    return text.str();
  };
  return "TEM3 time domain\n2\n" + station("A", "0 0") + station("B", "30 40");
}

// Hz of a vertical magnetic dipole on a half-space of conductivity sigma, source and
// receiver on the ground r apart, at f Hz (Ward and Hohmann 4.69), in the program's sign:
// -1/(4πr³) at low frequency.
std::complex<double> DipoleHz(double sigma, double r, double f) {
  constexpr double kPi = 3.14159265358979323846;
  const std::complex<double> i(0, 1);
  const std::complex<double> k =
      std::sqrt(std::complex<double>(0, -2 * kPi * f * 4e-7 * kPi * sigma));
  const std::complex<double> k2 = k * k, k3 = k2 * k;
  return (9.0 -
          (9.0 + 9.0 * i * k * r - 4.0 * k2 * r * r - i * k3 * r * r * r) * std::exp(-i * k * r)) /
         (2 * kPi * k2 * std::pow(r, 5));
}

// The phase as the frequency-domain soundings state it: atan(Im/Re) in degrees.
double SoundingPhase(std::complex<double> h) {
  return std::atan(h.imag() / h.real()) * 180 / 3.14159265358979323846;
}

constexpr double kFDPeriods[] = {1e-4, 1e-3, 1e-2};  // the second column: periods, s
constexpr double kFDOffset = 100.0;

// A frequency-domain ".tdf": stations at 20 and 50 m, each a vertical magnetic dipole
// source with a vertical receiver kFDOffset m away, reading the half-space of rho
// ohm·m at the three periods (modulus and phase of Hz).
std::string FrequencyStations(double rho) {
  std::ostringstream text;
  text.precision(12);
  text << "TEM3 freq\n2\n";
  for (const char* at : {"20", "50"}) {
    text << "title S" << at << "\n"
         << at << "\n0\n0 0\ndipole\n1 0\n3\n"
         << kFDOffset << " 0\n"
         << kFDOffset << " 0\n0\ndata follows\nn period(sec) mod phase\n";
    int n = 1;
    for (double T : kFDPeriods) {
      const std::complex<double> h = DipoleHz(1 / rho, kFDOffset, 1 / T);
      text << n++ << " " << T << " " << std::abs(h) << " " << SoundingPhase(h) << "\n";
    }
  }
  return text.str();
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

// A line at 30 degrees from (1000, 2000); USF soundings 10 m beside it at 20 and 50 m
// along it. "Data projection" puts them at 20 and 50 m, in the line's metres as it puts
// the ".tdf" stations; a single sounding is projected as well.
TEST_F(TEMMenus, UsfSoundingsAtMapPointsLandAtTheirDistancesAlongTheLine) {
  form->flags.HasData = true;
  const double c = std::cos(3.14159265358979323846 / 6), s = std::sin(3.14159265358979323846 / 6);
  form->raw.GeoCoords = arofcomplexM{{1000, 2000}, {1000 + 100 * c, 2000 + 100 * s}};
  auto usf = [&](const std::string& name, double along) {
    std::ostringstream text;
    text.precision(12);
    text << "/soundings: 1\n/loop_size: 40, 40\n/voltage_units: uv/m2\n/current: 1\n/location: "
         << 1000 + along * c - 10 * s << ", " << 2000 + along * s + 10 * c << ", 0\n"
         << "/array: central loop\n/sounding_name: " << name
         << "\n/points: 1\ntime, voltage, error\n0.0001, 2.0, 0\n";
    return text.str();
  };
  chosen = {Write("a.usf", usf("a", 20)), Write("b.usf", usf("b", 50))};
  menus().LoadTDEMdata1->trigger();
  ASSERT_TRUE(form->flags.HasTDEM) << (messages.Messages().empty() ? "" : messages.Messages()[0]);
  EXPECT_EQ(projectionsShown, 1);
  const tem::arStationData& st = form->methods.tdem.Data.TEMProfile.TEMStations;
  ASSERT_EQ(st.Length(), 2);
  EXPECT_NEAR(st[0].Position, 20.0, 1e-6);
  EXPECT_NEAR(st[1].Position, 50.0, 1e-6);

  chosen = {Write("single.usf", usf("alone", 20))};
  menus().LoadTDEMdata1->trigger();
  EXPECT_EQ(projectionsShown, 2);
  ASSERT_EQ(st.Length(), 1);
  EXPECT_NEAR(st[0].Position, 20.0, 1e-6);
  EXPECT_EQ(st[0].Easting, 0.0);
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
  void Open(const std::string& soundings = TwoStations()) {
    form->resize(1100, 800);
    form->show();
    QSignalSpy opened(form.get(), &TMainForm::CommandLineOpenDone);
    ASSERT_TRUE(opened.wait(60000));
    chosen = {Write("line.tdf", soundings)};
    menus().LoadTDEMdata1->trigger();
    ASSERT_TRUE(form->flags.HasTDEM);
  }
  int CalculatedPoints() {
    Ttdfrm* window = menus().Window();
    int n = 0;
    for (platform::LineSeries* s : window->CalcCurves.Series) n += s ? s->Count() : 0;
    return n;
  }
  // Pixels of the plot in the observed (dark) and the calculated (red) colour.
  static std::pair<int, int> CurvePixels(platform::Chart& chart, const QImage& picture) {
    int dark = 0, red = 0;
    const QRect plot = chart.PlotRect().adjusted(2, 2, -2, -2);
    for (int y = plot.top(); y < plot.bottom(); ++y)
      for (int x = plot.left(); x < plot.right(); ++x) {
        const QColor c = picture.pixelColor(x, y);
        if (c.red() > 180 && c.green() < 90 && c.blue() < 90) ++red;
        if (c.red() < 60 && c.green() < 60 && c.blue() < 60) ++dark;
      }
    return {dark, red};
  }
};

// Frequency-domain soundings (modulus and phase of a dipole's Hz) over the example line
// made a 100 ohm·m half-space. "TDEM plot" draws both, each on an axis that can show it:
// the phases (negative at the highest frequency) on a linear axis, the moduli on a
// logarithmic one. After the forward run the red curves lie on the readings; a saved
// project draws the same again.
TEST_F(TEMOnALine, FrequencyDomainSoundingsShowModulusAndPhase) {
  Open(FrequencyStations(100.0));
  for (arofdoubleM& column : form->TModelSection2d1->ValueLayers[0])
    for (double& v : column) v = 100.0;
  form->flags.ModelChanged = true;
  ASSERT_FALSE(form->methods.tdem.Data.TEMTimeDomain);
  Ttdfrm* window = menus().Window();
  form->SpeedButton6Click();  // "Forward problem"
  auto check = [&](const std::string& when) {
    SCOPED_TRACE(when);
    platform::Chart& chart = *window->Chart1;
    EXPECT_FALSE(chart.LeftAxis().Logarithmic);
    EXPECT_TRUE(chart.AxisShown(platform::AxisPosition::Right));
    EXPECT_TRUE(chart.RightAxis().Logarithmic);
    ASSERT_EQ(window->ObsCurves.Series.size(), 3u);
    ASSERT_EQ(window->ObsModulusCurves.Series.size(), 3u);
    const tem::arStationData& st = form->methods.tdem.Data.TEMProfile.TEMStations;
    ASSERT_EQ(st.Length(), 2);
    for (int k = 0; k < 3; ++k) {
      const double T = form->methods.tdem.Data.TEMProfile.ChannelList[k];
      const std::complex<double> h = DipoleHz(0.01, kFDOffset, 1 / T);
      for (multigraph* g : {&window->ObsCurves, &window->CalcCurves, &window->ObsModulusCurves,
                            &window->CalcModulusCurves})
        ASSERT_EQ(g->Series[k]->Count(), 2) << "channel " << k;
      EXPECT_EQ(window->ObsModulusCurves.Series[k]->VertAxis, platform::AxisPosition::Right);
      for (int j = 0; j < 2; ++j) {
        const double modulus = window->CalcModulusCurves.Series[k]->Y(j);
        EXPECT_NEAR(modulus, std::abs(h), 0.02 * std::abs(h)) << T;
        EXPECT_NEAR(window->CalcCurves.Series[k]->Y(j), SoundingPhase(h), 1.0) << T;
        EXPECT_NEAR(window->ObsCurves.Series[k]->Y(j), SoundingPhase(h), 1e-6) << T;
      }
    }
    const QImage picture = platform::RenderChartImage(chart);
    const auto [dark, red] = CurvePixels(chart, picture);
    EXPECT_GT(dark, 200);
    EXPECT_GT(red, 200);
    EXPECT_TRUE(window->windowTitle().startsWith("TDEM plot "))
        << window->windowTitle().toStdString();
    const double misfit = window->windowTitle().mid(10).section(' ', 0, 0).toDouble();
    EXPECT_LT(misfit, 10.0) << window->windowTitle().toStdString();
  };
  check("after the forward run");
  EXPECT_TRUE(platform::SaveChartImage(
      *window->Chart1,
      QString::fromStdString((fs::path(QV_BINARY_DIR) / "tdem_frequency_domain.png").string()),
      QSize(700, 420)));

  const std::string project = Write("frequency.qvd", "");
  form->StoreSectionScales();
  ASSERT_TRUE(SaveProjectB(*form, project));
  ASSERT_EQ(form->OpenData(project), readresult::Project);
  ASSERT_TRUE(form->flags.HasTDEM);
  ASSERT_FALSE(form->methods.tdem.Data.TEMTimeDomain);
  menus().ShowTDEMdata1->trigger();
  check("after the project was saved and opened again");
}

// The example line made the stations' 100 ohm·m half-space: the red curves lie on the
// closed-form readings.
TEST_F(TEMOnALine, TheForwardRunDrawsTheCalculatedCurves) {
  Open();
  for (arofdoubleM& column : form->TModelSection2d1->ValueLayers[0])
    for (double& v : column) v = 100.0;
  form->flags.ModelChanged = true;
  EXPECT_EQ(CalculatedPoints(), 0);
  form->SpeedButton6Click();  // "Forward problem"
  EXPECT_EQ(CalculatedPoints(), 4);
  Ttdfrm* window = menus().Window();
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < 2; ++j) {
      const double closed = SquareLoopLateTime(100, 100, kTDTimes[k]);
      EXPECT_NEAR(window->CalcCurves.Series[k]->Y(j), closed, 0.03 * closed) << k << " " << j;
    }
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
