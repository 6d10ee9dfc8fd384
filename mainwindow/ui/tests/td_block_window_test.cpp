#include "platform/tests/test_paths.h"
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "mainwindow/ui/td_form_link.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "mainwindow/ui/time_lapse_menus.h"
#include "mainwindow/ui/window_registry.h"
#include "numeric/array_helpers.h"
#include "numeric/relative_misfit.h"
#include "sections/ui/model_section.h"
#include "tdip/ui/td_form.h"

#include <gtest/gtest.h>
#include <utility>

// A chargeable block inverted for its Cole-Cole parameters by the full-waveform window,
// in the program and in quarvelintd64, as a user runs it: the decays of the window's own
// forward run of the block become the observed data ("Calc2Meas"), the window's start
// model comes back, and "Start" inverts them. Both find the block (m 20 %, tau 1 s in
// m 2 %, tau 0.1 s) with no cell at a limit, and the model the engine hands back has the
// decays it reports: the window's own forward of it fits the data as the engine's
// returned decays do (the engine once laid its mesh without the window's padding, so its
// grids came back shifted).
namespace qv {
namespace {

constexpr double kSpacing = 2.0;
const double kTimes[] = {0.01, 0.02, 0.04, 0.08, 0.16, 0.32, 0.64, 1.28};

// The survey line and the block under it (x from left to right, 2 .. 6 m deep).
struct BlockLine {
  int electrodes = 24;
  int levels = 4;  // dipole-dipole n = 1 .. levels
  double left = 18.0, right = 28.0;
  bool InBlock(double x, double z) const { return x > left && x < right && z > 2.0 && z < 6.0; }
};

// A dipole-dipole line (dipoles of one spacing, n = 1 .. levels) with a DC reading and
// eight windows per reading; the values only have to be there: the forward run replaces
// them.
std::string WriteLine(const std::string& name, const BlockLine& line) {
  const std::string path = std::string(QV_BINARY_DIR) + "/" + name + ".qvd";
  std::ofstream out(path, std::ios::trunc);
  out << "Example:td-block\n#chan_time";
  for (const double t : kTimes) out << ' ' << t;
  out << "\nC1 C2 P1 P2 ro_a eta_a";
  for (int w = 1; w <= 8; ++w) out << " ipi" << w;
  out << '\n';
  const double last = (line.electrodes - 1) * kSpacing;
  for (int n = 1; n <= line.levels; ++n)
    for (double x = 0; x + (n + 2) * kSpacing <= last + 1e-9; x += kSpacing) {
      out << x + kSpacing << ' ' << x << ' ' << x + (n + 1) * kSpacing << ' '
          << x + (n + 2) * kSpacing << " 100 2";
      for (int w = 0; w < 8; ++w) out << ' ' << 2.0 * std::exp(-0.3 * w);
      out << '\n';
    }
  return path;
}

TDModelGrids Copy(const TDModelGrids& g) {
  return {CopyDoubleMatrix(g.ModelRes), CopyDoubleMatrix(g.ModelCharge),
          CopyDoubleMatrix(g.ModelTau), CopyDoubleMatrix(g.ModelExp)};
}

class TDBlockWindow : public testing::MainFormTest {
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

  TTDform* OpenWindow(const BlockLine& line, const std::string& name) {
    line_ = line;
    Create({}, {WriteLine(name, line)});
    form->resize(1100, 800);
    form->show();
    QSignalSpy opened(form.get(), &TMainForm::CommandLineOpenDone);
    EXPECT_TRUE(opened.wait(60000));
    TMainForm::ShowModalWindow = [](QWidget&) {};
    form->TimeLapseMenus1->Fullwaveforminversion1->trigger();
    return qobject_cast<TTDform*>(ProgramWindow("TTDform"));
  }

  // The block model in the window's grids (chargeability in percent).
  void SetBlock(TTDform& w) {
    const TTModelSection2d& s = *form->TModelSection2d1;
    for (int c = 0; c < w.Grids.ModelRes.Length(); ++c)
      for (int r = 0; r < w.Grids.ModelRes[c].Length(); ++r) {
        const double x = 0.5 * (s.XNodes[c] + s.XNodes[c + 1]);
        const double z = 0.5 * (s.ZNodes[r] + s.ZNodes[r + 1]);
        const bool block = line_.InBlock(x, z);
        w.Grids.ModelRes[c][r] = 100.0;
        w.Grids.ModelCharge[c][r] = block ? 20.0 : 2.0;
        w.Grids.ModelTau[c][r] = block ? 1.0 : 0.1;
        w.Grids.ModelExp[c][r] = 0.5;
      }
  }

