// An IP survey with noise inverted as a user inverts it, with the window's defaults: the
// survey of a chargeable block (10 % in 1 %, also a conductive one: 30 in 100 ohm m)
// under a dipole-dipole line, its apparent chargeabilities with 5 % noise, is opened,
// inverted for the resistivity and then, in polarizability mode, for the chargeability.

#include "platform/tests/test_paths.h"
#include <QAction>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/res_forward_invers.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "numeric/number_text.h"
#include "numeric/relative_misfit.h"
#include "sections/ui/model_section.h"

namespace qv {
namespace {

constexpr int kNoiseElectrodes = 24;
constexpr double kNoiseSpacing = 2.0;
constexpr int kNoiseLevels = 6;
constexpr double kNoise = 0.05;  // relative, on the apparent chargeabilities

bool InChargeableBlock(double x, double z) {
  return x > 18.0 && x < 28.0 && z > 1.0 && z < 4.0;
}

// One dipole-dipole reading: C2 C1 P1 P2 and its apparent values.
struct NoiseReading {
  double c1 = 0, c2 = 0, p1 = 0, p2 = 0;
  double rho = 100.0, eta = 1.0;
};

std::vector<NoiseReading> DipoleDipoleLine() {
  std::vector<NoiseReading> line;
  const double last = (kNoiseElectrodes - 1) * kNoiseSpacing;
  for (int n = 1; n <= kNoiseLevels; ++n)
    for (double x = 0; x + (n + 2) * kNoiseSpacing <= last + 1e-9; x += kNoiseSpacing)
      line.push_back(
          {x + kNoiseSpacing, x, x + (n + 1) * kNoiseSpacing, x + (n + 2) * kNoiseSpacing});
  return line;
}

std::string WriteNoiseSurvey(const std::string& name, const std::vector<NoiseReading>& line) {
  const std::string path = std::string(QV_BINARY_DIR) + "/" + name + ".qvd";
  std::ofstream out(path, std::ios::trunc);
  out.precision(12);
  out << "Example:ip-noise\nC1 C2 P1 P2 ro_a eta_a\n";
  for (const NoiseReading& r : line)
    out << r.c1 << ' ' << r.c2 << ' ' << r.p1 << ' ' << r.p2 << ' ' << r.rho << ' ' << r.eta
        << '\n';
  return path;
}

class IPNoiseWindow : public testing::MainFormTest {
 protected:
  void OpenSurvey(const std::string& path) {
    Create({}, {path});
    form->resize(1100, 800);
    form->show();
    QSignalSpy opened(form.get(), &TMainForm::CommandLineOpenDone);
    ASSERT_TRUE(opened.wait(60000));
  }

  // The section's cells set to the block's value inside it and the ground's outside.
  void SetBlock(double ground, double block) {
    TTModelSection2d& s = *form->TModelSection2d1;
    for (int c = 0; c <= s.LastColumn; ++c)
      for (int r = 0; r <= s.LastRow; ++r) {
        const double x = 0.5 * (s.XNodes[c] + s.XNodes[c + 1]);
        const double z = 0.5 * (s.ZNodes[r] + s.ZNodes[r + 1]);
        s.SetCellValue(c, r, InChargeableBlock(x, z) ? block : ground);
      }
    form->flags.ModelChanged = true;
    form->Forwardproblem1->trigger();
  }

