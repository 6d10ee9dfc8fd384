/*
 * Checks how a joint inversion turns observed and calculated data into residuals, row weights and
 * the goal function, against values worked out by hand. Each test applies its settings, fills the
 * calculation's public fields directly instead of running a forward model, calls one stage and
 * compares the numbers. The fields must agree with each other: the data rows share one numbering,
 * with main rows first, then partner, TDEM and MT rows, and the row count, offsets and weights are
 * set by hand to match. Tests that use TDEM or MT rows also place the joint terms at those offsets
 * before the stage runs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "engine/joint/tem_term.h"
#include "engine/pseudo_log.h"
#include "engine/tests/gauss_newton_test_support.h"
#include "engine/tests/inversion_test_support.h"

namespace qv {
namespace {

using gauss_newton_testing::FirstDifferenceFilter;
using inversion_testing::InversionCalc;

// One receiver's observed and calculated values.
struct Reading {
  // With the defaults, observed equals calculated in both pairs, so an untouched reading has a log
  // ratio of 0.
  double resObs = 1.0;
  double appObs = 100.0;
  double dvCalc = 1.0;
  double appCalc = 100.0;
};

// A TDEM term over an empty store, and the MT term, placed at their first rows as a
// run's set-up places them (their rows come from jointRows).
struct PlacedTerms {
  tem::TEMData data;
  tem::TEMTables tables;
  tem::TEMModelSettings model;
  // The TDEM term has to be put in before it can be looked up and joined. The offsets must be the
  // ones the test stores in the calculation, and a negative mtRow leaves the MT term unjoined.
  void Place(ResForwardInvers& calc, int temRow, int mtRow) {
    calc.jointTerms.Put(std::make_unique<TEMTerm>(calc.jointRows, data, tables, model));
    calc.jointTerms.Join({calc.TDEMTerm(), temRow, 0, &calc.model});
    if (mtRow >= 0) calc.jointTerms.Join({calc.MagnetotelluricTerm(), mtRow, 0, &calc.model});
  }
};

// Builds one source whose receiver arrays run in parallel, so reading i becomes datum i. All
// receivers share the same electrode indices, as only the values matter to these tests. Each
// reading has to append to every array, or their lengths would drift apart.
source Record(const std::vector<Reading>& readings) {
  source s;
  s.aIndex = 0;
  s.bIndex = 1;
  for (const Reading& r : readings) {
    s.mIndex.Append(2);
    s.nIndex.Append(3);
    s.resObs.Append(r.resObs);
    s.appObs.Append(r.appObs);
    s.dvCalc.Append(r.dvCalc);
    s.appCalc.Append(r.appCalc);
    s.receivers.Append(grpar{});
  }
  return s;
}

// The first case shows the order of choice: in IP mode only eta and the IP coefficient count, and
// v = -3 is ignored. Otherwise the datum's norm kind picks the logarithm or the pseudo-log, and
// the sign of v survives only with signed resistance data.
TEST(Residuals, DataTransformOnEachNormScale) {
  struct Case {
    const char* what;
    int ipMode;
    int kind;
    bool signedData;
    double v;
    double eta;
    double expected;
  };
  const double c = 0.5;
  for (const Case& k : std::vector<Case>{
           {"IP: pseudo-log of the apparent value", 1, 0, false, -3.0, 7.0, PseudoLog(2.0, 7.0)},
           {"natural log of |v|", 0, 0, false, -3.0, 7.0, std::log(3.0)},
           {"pseudo-log of a signed resistance", 0, 1, true, -3.0, 7.0, PseudoLog(c, -3.0)},
           {"pseudo-log of |v| otherwise", 0, 1, false, -3.0, 7.0, PseudoLog(c, 3.0)},
       }) {
    SCOPED_TRACE(k.what);
    InversionCalc f;
    CalcSettings s;
    s.SignedResistanceData = k.signedData;
    f.Apply(s);
    f.calc.ipMode = k.ipMode;
    f.calc.ipPseudoLogCoefficient = 2.0;
    f.calc.normKinds = arofintM{0, k.kind};
    // The transform is asked for datum 1. Entry 0 carries another scale, so a lookup at the wrong
    // index would change the pseudo-log results.
    f.calc.normScales = arofdoubleM{9.0, c};
    EXPECT_DOUBLE_EQ(f.calc.DataTransform(1, k.v, k.eta), k.expected);
  }
}

TEST(Residuals, MainRowsLessTheirStaticShift) {
  for (const bool shifts : {true, false}) {
    InversionCalc f;
    ResForwardInvers& calc = f.calc;
    // Observed over calculated is 2 in size for every reading and in both pairs, the second one
    // from |-4| / 2. Each row is therefore ln 2 before the shift, and only the shift can make rows
    // differ.
    calc.data.Append(Record({{2.0, 100, 1.0, 50}, {-4.0, 100, 2.0, 50}, {0.5, 100, 0.25, 50}}));
    calc.dataRowCount = 3;
    calc.IterationNumber = 1;
    calc.staticShiftMode = shifts ? 1 : 0;
    // Entries index staticShifts, and -1 means no group. Groups and shifts stay filled when the
    // mode is 0, which shows that the mode alone switches them off.
    calc.staticShiftGroup = arofintM{0, -1, 1};
    calc.staticShifts = arofdoubleM{0.2, 0.5};
    calc.CalcResiduals();
    const double s0 = shifts ? 0.2 : 0.0, s2 = shifts ? 0.5 : 0.0;
    EXPECT_DOUBLE_EQ(calc.residuals[0], std::log(2.0) - s0);
    EXPECT_DOUBLE_EQ(calc.residuals[1], std::log(2.0));  // no group: no shift
    EXPECT_DOUBLE_EQ(calc.residuals[2], std::log(2.0) - s2);
    // Computing the residuals also sizes the weighted residual and the current weights to one
    // entry per row.
    ASSERT_TRUE(calc.weightedResidual);
    EXPECT_EQ(calc.weightedResidual->Length(), 3);
    EXPECT_EQ(calc.currentWeights.Length(), 3);
  }
}

// Partner rows follow the main rows; TDEM and MT rows sit at their block's first row
// plus their datum index, whatever order the lists are walked in.
TEST(Residuals, JointRowsAtTheirDatumIndex) {
  // Without TEM3 data the rows are 0 main, 1 and 2 partner, 3 to 5 TDEM, 6 and 7 MT. With it the
  // first list is empty, so TDEM takes rows 3 and 4 and MT starts at 5.
  for (const bool tem3 : {false, true}) {
    InversionCalc f;
    ResForwardInvers& calc = f.calc;
    CalcSettings s;
    s.MTJoint = true;
    f.Apply(s);
    calc.data.Append(Record({{1.0, 100, 1.0, 100}}));
    calc.crossGradientJoint = true;
    calc.jointTerms.ChoosePartner(PartnerKind::Seismic);
    calc.partnerObserved = arofdoubleM{3.0, 5.0};
    calc.partnerCalculated = arofdoubleM{2.5, 5.5};
    calc.tdemJoint = true;
    calc.TEMRowOffset = 3;
    TEMStationRows st;
    // List entries are datum indices relative to the block's first row, and -1 marks a reading
    // without a datum. Its values (1.0 here) must not reach any row.
    st.firstList = ararofintM{arofintM{tem3 ? -1 : 2, -1}};
    st.firstObserved = ararofdoubleM{arofdoubleM{8.0, 1.0}};
    st.firstCalculated = ararofdoubleM{arofdoubleM{2.0, 1.0}};
    // Deliberately out of order: the first entry (3 against 1) belongs to row offset + 1, the
    // second (-4 against -1) to row offset + 0.
    st.secondList = ararofintM{arofintM{1, 0}};
    st.secondObserved = ararofdoubleM{arofdoubleM{3.0, -4.0}};
    st.secondCalculated = ararofdoubleM{arofdoubleM{1.0, -1.0}};
    calc.jointRows.temStations = DynArray<TEMStationRows>{st};
    calc.jointRows.TEM3Data = tem3;
    calc.jointRows.TEMLogScale = 0.1;
    calc.MTRowOffset = tem3 ? 5 : 6;
    MTStationRows mt;
    // The resistivity has datum index 1 and the phase 0, so the phase comes first in the rows
    // although it is filled in last.
    mt.resistivityIndex[1] = arofintM{1};
    mt.resistivity[1] = {arofdoubleM{4.0}, arofdoubleM{3.0}};
    mt.staticShift[1] = 0.25;
    mt.phaseIndex[0] = arofintM{0};
    mt.phase[0] = {arofdoubleM{1.0}, arofdoubleM{1.5}};
    calc.jointRows.mtStations = DynArray<MTStationRows>{mt};
    calc.dataRowCount = calc.MTRowOffset + 2;
    PlacedTerms terms;
    terms.Place(calc, calc.TEMRowOffset, calc.MTRowOffset);
    calc.CalcResiduals();

    const arofdoubleM& r = calc.residuals;
    // Partner values are subtracted as they stand, 3 - 2.5 and 5 - 5.5, with no logarithm taken
    // here.
    EXPECT_DOUBLE_EQ(r[1], 0.5);
    EXPECT_DOUBLE_EQ(r[2], -0.5);
    const int tem = calc.TEMRowOffset;
    if (tem3) {
      EXPECT_DOUBLE_EQ(r[tem + 0], PseudoLog(0.1, -4.0) - PseudoLog(0.1, -1.0));
      EXPECT_DOUBLE_EQ(r[tem + 1], PseudoLog(0.1, 3.0) - PseudoLog(0.1, 1.0));
    } else {
      EXPECT_DOUBLE_EQ(r[tem + 0], -3.0);  // second list: the value itself
      EXPECT_DOUBLE_EQ(r[tem + 1], 2.0);
      EXPECT_DOUBLE_EQ(r[tem + 2], std::log(4.0));  // first list: its logarithm
    }
    EXPECT_DOUBLE_EQ(r[calc.MTRowOffset + 0], -0.5);
    // The station's shift belongs to the calculated ln rho_a, as the goal function and
    // the MT plot count it.
    EXPECT_DOUBLE_EQ(r[calc.MTRowOffset + 1], 0.75);  // observed - (calculated + shift)
  }
}

// Two row kinds with base weights, data factors and residuals of all sizes (some 0).
struct WeightRows {
  InversionCalc f;
  // Rows 0 to 24 are main data and 25 to 39 MT phases. Every fifth residual is 0, and the others
  // reach up to 5 in size. Base weights start at 0.2, so tests can divide by them. The same seed
  // gives the same rows again within a build, which lets a test compare two runs.
  explicit WeightRows(unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    ResForwardInvers& calc = f.calc;
    const int n = 40;
    calc.dataRowCount = n;
    calc.DataFactors = std::make_shared<TSSEVector>(n);
    for (int i = 0; i < n; ++i) {
      calc.baseWeights.Append(0.2 + u(rng));
      calc.DatumKind.Append(i < 25 ? MainDatum : MTPhaseDatum);
      calc.DataFactors->SetValue(i, i % 7 == 3 ? kUnsetFactorDamping : 1.0f);
      calc.residuals.Append(i % 5 == 0 ? 0.0 : std::pow(10.0, 3.0 * u(rng) - 2.0) * (u(rng) - 0.5));
    }
  }
  // The weight a row has before any robust reweighting, and the reference the tests divide by.
  double FactorTimesBase(int i) const {
    return f.calc.DataFactors->GetValue(i) * f.calc.baseWeights[i];
  }
};

TEST(ReweightData, RobustOptionsOffGiveFactorsTimesBase) {
  WeightRows rows(1);
  rows.f.calc.ReweightData();
  for (int i = 0; i < 40; ++i)
    EXPECT_DOUBLE_EQ(rows.f.calc.currentWeights[i], rows.FactorTimesBase(i));
}

TEST(ReweightData, RobustWeightsOnlyLowerAndBalanceHasMeanOne) {
  for (const bool balance : {false, true}) {
    SCOPED_TRACE(balance ? "with robust smoothness" : "robust weights alone");
    WeightRows rows(2);
    ResForwardInvers& calc = rows.f.calc;
    CalcSettings s;
    s.RobustSmoothness = balance;
    rows.f.Apply(s);
    calc.robustWeights = !balance;
    calc.ReweightData();
    double sum[2] = {0.0, 0.0};
    int count[2] = {0, 0}, lowered = 0;
    for (int i = 0; i < 40; ++i) {
      const double ratio = calc.currentWeights[i] / rows.FactorTimesBase(i);
      if (calc.residuals[i] == 0.0) {
        EXPECT_DOUBLE_EQ(ratio, 1.0) << "row " << i;  // f = g = 1
        continue;
      }
      // The bound holds only for robust weights alone. Balanced weights average 1, so some of them
      // may rise above it.
      if (!balance) {
        EXPECT_LE(ratio, 1.0 + 1e-12) << "row " << i;
        lowered += ratio < 1.0;
      }
      // Index 1 collects the main rows and index 0 the MT phase rows. Rows with a zero residual
      // were skipped above and stay out of the mean.
      sum[i < 25] += ratio;
      ++count[i < 25];
    }
    if (balance) {
      // Per row kind, over the rows with a residual.
      EXPECT_NEAR(sum[0] / count[0], 1.0, 1e-12);
      EXPECT_NEAR(sum[1] / count[1], 1.0, 1e-12);
    } else {
      // Without this, weights that were never lowered would pass as well.
      EXPECT_GT(lowered, 0);
    }
  }
}

TEST(ReweightData, ACalculatedNaNInARowWithoutWeightLeavesTheOthersAlone) {
  // Row 4 has no weight; its calculated value, and so its residual, is no number. The
  // other rows get the weights they get when that residual is 0.
  for (const bool balance : {false, true}) {
    SCOPED_TRACE(balance ? "with robust smoothness" : "robust weights alone");
    // Builds the rows afresh from the same seed, so two calls differ only in the residual of row
    // 4.
    auto weights = [&](double residual) {
      WeightRows rows(4);
      ResForwardInvers& calc = rows.f.calc;
      CalcSettings s;
      s.RobustSmoothness = balance;
      rows.f.Apply(s);
      calc.robustWeights = true;
      calc.baseWeights[4] = 0.0;
      calc.residuals[4] = residual;
      calc.ReweightData();
      return calc.currentWeights;
    };
    const arofdoubleM clean = weights(0.0), nan = weights(std::nan(""));
    int lowered = 0;
    for (int i = 0; i < 40; ++i) {
      // Row 4 is checked too: its own weight must be a finite number even though its residual is
      // not.
      ASSERT_TRUE(std::isfinite(nan[i])) << "row " << i;
      EXPECT_DOUBLE_EQ(nan[i], clean[i]) << "row " << i;
      lowered += clean[i] < WeightRows(4).FactorTimesBase(i) * (1.0 - 1e-9);
    }
    EXPECT_GT(lowered, 0);
  }
}

TEST(ReweightData, StatisticStyleKeepsTheWeights) {
  WeightRows rows(3);
  rows.f.calc.inversionStyle = 6;
  rows.f.calc.robustWeights = true;
  // Preset to 7, well outside the 0.2 to 1.2 of the base weights, so a recomputed row would stand
  // out.
  rows.f.calc.currentWeights = arofdoubleM(40, 7.0);
  rows.f.calc.ReweightData();
  EXPECT_TRUE(SameValues(rows.f.calc.currentWeights, arofdoubleM(40, 7.0)));
}

// Records what the progress plot is given.
class PlotHost : public inversion_testing::InversionHost {
 public:
  // Series number and value in call order; the middle argument of the call is dropped.
  std::vector<std::pair<int, double>> points;
  void AddProgressPoint(int series, double, double value) override {
    points.emplace_back(series, value);
  }
};

TEST(GoalFunction, DataModelCouplingAndShiftTerms) {
  InversionCalc f;
  PlotHost host;
  ResForwardInvers& calc = f.calc;
  calc.SetHost(&host);
  CalcSettings s;
  s.CrossGradientWeight = 3.0;
  f.Apply(s);
  // appCalc / appObs = e^0.1, e^-0.2, and an unset observation without weight.
  calc.data.Append(Record(
      {{1, 100, 1, 100 * std::exp(0.1)}, {1, 100, 1, 100 * std::exp(-0.2)}, {1, 0.0, 1, 100}}));
  calc.dataRowCount = 3;
  // Weights multiply the log ratio before squaring: (0.04 + 0.04) / 3. The third row has weight 0
  // and adds nothing, though its observed 0 has no usable logarithm, yet it still counts in the
  // divisor.
  calc.weightsInUse = arofdoubleM{2.0, 1.0, 0.0};
  calc.workingSmoothing = 0.5;
  calc.ShowProgressPlot = true;
  calc.IterationNumber = 2;
  const double mainPart = ((0.1 * 2) * (0.1 * 2) + 0.2 * 0.2) / 3;
  EXPECT_NEAR(calc.CalcObjective(false), mainPart, 1e-12);

  // Model term lambda (main + partner) / G; the plot gets main / G and partner / G. Four
  // cell parameters, their cross-gradient partners, two static shifts.
  calc.cellMap.parameterCells = arPoints(4);
  FirstDifferenceFilter(calc, 4, 1.0);
  calc.crossGradientJoint = true;
  calc.MainParameterCount = 4;
  // Entries 0 to 3 are the main parameters, 4 to 7 their partners, 8 and 9 the static shifts.
  calc.modelVector = arofdoubleM{1.0, 2.0, 2.0, 4.0, 0.5, 1.5, 1.0, 0.0, 0.5, -0.5};
  calc.parameterCount = 10;
  double partnerSum = 0.0, mainSum = 0.0;
  // The partner sum comes first in the argument list. As the expected values use these sums, the
  // test checks how the goal function combines them, not the roughness itself.
  calc.ModelRoughness(calc.modelVector, calc.modelVector, partnerSum, mainSum);
  ASSERT_GT(mainSum, 0.0);
  ASSERT_GT(partnerSum, 0.0);
  // Only the points of the next goal function call are compared, so earlier ones are dropped.
  host.points.clear();
  const double model = 0.5 * (mainSum + partnerSum) / 4;
  // Static shifts in the last two columns: sum m^2 2 lambda / (2 + 1).
  calc.staticShiftMode = 1;
  calc.firstStaticShift = 8;
  const double shifts = (0.25 + 0.25) * 2 * 0.5 / 3;
  // Cross-gradient values: weight sum c^2 / count.
  calc.crossGradientOperator.values = arofdoubleM{1.0, -2.0};
  EXPECT_NEAR(calc.CalcObjective(true), mainPart + model + shifts + 3.0 * 5.0 / 2, 1e-12);
  EXPECT_NEAR(calc.dataMisfit, mainPart, 1e-12);
  EXPECT_NEAR(calc.regularisationPart, model, 1e-12);
  // The total kept for display leaves out the shift and coupling terms, which only the returned
  // value contains.
  EXPECT_NEAR(calc.objectiveTotal, mainPart + model, 1e-12);
  // The coupling point is the bare sum 1 + 4 over 4, whereas the goal function uses weight 3 and
  // divides by the 2 values.
  const std::vector<std::pair<int, double>> expected = {
      {0, mainPart}, {1, mainSum / 4}, {3, partnerSum / 4}, {4, 5.0 / 4}};
  ASSERT_EQ(host.points.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(host.points[i].first, expected[i].first);
    EXPECT_NEAR(host.points[i].second, expected[i].second, 1e-12);
  }
}

// A TDEM list or an MT block without data adds nothing (and divides by nothing).
TEST(GoalFunction, JointBlocksWithoutDataAddNothing) {
  InversionCalc f;
  ResForwardInvers& calc = f.calc;
  CalcSettings s;
  s.MTJoint = true;
  f.Apply(s);
  calc.data.Append(Record({{1, 100, 1, 100 * std::exp(0.3)}}));
  calc.weightsInUse = arofdoubleM{1.0, 1.0};
  calc.dataRowCount = 2;
  calc.tdemJoint = true;
  calc.TEMRowOffset = 1;
  TEMStationRows st;
  st.firstList = ararofintM{arofintM{-1, -1}};
  st.secondList = ararofintM{arofintM{0}};
  st.secondObserved = ararofdoubleM{arofdoubleM{3.0}};
  st.secondCalculated = ararofdoubleM{arofdoubleM{2.0}};
  calc.jointRows.temStations = DynArray<TEMStationRows>{st};
  MTStationRows mt;
  mt.resistivityIndex[0] = arofintM{-1, -1};
  calc.jointRows.mtStations = DynArray<MTStationRows>{mt};
  PlacedTerms terms;
  // The MT block is placed at row 2, just past the last data row, which works because it holds no
  // data.
  terms.Place(calc, calc.TEMRowOffset, 2);
  const double phi = calc.CalcObjective(false);
  EXPECT_TRUE(std::isfinite(phi));
  // Each block is divided by its own number of data, not by the 2 rows: 0.3 squared over 1, plus
  // (3 - 2) squared over 1.
  EXPECT_NEAR(phi, 0.09 + 1.0, 1e-12);  // main, the second TDEM list; nothing else
}

TEST(GoalFunction, PartnerMisfitCountsOnlyObservedData) {
  struct Case {
    int partner;
    double expected;
  };
  const double c = 2.0;
  // IP partner values are held as pseudo-logs, so the misfit is expected on the values transformed
  // back.
  const double ipO = PseudoLogInverse(c, 1.0), ipC = PseudoLogInverse(c, 1.2);
  for (const Case& k : std::vector<Case>{
           {1, 100.0 * (1.0 / (11.0 + 1e-7)) / 2},
           {0, 100.0 * (std::abs(std::exp(10.0) - std::exp(11.0)) / (std::exp(11.0) + 1e-7)) / 2},
       }) {
    InversionCalc f;
    f.calc.jointTerms.Put(std::make_unique<GMTerm>());  // the gravity points handed over
    f.calc.jointTerms.ChoosePartner(static_cast<PartnerKind>(k.partner));
    // The middle point has a calculated value but no observation, so the mean is over 2 points.
    // The last one fits exactly: for partner 1 that gives 100 * (1/11 + 0) / 2, about 4.5 percent.
    // Partner 0 is compared after taking exponentials, about 31.6 percent.
    f.calc.partnerObserved = arofdoubleM{10.0, NoValue, 20.0};
    f.calc.partnerCalculated = arofdoubleM{11.0, 5.0, 20.0};
    EXPECT_NEAR(f.calc.PartnerMisfitPercent(), k.expected, 1e-9) << "partner " << k.partner;
  }
  InversionCalc ip;
  ip.calc.jointTerms.ChoosePartner(PartnerKind::IP);
  ip.calc.ipPseudoLogCoefficient = c;
  ip.calc.partnerObserved = arofdoubleM{1.0};
  ip.calc.partnerCalculated = arofdoubleM{1.2};
  EXPECT_NEAR(ip.calc.PartnerMisfitPercent(), 100.0 * (ipC - ipO) / (ipC + 1e-7), 1e-9);
  InversionCalc none;
  none.calc.jointTerms.ChoosePartner(PartnerKind::Gravity);
  none.calc.partnerObserved = arofdoubleM{NoValue};
  // With nothing observed the mean has no points, and the result is 0 instead of a division by
  // zero.
  EXPECT_EQ(none.calc.PartnerMisfitPercent(), 0.0);
}

}  // namespace
}  // namespace qv