  struct Figures {
    double block = 0, background = 0;  // median chargeability (%)
    double blockTau = 0;               // median time constant in the block (s)
    int atLimit = 0;                   // cells at a limit of m or tau
  };
  Figures Report(const TTDform& w, const char* name) {
    const TTModelSection2d& s = *form->TModelSection2d1;
    const auto& limits = w.TDInvers->ParamLimits;
    auto atLimit = [](double v, double lo, double hi) {
      return v <= lo + 1e-4 * std::abs(lo) + 1e-9 || v >= hi * (1.0 - 1e-4);
    };
    std::vector<double> inside, outside, tau;
    Figures f;
    for (int c = 0; c < w.Grids.ModelCharge.Length(); ++c)
      for (int r = 0; r < w.Grids.ModelCharge[c].Length(); ++r) {
        const double x = 0.5 * (s.XNodes[c] + s.XNodes[c + 1]);
        const double z = 0.5 * (s.ZNodes[r] + s.ZNodes[r + 1]);
        const double m = w.Grids.ModelCharge[c][r];
        const bool lm = atLimit(m, 100.0 * limits[1].Lower, 100.0 * limits[1].Upper);
        const bool lt = atLimit(w.Grids.ModelTau[c][r], limits[2].Lower, limits[2].Upper);
        f.atLimit += lm || lt;
        if (line_.InBlock(x, z)) {
          inside.push_back(m);
          tau.push_back(w.Grids.ModelTau[c][r]);
        } else if (z < 8.0)
          outside.push_back(m);
      }
    std::sort(inside.begin(), inside.end());
    std::sort(outside.begin(), outside.end());
    std::sort(tau.begin(), tau.end());
    f.block = inside[inside.size() / 2];
    f.background = outside[outside.size() / 2];
    f.blockTau = tau[tau.size() / 2];
    std::printf("%s: block median m %.2f %%, tau %.3f s, background %.2f %%, %d cells at a limit\n",
                name, f.block, f.blockTau, f.background, f.atLimit);
    return f;
  }

  // The ratios calc/obs of the decays the window holds.
  static std::vector<double> DecayRatios(const TTDform& w) {
    std::vector<double> ratios;
    for (const td::source& s : w.TDInvers->Data)
      for (int j = 0; j < s.ChannelObs.Length() && j < s.ChannelCalc.Length(); ++j)
        for (int t = 0; t < s.ChannelObs[j].Length() && t < s.ChannelCalc[j].Length(); ++t)
          ratios.push_back(s.ChannelCalc[j][t] / s.ChannelObs[j][t]);
    return ratios;
  }
  // The mean relative misfit of the calculated decays the window holds.
  static double DecayMisfit(const TTDform& w) {
    const std::vector<double> ratios = DecayRatios(w);
    double sum = 0;
    for (const double r : ratios) sum += std::abs(r - 1.0);
    return ratios.empty() ? NoValue : sum / static_cast<double>(ratios.size());
  }
  // Its 10th and 90th percentiles.
  static std::pair<double, double> DecaySpread(const TTDform& w) {
    std::vector<double> ratios = DecayRatios(w);
    if (ratios.empty()) return {NoValue, NoValue};
    std::sort(ratios.begin(), ratios.end());
    const std::size_t n = ratios.size() - 1;
    return {ratios[n / 10], ratios[n * 9 / 10]};
  }

  // The misfit the status texts of both runs show: the mean relative misfit of the
  // decays in percent (a decay of the other sign counted half).
  static std::string ShownMisfit(const TTDform& w) {
    double sum = 0;
    int n = 0;
    for (const td::source& s : w.TDInvers->Data)
      for (int j = 0; j < s.ChannelObs.Length() && j < s.ChannelCalc.Length(); ++j)
        for (int t = 0; t < s.ChannelObs[j].Length() && t < s.ChannelCalc[j].Length(); ++t) {
          sum += SignHalvedRelativeMisfit(s.ChannelObs[j][t], s.ChannelCalc[j][t]);
          ++n;
        }
    return MisfitFigure(n > 0 ? 100.0 * sum / n : NoValue);
  }

  // The decays of the window's own forward run of the block become the observed data,
  // the window's start model comes back (it is returned) and the run in the program
  // inverts them.
  TDModelGrids ObserveBlockAndInvert(TTDform& w) {
    // Deep copies: the grids share their elements.
    const TDModelGrids start = Copy(w.Grids);
    SetBlock(w);
    w.ForwardCalculation();
    w.Calc2Meas();
    w.Grids = Copy(start);
    QElapsedTimer clock;
    clock.start();
    w.StartStopClick();
    std::printf("in process %.1f s\n", clock.elapsed() / 1000.0);
    return start;
  }

  static void ExpectFound(const Figures& f, const char* name) {
    EXPECT_NEAR(f.block, 20.0, 5.0) << name;
    EXPECT_NEAR(f.background, 2.0, 0.5) << name;
  }

