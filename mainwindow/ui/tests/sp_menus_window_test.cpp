#include <QAction>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include "platform/tests/test_paths.h"

#include "engine/res_forward_invers.h"
#include "mainwindow/ui/polygon_mode_menus.h"
#include "mainwindow/ui/sp_menus.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "mainwindow/ui/window_registry.h"
#include "methods/self_potential_commands.h"
#include "methods/ui/redox_dialog.h"
#include "methods/ui/sp_window.h"
#include "modeltools/ui/body_parameters_form.h"
#include "modeltools/ui/polygon_chart.h"
#include "platform/chart/chart_text.h"
#include "platform/chart/line_series.h"
#include "sections/ui/markup_text_drawer.h"
#include "sections/ui/model_section.h"

// The "Self potential" commands in polygon modelling, with the calculation object's own
// self-potential forward.
namespace qv {
namespace {

namespace fs = std::filesystem;

std::string chosenFile;
std::function<void(QWidget&)> whileShown;

class SPMenusWindow : public testing::MainFormTest {
 protected:
  void SetUp() override {
    ClearWindowFactories();
    RegisterWindowFactory("Tspfrm", [] { return new Tspfrm; });
    RegisterWindowFactory("Tredfrm", [] { return new Tredfrm; });
    CreateProgramWindows();
    previousModal_ = TMainForm::ShowModalWindow;
    previousChoose_ = TSPMenus::ChooseSPFile;
    TMainForm::ShowModalWindow = [](QWidget& w) {
      if (whileShown) whileShown(w);
    };
    TSPMenus::ChooseSPFile = [](TMainForm&) -> std::optional<std::string> { return chosenFile; };
    whileShown = nullptr;
    dir_ = fs::path(QV_BINARY_DIR) /
           ("sp_menus_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    Create({}, {std::string(QV_SOURCE_DIR) + "/examples/wenner_ip_flat.qvd"});
    form->resize(1100, 800);
    form->show();
    QSignalSpy opened(form.get(), &TMainForm::CommandLineOpenDone);
    ASSERT_TRUE(opened.wait(60000));
    menus = form->SPMenus1;
    ASSERT_NE(menus, nullptr);
  }
  void TearDown() override {
    TMainForm::ShowModalWindow = previousModal_;
    TSPMenus::ChooseSPFile = previousChoose_;
    MainFormTest::TearDown();
    DestroyProgramWindows();
    ClearWindowFactories();
  }

  Tspfrm* Window() { return qobject_cast<Tspfrm*>(ProgramWindow("Tspfrm")); }
  TTModelSection2d& Section() { return *form->TModelSection2d1; }
  TPolygonChart& Chart() { return *form->PolygonModeMenus1->PolygonChart1; }

  void Load(const std::string& text) {
    chosenFile = (dir_ / "sp.txt").string();
    std::ofstream(chosenFile, std::ios::trunc) << text;
    menus->Loaddata1->trigger();
  }
  void EnterPolygonMode() {
    form->PolygonModeMenus1->SpeedButton9->click();
    ASSERT_TRUE(form->PolygonChartVisible);
    QApplication::processEvents();
  }
  // A rectangular body in a group of its own over columns c0..c1 and rows r0..r1 of the
  // mesh (node lines), electronic or ionic.
  void AddBody(int c0, int c1, int r0, int r1, bool electronic) {
    const TTModelSection2d& s = Section();
    const double x0 = s.XNodes[c0] - 0.01, x1 = s.XNodes[c1] + 0.01;
    const double z0 = s.ZNodes[r0] - 0.01, z1 = s.ZNodes[r1] + 0.01;
    PolygonChartModel& m = Chart().Model;
    Polygon p;
    p.params = EditorDefaultPolygonParams();
    p.params[polyparam::Resistivity] = 5.0;
    p.params[polyparam::ConductorType] = std::int32_t{electronic ? 1 : 0};
    for (const complex& c : {complex{x0, z0}, complex{x0, z1}, complex{x1, z1}, complex{x1, z0}}) {
      Tnode n;
      n.x = c.re;
      n.z = c.im;
      m.nodes.Append(n);
      p.ring.Append(m.nodes.High());
    }
    m.polygons.Append(SPolygon{p});
    Chart().DrawPolygons();
  }
  // One reading per electrode pair along the line (observed 0 until a test sets it).
  void ReadingsAlongTheLine() {
    std::string text = "x M N dV\n";
    const elecarray& e = form->data.Electrodes;
    for (int k = 0; k + 1 < e.Length(); ++k)
      text += std::to_string((e[k].x + e[k + 1].x) / 2) + " " + std::to_string(e[k].x) + " " +
              std::to_string(e[k + 1].x) + " 0\n";
    Load(text);
  }

  TSPMenus* menus = nullptr;
  fs::path dir_;

 private:
  void (*previousModal_)(QWidget&) = nullptr;
  std::optional<std::string> (*previousChoose_)(TMainForm&) = nullptr;
};

TEST_F(SPMenusWindow, LoadingReplacesThePointsOnlyWithReadingsAndShowsTheWindow) {
  Load("pos M N dV\n10 9.5 10.5 0.002 7\n12 11.5 12.5 -0.001\n");
  ASSERT_EQ(form->methods.SPPoints.Length(), 2);
  EXPECT_TRUE(menus->Loaddata1->isChecked());
  ASSERT_NE(Window(), nullptr);
  EXPECT_TRUE(Window()->isVisible());
  // It opens below the main window's menus and tool bars: "Options" stays in view.
  const QRect menuBar(form->menuBar()->mapToGlobal(QPoint(0, 0)), form->menuBar()->size());
  EXPECT_FALSE(Window()->frameGeometry().intersects(menuBar));
  EXPECT_GE(Window()->frameGeometry().top(), form->centralWidget()->mapToGlobal(QPoint()).y());
  EXPECT_EQ(Window()->Series1->Count(), 2);
  // The forward ran: without electronic bodies there is no source, and no potential.
  EXPECT_EQ(Window()->Series2->Count(), 2);
  EXPECT_NEAR(form->methods.SPPoints[0].calculated, 0.0, 1e-12);

  // A file without readings keeps the points and says why.
  messages.Reset();
  Load("only words here\n1 2 3\n");
  EXPECT_EQ(form->methods.SPPoints.Length(), 2);
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_NE(messages.Messages()[0].find("sp.txt"), std::string::npos);

  // One reading is no profile: the window goes.
  Load("10 9.5 10.5 0.002\n");
  EXPECT_EQ(form->methods.SPPoints.Length(), 1);
  EXPECT_FALSE(Window()->isVisible());

  // The submenu belongs to polygon modelling.
  QMenu* options = form->menuBar()->findChild<QMenu*>("Options1");
  ASSERT_NE(options, nullptr);
  emit options->aboutToShow();
  EXPECT_FALSE(menus->Selfpotential1->menuAction()->isVisible());
  EnterPolygonMode();
  emit options->aboutToShow();
  EXPECT_TRUE(menus->Selfpotential1->menuAction()->isVisible());

  menus->Removedata1->trigger();
  EXPECT_TRUE(form->methods.SPPoints.IsEmpty());
  menus->Selfpotential1Click();
  EXPECT_FALSE(menus->Loaddata1->isChecked());
}

TEST_F(SPMenusWindow, SPFromTheResistivityReadingsOrNothingWithoutThem) {
  menus->GetfromERT1->trigger();  // the example carries no SP readings
  EXPECT_TRUE(form->methods.SPPoints.IsEmpty());
  source& first = form->data.Sources[0];
  ASSERT_GE(first.receivers.Length(), 1);
  first.receivers[0].selfPotential = 0.003;
  menus->GetfromERT1->trigger();
  ASSERT_EQ(form->methods.SPPoints.Length(), 1);
  const sppoint& p = form->methods.SPPoints[0];
  const int m = first.mIndex[0], n = first.nIndex[0];
  EXPECT_EQ(p.mX, form->data.Electrodes[std::min(m, n)].x);
  EXPECT_EQ(p.observed, m <= n ? 0.003 : -0.003);
  EXPECT_EQ(p.integrated, -p.observed);
}

TEST_F(SPMenusWindow, RedoxDialogRoundTripAndTheInversionRecoversALinearFunction) {
  EnterPolygonMode();
  const int columns = Section().XNodes.Length();
  AddBody(columns / 3, columns / 2, 1, 4, true);
  AddBody(columns / 2 + 2, 2 * columns / 3, 2, 5, true);
  ReadingsAlongTheLine();
  ASSERT_GT(form->methods.SPPoints.Length(), 5);

  // The dialog shows the function and reads it back however it closes.
  whileShown = [](QWidget& w) {
    auto* d = qobject_cast<Tredfrm*>(&w);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->RadioButton1->isChecked());
    EXPECT_EQ(d->Edit2->text(), "30");
    d->Edit1->setText("2");
    d->Edit3->setText("0.1");
  };
  menus->RedoxfactorvsZ1->trigger();
  whileShown = nullptr;
  EXPECT_EQ(form->methods.redox.RedoxA, 2.0);
  EXPECT_EQ(form->methods.redox.RedoxC, 0.1);

