/*
 * Exercises the helpers behind the full-waveform window without opening the window. PaneState
 * builds a small main data set for the pane points and the click selection, while the tool tests
 * fill a ResForwardInversTD directly. The optimiser mostly runs against FakeForward, whose
 * response to a grid value is a known law, so that its steps, clamps and units can be checked
 * exactly; one test uses the real forward on a half-space. Chargeability is a fraction in the
 * grids but percent in start values and in the channels of the main data set, and many expected
 * numbers rest on that factor of 100.
 */
#include "tdip/td_window_tools.h"

#include <gtest/gtest.h>

#include <cmath>

#include "state/main_state.h"
#include "tdip/td_time_filter_settings.h"
#include "tdip/tests/td_inversion_fixture.h"

// The full-waveform window's node grids, data-pane points and point selection, and its
// tools: optimisation of one parameter, "Calc2Meas", "Calc median" and the time filter
// edits.
namespace qv {
namespace {

TEST(TDWindowNodeGrid, GeometricForResistivityAndTimeArithmeticForChargeability) {
  const ararofdoubleM cells{arofdoubleM{10.0}, arofdoubleM{1000.0}};
  const arofdoubleM xs{0.0, 1.0, 2.0}, zs{0.0, 1.0};
  const ararofdoubleM logNodes = TDNodeGrid(cells, xs, zs, true);
  // Two cell columns and one cell row give 3 x 2 nodes. The middle nodes lie between 10 and 1000,
  // so they get sqrt(10 x 1000) = 100, or 505 when averaged arithmetically.
  ASSERT_EQ(logNodes.Length(), 3);
  ASSERT_EQ(logNodes[0].Length(), 2);
  EXPECT_NEAR(logNodes[1][0], 100.0, 1e-9);
  EXPECT_NEAR(logNodes[1][1], 100.0, 1e-9);
  EXPECT_NEAR(logNodes[0][0], 10.0, 1e-9);
  EXPECT_NEAR(logNodes[2][1], 1000.0, 1e-9);
  EXPECT_NEAR(TDNodeGrid(cells, xs, zs, false)[1][0], 505.0, 1e-9);
  // A wider cell weighs more: widths 1 and 3 give (1 x 10 + 3 x 1000) / 4.
  EXPECT_NEAR(TDNodeGrid(cells, arofdoubleM{0.0, 1.0, 4.0}, zs, false)[1][0], 752.5, 1e-9);
}

// Receivers given as (record, pseudo-x, spacing level, value of channel 1).
struct Rx {
  int record;
  double x;
  int level;
  double value;
};

// Makes as many records as the highest record number needs and appends the receivers in list
// order, which is the data set order the tests below depend on. Channel 2 has an observed value
// but no calculated one.
MainState PaneState(const std::vector<Rx>& rxs) {
  MainState st;
  // Receivers hold an index into this list, while pane points and clicks use the level itself:
  // index 1 is level 2.0.
  st.lists.SpacingLevels = arofdoubleM{1.0, 2.0, 3.0};
  int records = 0;
  for (const Rx& r : rxs) records = std::max(records, r.record + 1);
  st.data.Sources = Asource(records);
  for (const Rx& r : rxs) {
    grpar g;
    g.activeRes = true;
    g.pseudoX = r.x;
    g.spacingLevel = r.level;
    g.channels = arofdoubleM{1.0, r.value, r.value + 1.0};
    g.channelsCalc = arofdoubleM{1.0, 2.0 * r.value, NoValue};
    st.data.Sources[r.record].receivers.Append(g);
  }
  st.flags.HasData = true;
  return st;
}

TEST(TDWindowPanes, CoincidentReceiversAveragePairwiseInDataSetOrder) {
  const MainState st =
      PaneState({{0, 5.0, 1, 2.0}, {0, 5.005, 1, 4.0}, {1, 5.0, 1, 10.0}, {1, 7.0, 0, 1.0}});
  ResForwardInversTD td(1);
  const std::vector<TDPanePoint> points = CollectTDPanePoints(st, td, true, TDPaneView::Channel, 1);
  ASSERT_EQ(points.size(), 2u);
  // The average is a running one, so the order matters: 2 and 4 give 3, then 3 and 10 give 6.5,
  // where a plain mean of the three would be 5.33. The receiver at 5.005 counts as coincident with
  // those at 5.0.
  EXPECT_DOUBLE_EQ(points[0].value, ((2.0 + 4.0) / 2.0 + 10.0) / 2.0);
  EXPECT_DOUBLE_EQ(points[0].level, 2.0);
  EXPECT_DOUBLE_EQ(points[1].value, 1.0);
  // The calculated pane: twice the values; a receiver whose observed value is missing is
  // left out there too.
  MainState st2 = PaneState({{0, 5.0, 1, 2.0}, {0, 9.0, 1, 4.0}});
  st2.data.Sources[0].receivers[1].channels[1] = NoValue;
  const auto calc = CollectTDPanePoints(st2, td, false, TDPaneView::Channel, 1);
  ASSERT_EQ(calc.size(), 1u);
  EXPECT_DOUBLE_EQ(calc[0].value, 4.0);
  // Channel 2 has no calculated values at all.
  EXPECT_TRUE(CollectTDPanePoints(st2, td, false, TDPaneView::Channel, 2).empty());
  st2.flags.BoreholeSurvey = true;
  EXPECT_TRUE(CollectTDPanePoints(st2, td, true, TDPaneView::Channel, 1).empty());
}

TEST(TDWindowPanes, DisplayEveryCountsOverTheWholeDataSetAndHiddenKindsAreLeftOut) {
  MainState st = PaneState(
      {{0, 1.0, 0, 1.0}, {1, 2.0, 0, 2.0}, {1, 3.0, 0, 3.0}, {2, 4.0, 0, 4.0}, {2, 5.0, 0, 5.0}});
  st.view.DisplayEveryN = 2;
  ResForwardInversTD td(1);
  std::vector<double> xs;
  for (const TDPanePoint& p : CollectTDPanePoints(st, td, true, TDPaneView::Channel, 1))
    xs.push_back(p.x);
  // Receivers 0, 2 and 4 of the whole set remain. A count restarted in each record would give 1, 2
  // and 4 instead.
  EXPECT_EQ(xs, (std::vector<double>{1.0, 3.0, 5.0}));
  st.view.DisplayEveryN = 1;
  // Kind -4 is hidden by the switch at index 4, which removes x = 2; the inactive receiver removes
  // x = 5.
  st.data.Sources[1].receivers[0].arrayKind = -4;
  st.view.ShownArrayDirections[4] = false;
  st.data.Sources[2].receivers[1].activeRes = false;
  xs.clear();
  for (const TDPanePoint& p : CollectTDPanePoints(st, td, true, TDPaneView::Channel, 1))
    xs.push_back(p.x);
  EXPECT_EQ(xs, (std::vector<double>{1.0, 3.0, 4.0}));
}

TEST(TDWindowPanes, ApparentViewsReadTheObjectsApparentParameters) {
  const MainState st = PaneState({{0, 1.0, 0, 1.0}, {0, 2.0, 0, 2.0}});
  ResForwardInversTD td(1);
  td.Data = td::Asource(1);
  td.Data[0].Receivers = DynArray<td::grpar>(2);
  // The pane position comes from the main data set and the value from the receiver at the same
  // record and index here. Entry 1 is read for AppPol and entry 2 for AppTau.
  td.Data[0].Receivers[0].ApparentParams = arofdoubleM{1.0, 12.0, 0.05, 0.4};
  td.Data[0].Receivers[1].ApparentParams = arofdoubleM{1.0, NoValue, NoValue, NoValue};
  const auto tau = CollectTDPanePoints(st, td, true, TDPaneView::AppTau, 1);
  ASSERT_EQ(tau.size(), 1u);
  EXPECT_DOUBLE_EQ(tau[0].value, 0.05);
  EXPECT_DOUBLE_EQ(CollectTDPanePoints(st, td, true, TDPaneView::AppPol, 1)[0].value, 12.0);
}

TEST(TDWindowPanes, RepeatedClicksStepThroughTheReceiversOfOnePosition) {
  const MainState st =
      PaneState({{0, 5.0, 1, 1.0}, {0, 8.0, 1, 1.0}, {1, 5.0, 1, 1.0}, {2, 5.0, 1, 1.0}});
  // A pair of -1 means nothing is selected yet, so the search starts at the first receiver.
  std::pair<int, int> sel{-1, -1};
  std::vector<std::pair<int, int>> picked;
  for (int click = 0; click < 4; ++click) {
    const auto found = FindTDReceiverAt(st, 5.0, 2.0, sel.first, sel.second);
    ASSERT_TRUE(found);
    sel = *found;
    picked.push_back(sel);
  }
  // Each click goes on from the receiver after the selected one, across records, and the fourth
  // wraps round to the first. The receiver at x = 8 is passed over.
  const std::vector<std::pair<int, int>> expected{{0, 0}, {1, 0}, {2, 0}, {0, 0}};
  EXPECT_EQ(picked, expected);
  // A selection elsewhere starts the search at the first receiver.
  EXPECT_EQ(*FindTDReceiverAt(st, 5.0, 2.0, 0, 1), (std::pair<int, int>{0, 0}));
  // The position has to match closely: 0.001 beside the receivers finds nothing, although the pane
  // above merges receivers 0.005 apart.
  EXPECT_FALSE(FindTDReceiverAt(st, 5.001, 2.0, -1, -1));
}

TEST(TDWindowTools, CalcToMeasuredWritesChannelsAfterTheDCChannelInPercent) {
  ResForwardInversTD td(1);
  TDWindowSettings w;
  w.ChannelKinds = arofintM{2, 2, 2};
  td.ApplyWindowSettings(w);
  td.Data = td::Asource(1);
  td::source& s = td.Data[0];
  s.DCCalc = arofdoubleM{2.0, 0.0};
  s.DCObs = arofdoubleM{1.0, 1.0};
  s.ChannelCalc = ararofdoubleM{arofdoubleM{0.2, 0.1}, arofdoubleM{0.3, 0.4}};
  s.ChannelObs = ararofdoubleM{arofdoubleM{9.0, 9.0}, arofdoubleM{9.0, 9.0}};
  Asource main(1);
  main[0].resObs = arofdoubleM{5.0, 5.0};
  main[0].appObs = arofdoubleM{5.0, 5.0};
  main[0].receivers = DynArray<grpar>(2);
  for (grpar& g : main[0].receivers) {
    g.channels = arofdoubleM{77.0, 1.0, 1.0};
    g.geomFactor = 10.0;
  }
  TDCalcToMeasured(td, main, true);
  // Channel 0 is the DC channel and keeps its old value; the two windows go to channels 1 and 2.
  EXPECT_EQ(main[0].receivers[0].channels[0], 77.0);
  // Unsigned data: the forward turns the decay of a negative potential with its DC value.
  {
    ResForwardInversTD t(1);
    t.ApplyWindowSettings(w);
    t.Data = td::Asource(1);
    t.Data[0].DCCalc = arofdoubleM{2.0};
    // The percentage is formed with the unsigned DCCalc, 0.2 / 2 x 100 = 10. Dividing by the
    // signed value would turn it into -10.
    t.Data[0].DCSigned = arofdoubleM{-2.0};
    t.Data[0].ChannelCalc = ararofdoubleM{arofdoubleM{0.2}};
    Asource m(1);
    m[0].receivers = DynArray<grpar>(1);
    m[0].receivers[0].channels = arofdoubleM{1.0, 1.0};
    TDCalcToMeasured(t, m, true);
    EXPECT_NEAR(m[0].receivers[0].channels[1], 10.0, 1e-12);
  }
  EXPECT_NEAR(main[0].receivers[0].channels[1], 10.0, 1e-12);
  EXPECT_NEAR(main[0].receivers[0].channels[2], 5.0, 1e-12);
  // A calculated DC value of 0 gives the no-value mark.
  EXPECT_EQ(main[0].receivers[1].channels[1], NoValue);
  // The object's own observed data are replaced as well, even for the receiver whose DC value of 0
  // leaves no percentage to write.
  EXPECT_EQ(s.ChannelObs[1][1], 0.4);
  EXPECT_EQ(s.DCObs[0], 2.0);
  EXPECT_EQ(main[0].resObs[0], 2.0);
  // The apparent value is the calculated DC value times the geometric factor, 2 x 10.
  EXPECT_EQ(main[0].appObs[0], 20.0);
}

TEST(TDWindowTools, MedianStartValueIsRobustAndGeometricForTau) {
  // An outlier does not pull the value; missing and non-positive times are left out.
  const double tau = TDMedianStartValue({0.01, 0.1, 0.11, 100.0, NoValue, -1.0}, true);
  EXPECT_GE(tau, 0.1 - 1e-12);
  EXPECT_LE(tau, 0.11 + 1e-12);
  const double c = TDMedianStartValue({0.3, 0.4, 0.45, 5.0}, false);
  EXPECT_GE(c, 0.4 - 1e-12);
  EXPECT_LE(c, 0.45 + 1e-12);
  EXPECT_EQ(TDMedianStartValue({NoValue}, false), NoValue);
}

// One record of many receivers with three windows on a 1 x 1 grid, and a forward whose
// steep decays follow the grid value by `law`; the values it was run with are kept. Many values,
// so that the damping of the normal equation does not hold the steps back.
struct FakeForward {
  static constexpr int kReceivers = 200;
  ResForwardInversTD td{1};
  std::vector<double> seen;
  int param;
  std::function<double(double)> law;
  // The observed decays are made with the same law at trueValue while the grids keep their start
  // values, so a perfect fit exists and the optimiser has to move the grid towards it.
  FakeForward(int p, std::function<double(double)> f, double trueValue) : param(p), law(f) {
    TDWindowSettings w;
    w.ChannelKinds = arofintM{2, 2, 2, 2};
    td.ApplyWindowSettings(w);
    td.ChargeGrid = ararofdoubleM{arofdoubleM{0.05}};
    td.TauGrid = ararofdoubleM{arofdoubleM{0.1}};
    td.ExpGrid = ararofdoubleM{arofdoubleM{0.5}};
    td.Data = td::Asource(1);
    td::source& s = td.Data[0];
    s.DCObs = arofdoubleM(kReceivers);
    s.ChannelObs = ararofdoubleM(kReceivers);
    s.ChannelCalc = ararofdoubleM(kReceivers);
    for (int j = 0; j < kReceivers; ++j) {
      s.DCObs[j] = 1.0 + j;
      s.ChannelObs[j] = arofdoubleM(3);
      s.ChannelCalc[j] = arofdoubleM(3);
    }
    Fill(trueValue, s.ChannelObs);
  }
  ararofdoubleM& Grid() {
    return param == 1 ? td.ChargeGrid : param == 2 ? td.TauGrid : td.ExpGrid;
  }
  void Fill(double v, ararofdoubleM& into) {
    // Signals scale with the receiver's DC value, so DCObs has to be filled first. Each window is
    // a thousandth of the one before: for law(v) = 0.08 and a DC value of 1 they are 0.08, 8e-5
    // and 8e-8.
    for (int j = 0; j < kReceivers; ++j)
      for (int k = 0; k < 3; ++k) into[j][k] = td.Data[0].DCObs[j] * law(v) * std::pow(1e-3, k);
  }
  std::function<bool(bool)> Forward() {
    // The returned function holds a pointer to this object, which therefore has to outlive it and
    // stay in place.
    return [this](bool) {
      seen.push_back(Grid()[0][0]);
      Fill(Grid()[0][0], td.Data[0].ChannelCalc);
      return true;
    };
  }
};

TEST(TDWindowTools, OptimizingChargeabilityPerturbsTheFractionAndReturnsPercent) {
  FakeForward f(
      1, [](double m) { return m; }, 0.08);
  // A start value in percent that matches the grid's 0.05. Having one selects the plain mode;
  // NoValue, as in the next test, selects the scale mode.
  f.td.StartValues[KindChargeability] = 5.0;
  int last = 0;
  const TDOptimizeResult r =
      OptimizeTDParam(f.td, 1, 1.0, f.Forward(), [&](int percent) { last = percent; });
  ASSERT_TRUE(r.Done) << r.Message;
  ASSERT_GE(f.seen.size(), 2u);
  EXPECT_DOUBLE_EQ(f.seen[0], 0.05);
  // The second run is the perturbed one, 0.001 above the start as a fraction and not as a
  // percentage.
  EXPECT_NEAR(f.seen[1], 0.051, 1e-15);
  EXPECT_FALSE(r.ScaleMode);
  EXPECT_NEAR(r.StartValue, 8.0, 0.05);
  EXPECT_EQ(f.seen.size(), 6u);
  // 6 / 7 = 85.7 %, rounded to 86.
  EXPECT_EQ(last, 86);  // six of the seven steps; the window's last forward is the seventh
}

TEST(TDWindowTools, ScaleModeMultipliesTheChargeScale) {
  FakeForward f(
      1, [](double m) { return m; }, 0.1);
  f.td.StartValues[KindChargeability] = NoValue;
  const TDOptimizeResult first = OptimizeTDParam(f.td, 1, 1.0, f.Forward());
  ASSERT_TRUE(first.Done && first.ScaleMode);
  // In scale mode the perturbation is a factor of 1.001 on the grid, not an added 0.001.
  EXPECT_NEAR(f.seen[1], 0.05 * 1.001, 1e-15);
  EXPECT_NEAR(first.ChargeScale, 2.0, 0.02);
  // A second run multiplies the scale by its own factor: the grid's change.
  const double before = f.td.ChargeGrid[0][0];
  // The grid is near 0.1 after the first run, so observations made at 0.2 ask for about another
  // factor of 2 on top of the first scale.
  f.Fill(0.2, f.td.Data[0].ChannelObs);
  const TDOptimizeResult second = OptimizeTDParam(f.td, 1, first.ChargeScale, f.Forward());
  EXPECT_NEAR(second.ChargeScale / first.ChargeScale, f.td.ChargeGrid[0][0] / before, 1e-12);
  EXPECT_GT(second.ChargeScale, 1.5 * first.ChargeScale);
}

TEST(TDWindowTools, UpdatesStopAtTheClampsAndNonPositiveStartsAreRefused) {
  // Decays observed far beyond the clamps.
  FakeForward tau(
      2, [](double t) { return std::sqrt(t); }, 1e4);
  // The observed level is sqrt(1e4) = 100, which no time constant within the clamp can reach, so
  // the updates end on the upper bound of 10. The exponent below ends on 0.99 in the same way.
  const TDOptimizeResult rt = OptimizeTDParam(tau.td, 2, 1.0, tau.Forward());
  ASSERT_TRUE(rt.Done) << rt.Message;
  EXPECT_DOUBLE_EQ(rt.StartValue, 10.0);
  EXPECT_NEAR(tau.seen[1], 0.101, 1e-15);
  FakeForward c(
      3, [](double x) { return std::sqrt(x); }, 1e4);
  const TDOptimizeResult rc = OptimizeTDParam(c.td, 3, 1.0, c.Forward());
  ASSERT_TRUE(rc.Done) << rc.Message;
  EXPECT_DOUBLE_EQ(rc.StartValue, 0.99);
  FakeForward zero(
      2, [](double t) { return t; }, 1.0);
  zero.td.TauGrid[0][0] = 0.0;
  const TDOptimizeResult rz = OptimizeTDParam(zero.td, 2, 1.0, zero.Forward());
  EXPECT_FALSE(rz.Done);
  EXPECT_FALSE(rz.Message.empty());
  // The refusal comes before the first forward run, not after a failed step.
  EXPECT_TRUE(zero.seen.empty());
}

// On a homogeneous chargeable half-space the optimisation finds the half-space's own
// chargeability from a start of 5 %.
TEST(TDWindowTools, OptimizationRecoversTheChargeabilityOfAHalfSpace) {
  tdtest::InversionRun run;
  ResForwardInversTD& td = run.td;
  for (arofdoubleM& col : td.ChargeGrid)
    for (double& v : col) v = 0.12;
  ASSERT_TRUE(td.BuildTDTimeFilter());
  ASSERT_TRUE(td.CalcForward(true));
  for (td::source& r : td.Data) {
    // The data of the 12 % model become the observations. They are copied so that the forward runs
    // of the optimisation, which write new calculated values, leave them unchanged.
    r.DCObs = CopyDoubles(r.DCCalc);
    r.ChannelObs = CopyDoubleMatrix(r.ChannelCalc);
  }
  for (arofdoubleM& col : td.ChargeGrid)
    for (double& v : col) v = 0.05;
  td.StartValues[KindChargeability] = 5.0;
  // Without a function argument the object's own forward is run.
  const TDOptimizeResult r = OptimizeTDParam(td, 1, 1.0);
  ASSERT_TRUE(r.Done) << r.Message;
  EXPECT_NEAR(r.StartValue, 12.0, 0.2);
}

TEST(TDTimeFilterEdits, ShownAsLogarithmsAndTakenOnlyWhenUsable) {
  ResForwardInversTD td(1);
  td.FilterFreqLow = 0.001;
  td.FilterFreqHigh = 1000.0;
  td.PulseTime = 2.0;
  TimeFilterEdits e = TimeFilterEditsOf(td);
  EXPECT_EQ(e.StartLog, "-3");
  EXPECT_EQ(e.EndLog, "3");
  EXPECT_EQ(e.Pulse, "2");
  // The edit holds a base-10 logarithm and a comma is read as the decimal point: 10^-2.5 is about
  // 0.00316.
  e.StartLog = "-2,5";
  e.Count = 30;
  std::string message;
  EXPECT_TRUE(ApplyTimeFilterEdits(e, td, &message));
  EXPECT_NEAR(td.FilterFreqLow, std::pow(10.0, -2.5), 1e-15);
  EXPECT_EQ(td.FilterFreqCount, 30);
  struct Bad {
    const char* start;
    int count;
  };
  // Two counts outside the accepted range, a text without a number and an exponent far too large
  // for a frequency.
  for (const Bad& bad : {Bad{"-3", 1}, Bad{"-3", 500}, Bad{"abc", 15}, Bad{"123456789", 15}}) {
    ResForwardInversTD t(1);
    TimeFilterEdits b = TimeFilterEditsOf(t);
    b.StartLog = bad.start;
    b.Count = bad.count;
    std::string why;
    EXPECT_FALSE(ApplyTimeFilterEdits(b, t, &why)) << bad.start << " " << bad.count;
    EXPECT_FALSE(why.empty());
    // A refused edit changes nothing: count and lower frequency keep the values of a new object,
    // even when just one of the two fields was unusable.
    EXPECT_EQ(t.FilterFreqCount, 15);
    EXPECT_NEAR(t.FilterFreqLow, 0.001, 1e-15);
  }
}

}  // namespace
}  // namespace qv