  void (*keptModal_)(QWidget&) = nullptr;
  BlockLine line_;
};

TEST_F(TDBlockWindow, TheProgramAndTheEngineFindTheBlock) {
  TTDform* w = OpenWindow(BlockLine{}, "td_block");
  ASSERT_NE(w, nullptr);
  ASSERT_FALSE(w->Grids.ModelRes.IsEmpty());
  const TDModelGrids start = ObserveBlockAndInvert(*w);
  // The dipole-dipoles see the ground above and beside the block with negative weight:
  // the program's run presses those cells down as the engine's does, and keeps them off
  // the limit m = 0 as the engine does.
  const Figures program = Report(*w, "in process");
  ExpectFound(program, "in process");
  EXPECT_EQ(program.atLimit, 0);
  std::printf("in process: decays %.4f off\n", DecayMisfit(*w));
  // The status panel keeps the last iteration's text with the misfit of the fitted decays.
  EXPECT_EQ(w->StatusText(7), "Done... Iter 10 " + ShownMisfit(*w));

  w->Grids = Copy(start);
  form->EnginePath = QV_ENGINE64;
  form->N64bitversion1->trigger();
  ASSERT_TRUE(form->N64bitversion1->isChecked());
  QElapsedTimer clock;
  clock.start();
  w->StartStopClick();
  std::printf("engine %.1f s\n", clock.elapsed() / 1000.0);
  const Figures engine = Report(*w, "engine");
  ExpectFound(engine, "engine");
  EXPECT_EQ(engine.atLimit, 0);

  // After the engine's run the panel shows the engine's last text, whose figure is the
  // misfit of the decays it returned in the measure of the run in the program (it
  // showed its objective before, "RMS 0.000027", and the panel was left empty).
  const std::string shown = w->StatusText(7);
  std::printf("after the engine: '%s'\n", shown.c_str());
  EXPECT_EQ(shown, "Done... Iter 10 " + ShownMisfit(*w));

  // The decays the engine returned, and the window's forward of the model it returned.
  const double returned = DecayMisfit(*w);
  w->ForwardCalculation();
  const double own = DecayMisfit(*w);
  std::printf("decays: returned by the engine %.4f, the window's forward of its model %.4f\n",
              returned, own);
  ASSERT_NE(returned, NoValue);
  EXPECT_LT(returned, 0.04);
  EXPECT_LE(own, 2.0 * returned);
}

// The inversion menus' smoothing schedule reaches the run in the program ("Line search",
// "Factor"); it searched the factor whatever the menu said.
TEST_F(TDBlockWindow, TheRunInTheProgramTakesTheSmoothingScheduleOfTheMenus) {
  TTDform* w = OpenWindow(BlockLine{}, "td_block_schedule");
  ASSERT_NE(w, nullptr);
  for (const bool search : {false, true}) {
    form->inversionMenus.optimdf = search;
    form->inversionMenus.facdec = search ? 1.5 : 2.0;
    w->ForwardCalculation();
    EXPECT_EQ(w->TDInvers->EngineSettings().OptimiseSmoothing, search);
    EXPECT_EQ(w->TDInvers->EngineSettings().facdec, search ? 1.5 : 2.0);
  }
}

// The longer line of 48 electrodes (dipole-dipole n = 1 .. 6, the block under its
// middle) inverted in the program with the defaults: the run fits the decays to a few
// percent and finds both Cole-Cole parameters of the block. Weighted as it was before
// (the decays' weights divided by their number, the pull back to the median reference
// and the smoothness term weighted by the smoothing factor alone, the near-linear
// scales) it left the decays 36 % off (calc/obs 0.70 .. 1.14 between the 10th and the
// 90th percentile) with a block time constant of 0.14 s.
TEST_F(TDBlockWindow, ALongLineIsFittedInTheProgram) {
  TTDform* w = OpenWindow(BlockLine{48, 6, 42.0, 52.0}, "td_block_long");
  ASSERT_NE(w, nullptr);
  ObserveBlockAndInvert(*w);
  const Figures f = Report(*w, "in process");
  const auto [p10, p90] = DecaySpread(*w);
  const double off = DecayMisfit(*w);
  std::printf("in process: decays %.4f off, calc/obs %.3f .. %.3f (10th .. 90th percentile)\n", off,
              p10, p90);
  EXPECT_LE(off, 0.10);
  EXPECT_NEAR(f.block, 20.0, 0.15 * 20.0);
  EXPECT_NEAR(f.blockTau, 1.0, 0.25 * 1.0);
  EXPECT_EQ(f.atLimit, 0);
  EXPECT_EQ(w->StatusText(7), "Done... Iter 10 " + ShownMisfit(*w));
  w->resize(1100, 800);
  w->show();
  QApplication::processEvents();
  EXPECT_TRUE(w->grab().save(QString(QV_BINARY_DIR) + "/td_block_long_line.png"));
}

}  // namespace
}  // namespace qv