  // The synthetic: the readings of the true function, then the inversion from (1, 0).
  ASSERT_TRUE(menus->CalcSPonly(false));
  double largest = 0.0;
  for (sppoint& p : form->methods.SPPoints) {
    p.observed = p.calculated;
    largest = std::max(largest, std::abs(p.calculated));
  }
  ASSERT_GT(largest, 1e-6);  // the bodies drive a potential at the surface
  form->methods.redox.RedoxA = 1.0;
  form->methods.redox.RedoxC = 0.0;
  menus->Invertredox1->trigger();
  EXPECT_NEAR(form->methods.redox.RedoxA, 2.0, 0.02);
  EXPECT_NEAR(form->methods.redox.RedoxC, 0.1, 0.001);
  EXPECT_EQ(form->methods.redox.RedoxB, 30.0);
}

// The user marks a body "electronic" in its Body parameters (the box is there once
// self-potential readings are loaded): it becomes a source, and "Invert redox factor"
// recovers the exponential function of a synthetic made from the function itself. Before
// that, with no electronic body, the command says why it cannot run and changes nothing.
TEST_F(SPMenusWindow, AnElectronicBodyIsASourceAndTheRedoxInversionRecoversABC) {
  ReadingsAlongTheLine();
  EnterPolygonMode();
  // Bodies at three depths (0.7 to 2.1 m, 2.9 to 4.6 m, 6.6 to 11.2 m), so that the
  // readings tell A, B and C apart; ionic at first.
  AddBody(3, 7, 1, 3, false);
  AddBody(13, 17, 4, 6, false);
  AddBody(23, 27, 8, 12, false);
  form->methods.redox = RedoxSettings{1, 1.0, 30.0, 0.0};
  messages.Reset();
  menus->Invertredox1->trigger();
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_NE(messages.Messages()[0].find("electronic"), std::string::npos);
  EXPECT_NE(form->StatusText(7), "Inversion done");
  EXPECT_EQ(form->methods.redox.RedoxA, 1.0);

  // A double click inside a body opens its parameters; the user ticks "electronic" and
  // closes the dialog.
  TPolygonChart& chart = Chart();
  chart.UpdateLayout();
  const TTModelSection2d& s = Section();
  auto tickElectronic = [&](int c0, int c1, int r0, int r1) {
    const double x = (s.XNodes[c0] + s.XNodes[c1]) / 2;
    const double z = (s.ZNodes[r0] + s.ZNodes[r1]) / 2;
    const QPoint inside(qRound(chart.BottomAxis().ValueToPixel(x)),
                        qRound(chart.LeftAxis().ValueToPixel(z)));
    bool boxShown = false, answered = false;
    // The user answers once the dialog is up; a dialog that never comes up, or a test
    // that fails on the way, closes it after a while rather than waiting for ever.
    QTimer poll;
    int polls = 0;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      auto* body = qobject_cast<TBsetup111*>(modal);
      if (body && body->isVisible()) {
        boxShown = body->CheckBox6->isVisible();
        body->CheckBox6->setChecked(true);
        body->Button4->click();
        answered = true;
        poll.stop();
      } else if (++polls > 250) {
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
        poll.stop();
      }
    });
    poll.start();
    QTest::mouseMove(&chart, inside);
    QTest::mouseDClick(&chart, Qt::LeftButton, {}, inside);
    poll.stop();
    EXPECT_TRUE(answered);
    EXPECT_TRUE(boxShown);
  };
  tickElectronic(3, 7, 1, 3);
  tickElectronic(13, 17, 4, 6);
  tickElectronic(23, 27, 8, 12);
  for (int g = 1; g <= 3; ++g) ASSERT_TRUE(ElectronicPolygon(chart.Model.polygons[g][0])) << g;