  // The calculated apparent values of the readings in the data set's order, matched to
  // the line's readings by their electrodes.
  void TakeCalculated(std::vector<NoiseReading>& line, bool ip) {
    const auto& electrodes = form->data.Electrodes;
    auto at = [&](int e) { return e >= 0 && e < electrodes.Length() ? electrodes[e].x : NoValue; };
    int matched = 0;
    for (const source& s : form->data.Sources)
      for (int j = 0; j < s.appCalc.Length(); ++j)
        for (NoiseReading& r : line)
          if (std::abs(at(s.aIndex) - r.c1) < 1e-6 && std::abs(at(s.bIndex) - r.c2) < 1e-6 &&
              std::abs(at(s.mIndex[j]) - r.p1) < 1e-6 && std::abs(at(s.nIndex[j]) - r.p2) < 1e-6) {
            (ip ? r.eta : r.rho) = s.appCalc[j];
            ++matched;
          }
    ASSERT_EQ(matched, static_cast<int>(line.size()));
  }
};

// The user's run: open, invert the resistivity, switch to polarizability and invert the
// chargeability, all with the defaults. The IP run finds its own smoothing factor in its
// first iteration, as the resistivity run found its own: it started from the one the
// resistivity run had found and ended its ten iterations at a relative misfit of 13.9 %.
// Every figure of the panels says what it is: panel 6 the data misfit (the one to set
// beside the noise) with the difference of the chargeabilities the run fits, panel 7 the
// same misfit in the run's texts.
TEST_F(IPNoiseWindow, AnIPRunFindsItsOwnSmoothingAndShowsItsMisfit) {
  // The data: the window's own forward of the block, the chargeabilities with noise.
  std::vector<NoiseReading> line = DipoleDipoleLine();
  OpenSurvey(WriteNoiseSurvey("ip_noise_line", line));
  SetBlock(100.0, 30.0);
  TakeCalculated(line, false);
  form->SpeedButton7->click();
  ASSERT_EQ(form->view.ParamMode, 1);
  SetBlock(1.0, 10.0);
  TakeCalculated(line, true);
  std::mt19937 rng(11);
  std::normal_distribution<double> g(0.0, 1.0);
  for (NoiseReading& r : line) r.eta *= 1.0 + kNoise * g(rng);

  OpenSurvey(WriteNoiseSurvey("ip_noise", line));
  ASSERT_TRUE(form->setup.CheckBox4);
  form->abcToolbarButton1->click();
  EXPECT_FALSE(form->setup.CheckBox4);
  const double resistivityFactor = form->inversion.DampingFac;
  EXPECT_EQ(form->StatusText(6).toStdString(),
            "Misfit " + FormatValue(form->ForwardInvers->lastRMS, 1, true) + " %");

  form->SpeedButton7->click();
  ASSERT_EQ(form->view.ParamMode, 1);
  std::vector<std::string> texts;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout,
                   [&] { texts.push_back(form->StatusText(7).toStdString()); });
  watch.start(5);
  form->abcToolbarButton1->click();
  watch.stop();
  QTest::qWait(20);
  messages.Reset();
  EXPECT_NE(form->inversion.DampingFac, resistivityFactor);

  const TTModelSection2d& s = *form->TModelSection2d1;
  double maximum = 0.0;
  for (int c = 0; c <= s.LastColumn; ++c)
    for (int r = 0; r <= s.LastRow; ++r) maximum = std::max(maximum, s.CellValue(c, r));
  const ResForwardInvers& calc = *form->ForwardInvers;
  const double relative = calc.RelativeRMS();
  const std::string panel6 = form->StatusText(6).toStdString(),
                    panel7 = form->StatusText(7).toStdString();
  std::printf("relative misfit %.2f %%, block maximum %.2f %%; panel 6 '%s', panel 7 '%s'\n",
              relative, maximum, panel6.c_str(), panel7.c_str());
  EXPECT_EQ(panel6, "Misfit " + FormatValue(relative, 1, true) + " % (" +
                        FormatValue(calc.lastRMS, 2, true) + " % apart)");
  if (!panel7.empty())
    EXPECT_EQ(panel7.rfind("Stopped at the iteration limit (10) while the misfit", 0), 0u);
  // The run's texts carry the misfit of panel 6 (of the iteration's start model), never
  // the objective.
  bool done = false;
  for (const std::string& t : texts) {
    if (t.rfind("Done... Iter 10 ", 0) == 0) {
      EXPECT_EQ(t, "Done... Iter 10 " + MisfitFigure(relative));
      done = true;
    }
    if (t.find(" Iter ") != std::string::npos)
      EXPECT_NE(t.find(" misfit "), std::string::npos) << t;
  }
  EXPECT_TRUE(done);
  EXPECT_NEAR(maximum, 10.0, 5.0);
}

}  // namespace
}  // namespace qv