  // The closed form of the source: A exp(-Z/B) + C is linear in A and C, so the readings
  // are A g(B) + C h of the responses g to exp(-Z/B) and h to 1.
  const RedoxSettings truth{1, 2.0, 3.0, 0.05};
  auto response = [&](double A, double B, double C) {
    form->methods.redox = RedoxSettings{1, A, B, C};
    EXPECT_TRUE(menus->CalcSPonly(false));
    std::vector<double> v;
    for (const sppoint& p : form->methods.SPPoints) v.push_back(p.calculated);
    return v;
  };
  const std::vector<double> g = response(1.0, truth.RedoxB, 0.0);
  const std::vector<double> h = response(0.0, truth.RedoxB, 1.0);
  const std::vector<double> direct = response(truth.RedoxA, truth.RedoxB, truth.RedoxC);
  double largest = 0.0;
  for (std::size_t k = 0; k < g.size(); ++k) {
    const double closed = truth.RedoxA * g[k] + truth.RedoxC * h[k];
    EXPECT_NEAR(direct[k], closed, 1e-9 * (std::abs(closed) + 1e-12)) << k;
    form->methods.SPPoints[static_cast<int>(k)].observed = closed;
    largest = std::max(largest, std::abs(closed));
  }
  ASSERT_GT(largest, 1e-6);

  form->methods.redox = RedoxSettings{1, 1.0, 5.0, 0.0};
  messages.Reset();
  menus->Invertredox1->trigger();
  EXPECT_TRUE(messages.Messages().empty());
  EXPECT_TRUE(form->StatusText(7).startsWith("Inversion done: RMS misfit "))
      << form->StatusText(7).toStdString();
  EXPECT_NEAR(form->methods.redox.RedoxA, truth.RedoxA, 0.02 * truth.RedoxA);
  EXPECT_NEAR(form->methods.redox.RedoxB, truth.RedoxB, 0.02 * truth.RedoxB);
  EXPECT_NEAR(form->methods.redox.RedoxC, truth.RedoxC, 0.02 * std::abs(truth.RedoxC));
  // The calculated curve is the fitted one.
  ASSERT_NE(Window(), nullptr);
  ASSERT_EQ(Window()->Series2->Count(), form->methods.SPPoints.Length());
  for (int k = 0; k < Window()->Series2->Count(); ++k)
    EXPECT_NEAR(Window()->Series2->Y(k), form->methods.SPPoints[k].observed, 0.01 * largest) << k;
  MarkupTextDrawer markup;
  const platform::ChartTextDrawer* plain = platform::SetChartTextDrawer(&markup);
  QApplication::processEvents();
  EXPECT_TRUE(Window()->grab().toImage().save(QString(QV_BINARY_DIR) + "/sp-redox-fit.png"));
  platform::SetChartTextDrawer(plain);
}

// The potential at the ground of line currents f_i at (x_i, z_i) below it, in a ground of
// conductivity sigma whose surface passes no current (each source has its image above):
// -(1/(π σ)) Σ f_i ln r_i, r_i the distance from (x, 0); a sum of f_i of 0 leaves no
// constant to fix.
double LineSourcesPotential(const std::vector<std::array<double, 3>>& sources, double sigma,
                            double x) {
  double v = 0.0;
  for (const auto& [xi, zi, f] : sources) v += f * std::log(std::hypot(x - xi, zi));
  return -v / (3.14159265358979323846 * sigma);
}

// An electronic body at x 30 to 40 m and z 2.9 to 7.6 m (the mesh lines nearest to 3 and
// 7 m) in a 100 ohm m ground; readings against a base at 0 m. The linear redox function
// puts U0 = C - A z on the nodes of the body's border; with C = A times their mean depth
// the sources add up to no current. The forward follows the closed form of those line
// sources, and its anomaly is symmetric about the body.
TEST_F(SPMenusWindow, TheElectronicBodyFollowsTheLineSourcesAndTheMisfitIsShown) {
  for (arofdoubleM& column : Section().ValueLayers[0])
    for (double& v : column) v = 100.0;
  form->flags.ModelChanged = true;
  EnterPolygonMode();
  constexpr int c0 = 12, c1 = 16, r0 = 4, r1 = 9;
  AddBody(c0, c1, r0, r1, true);
  const TTModelSection2d& s = Section();
  ASSERT_EQ(s.XNodes[c0], 30.0);
  ASSERT_EQ(s.XNodes[c1], 40.0);
  std::string text = "x M N dV\n";
  for (double x = 0; x <= 75; x += 2.5)
    text += std::to_string(x) + " " + std::to_string(x) + " 0 0\n";
  Load(text);
  // The border nodes of the body's cells, with their depths.
  std::vector<std::array<double, 3>> border;
  double meanDepth = 0.0;
  for (int a = c0; a <= c1; ++a)
    for (int i = r0; i <= r1; ++i)
      if (a == c0 || a == c1 || i == r0 || i == r1) {
        border.push_back({s.XNodes[a], s.ZNodes[i], 0.0});
        meanDepth += s.ZNodes[i];
      }
  meanDepth /= static_cast<double>(border.size());
  auto closedForm = [&](double A) {
    std::vector<std::array<double, 3>> sources = border;
    for (auto& b : sources) b[2] = A * meanDepth - A * b[1];
    std::vector<double> v;
    for (const sppoint& p : form->methods.SPPoints)
      v.push_back(LineSourcesPotential(sources, 0.01, p.mX) -
                  LineSourcesPotential(sources, 0.01, p.nX));
    return v;
  };
  form->methods.redox = RedoxSettings{0, 1.0, 30.0, meanDepth};
  ASSERT_TRUE(menus->CalcSPonly(false));
  const std::vector<double> closed = closedForm(1.0);
  double largest = 0.0;
  for (double v : closed) largest = std::max(largest, std::abs(v));
  SPPointList& points = form->methods.SPPoints;
  ASSERT_EQ(points.Length(), 31);
  ASSERT_GT(largest, 100.0);
  for (int k = 0; k < points.Length(); ++k) {
    EXPECT_NEAR(points[k].calculated, closed[k], 0.04 * largest) << points[k].position;
    // The body lies around 35 m: the points 2.5 k m to either side read the same.
    const int mirror = 28 - k;
    if (mirror >= 0 && mirror < points.Length()) {
      EXPECT_NEAR(points[k].calculated, points[mirror].calculated, 1e-3 * largest) << k;
    }
  }

  // Readings of that anomaly made twice as strong, fitted from (A, C) = (1, 0): the
  // status gives the misfit of the readings before and after.
  const std::vector<double> truth = closedForm(2.0);
  for (int k = 0; k < points.Length(); ++k) points[k].observed = truth[static_cast<std::size_t>(k)];
  form->methods.redox = RedoxSettings{0, 1.0, 30.0, 0.0};
  ASSERT_TRUE(menus->CalcSPonly(false));
  const double start = SPReadingsMisfit(points);
  messages.Reset();
  menus->Invertredox1->trigger();
  EXPECT_TRUE(messages.Messages().empty()) << messages.Messages()[0];
  const QString status = form->StatusText(7);
  ASSERT_TRUE(status.startsWith("Inversion done: RMS misfit ")) << status.toStdString();
  const double before = status.section(' ', 4, 4).toDouble();
  const double after = status.section(' ', 6, 6).toDouble();
  EXPECT_NEAR(before, start, 0.01);
  EXPECT_NEAR(after, SPReadingsMisfit(points), 0.01);
  EXPECT_LT(after, 0.1 * before) << status.toStdString();
  MarkupTextDrawer markup;
  const platform::ChartTextDrawer* plain = platform::SetChartTextDrawer(&markup);
  QApplication::processEvents();
  EXPECT_TRUE(Window()->grab().toImage().save(QString(QV_BINARY_DIR) + "/sp-electronic-body.png"));
  platform::SetChartTextDrawer(plain);
}

// The run is one of resistivity whichever parameter is shown: in polarizability mode the
// same setting takes the other grid, so ticked there and unticked here agree.
TEST_F(SPMenusWindow, PolarizabilityModeRunsOnTheResistivityGrid) {
  EnterPolygonMode();
  const int columns = Section().XNodes.Length();
  AddBody(columns / 3, columns / 2, 1, 4, true);
  ReadingsAlongTheLine();
  form->kept.display.ticks.Usebackgroundresistivity1 = true;
  ASSERT_TRUE(menus->CalcSPonly(false));
  std::vector<double> resistivityMode;
  for (const sppoint& p : form->methods.SPPoints) resistivityMode.push_back(p.calculated);
  ASSERT_GT(std::abs(resistivityMode[resistivityMode.size() / 2]), 1e-9);

  form->view.ParamMode = 1;
  std::swap(Section().ValueLayers[0], Section().OtherValues);
  form->kept.display.ticks.Usebackgroundresistivity1 = false;
  ASSERT_TRUE(menus->CalcSPonly(false));
  for (int k = 0; k < form->methods.SPPoints.Length(); ++k)
    EXPECT_NEAR(form->methods.SPPoints[k].calculated, resistivityMode[static_cast<std::size_t>(k)],
                1e-9 * std::abs(resistivityMode[static_cast<std::size_t>(k)]) + 1e-15)
        << k;
  std::swap(Section().ValueLayers[0], Section().OtherValues);
  form->view.ParamMode = 0;
}

TEST_F(SPMenusWindow, VolumeSourcesAreLabelledAndColouredInsideThePolygons) {
  EnterPolygonMode();
  const int columns = Section().XNodes.Length();
  AddBody(columns / 4, columns / 4 + 2, 2, 6, false);
  AddBody(2 * columns / 3 - 1, 2 * columns / 3 + 1, 3, 7, true);
  ReadingsAlongTheLine();
  // Observed: a dipole-like anomaly over the line.
  const double middle = Section().XNodes[columns / 2];
  for (sppoint& p : form->methods.SPPoints)
    p.observed = 0.01 * std::tanh((p.position - middle) / 5.0);

  messages.Reset();
  menus->Invertvolumesources1->trigger();
  const spsources& sources = form->ForwardInvers->spsources;
  ASSERT_GT(sources.Length(), 4);
  platform::LineSeries* series = menus->VolumeSourceSeries;
  ASSERT_NE(series, nullptr);
  ASSERT_EQ(series->Count(), sources.Length());
  bool blue = false, red = false;
  for (int k = 0; k < series->Count(); ++k) {
    EXPECT_FALSE(series->Label(k).isEmpty());
    const int c = series->PointColor(k);  // 0x00BBGGRR
    const int r = c & 0xFF, b = (c >> 16) & 0xFF;
    blue = blue || (b > 240 && r < 16);  // the ends of the blue-white-red ramp
    red = red || (r > 240 && b < 16);
  }
  EXPECT_TRUE(blue);
  EXPECT_TRUE(red);
  EXPECT_FALSE(menus->VolumeSourceMode);
  MarkupTextDrawer markup;
  const platform::ChartTextDrawer* plain = platform::SetChartTextDrawer(&markup);
  Chart().resize(1000, 420);
  QApplication::processEvents();
  EXPECT_TRUE(Chart().grab().toImage().save(QString(QV_BINARY_DIR) + "/sp-volume.png"));
  platform::SetChartTextDrawer(plain);

  menus->Removevolumesources1->trigger();
  EXPECT_EQ(series->Count(), 0);
  EXPECT_EQ(sources.Length(), form->ForwardInvers->spsources.Length());  // the sources stay
}

TEST_F(SPMenusWindow, InversionsWithoutReadingsDoNotStart) {
  EnterPolygonMode();
  AddBody(3, 5, 1, 3, true);
  Load("10 9.5 10.5 0.002\n12 11.5 12.5 0.001\n");
  for (sppoint& p : form->methods.SPPoints) p.observed = NoValue;  // as a project may hold
  const RedoxSettings before = form->methods.redox;
  messages.Reset();
  menus->Invertredox1->trigger();
  menus->Invertvolumesources1->trigger();
  EXPECT_EQ(messages.Messages().size(), 2u);
  EXPECT_EQ(form->methods.redox.RedoxA, before.RedoxA);
  EXPECT_EQ(menus->VolumeSourceSeries, nullptr);
}

}  // namespace
}  // namespace qv
