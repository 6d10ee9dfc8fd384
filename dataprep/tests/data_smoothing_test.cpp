/*
 * Checks the 2-D smoothing of apparent resistivity at three depths. The first tests build lists of
 * current electrodes and partners by hand and compare single constraint rows with worked numbers.
 * The next ones prepare a whole synthetic line, run testprocessing on it in place and compare the
 * values before and after, index by index. The last group works on the QC point table, where a run
 * goes through BeginProcessing, any number of previews and EndProcessing, and the data set itself
 * must stay as it was.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "dataprep/qc/qc_smoothing.h"
#include "dataprep/smoothing/data_smoothing.h"
#include "dataprep/tests/qc_test_support.h"

namespace qv {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// One current electrode at 0 and partners at the given positions (electrodes 1, 2, ...).
std::vector<SmoothingCurrent> OneCurrent(std::initializer_list<double> partners) {
  // The third field of a partner counts 0, 1, 2 and is the parameter number that Coefficient()
  // looks up in a row. The last two fields differ in sign alone, and just for partners left of the
  // current electrode.
  SmoothingCurrent c;
  c.electrode = 0;
  int e = 1, k = 0;
  for (double x : partners) c.partners.push_back({e++, x, k++, kTwoPi * x, kTwoPi * std::abs(x)});
  return {c};
}

// A parameter that does not occur in the row counts as 0, so a missing entry shows up as a wrong
// coefficient rather than a crash.
double Coefficient(const ConstraintRow& row, int parameter) {
  for (const SmoothingEntry& e : row.entries)
    if (e.parameter == parameter) return e.coefficient;
  return 0.0;
}

// The outer partners lie at 10 and 30, so the weight is 1 / ln(30 / 10) = 0.910. The middle
// partner gets q w and each outer one -q w / 2, here -0.125 x 0.5 x 0.910 = -0.0569. The three add
// up to 0, so equal values on all partners satisfy the row exactly.
TEST(SmoothingConstraints, PartnerDirectionSecondDifference) {
  std::vector<ConstraintRow> rows;
  AddConstraintRows(OneCurrent({10, 20, 30}), 0, 1, 10.0, 1.0, rows);
  ASSERT_EQ(rows.size(), 1u);
  const double w = 1.0 / std::log(3.0), q = 0.125;
  EXPECT_NEAR(rows[0].weight, w, 1e-12);
  EXPECT_NEAR(Coefficient(rows[0], 0), -q * 0.5 * w, 1e-12);
  EXPECT_NEAR(Coefficient(rows[0], 1), q * w, 1e-12);
  EXPECT_NEAR(Coefficient(rows[0], 2), -q * 0.5 * w, 1e-12);
  EXPECT_NEAR(Coefficient(rows[0], 0), -0.0569, 5e-5);

  // An end partner: centred one inwards, signs reversed; the smoothness scales linearly.
  rows.clear();
  // Partner 0 has no left neighbour, so the row is centred on partner 1. Its coefficient becomes
  // -20 x 0.125 x 0.910 = -2.28.
  AddConstraintRows(OneCurrent({10, 20, 30}), 0, 0, 10.0, 20.0, rows);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_NEAR(Coefficient(rows[0], 1), -20.0 * q * w, 1e-12);

  // Spanning 10 s, or fewer than three partners: no row.
  for (auto list : {OneCurrent({10, 60, 110}), OneCurrent({10, 20})}) {
    // The vector still holds the row of the case before and must be emptied for the check below to
    // mean anything. With s = 10, partners from 10 to 110 span exactly 10 s, so the limit itself
    // is already excluded.
    rows.clear();
    AddConstraintRows(list, 0, 1, 10.0, 1.0, rows);
    EXPECT_TRUE(rows.empty());
  }
}

TEST(SmoothingConstraints, EqualDistancesGiveNoInfiniteRow) {
  // The outer partners at equal distances (as over topography): the logarithmic ratio is 0.
  std::vector<SmoothingCurrent> list = OneCurrent({10, 20, 30});
  // The weight is 1 / ln(ratio of the outer distances). With 5 / 5 the logarithm is 0 and the
  // weight would be infinite, which would spoil the whole system of equations, so the row has to
  // be dropped.
  list[0].partners[0].distance = list[0].partners[2].distance = 5.0;
  std::vector<ConstraintRow> rows;
  AddConstraintRows(list, 0, 1, 10.0, 1.0, rows);
  EXPECT_TRUE(rows.empty());
}

TEST(SmoothingConstraints, CurrentNeighboursInterpolate) {
  // Currents at 0, 10, 30, all with a partner at 100: the middle one sits at a third.
  std::vector<SmoothingCurrent> list;
  int e = 0;
  for (double x : {0.0, 10.0, 30.0}) {
    SmoothingCurrent c;
    // The counter moves on here, so the partner below gets parameter 1, 2 or 3 while the current
    // electrodes are 0, 1 and 2. The partner electrode is 10 in each entry, which gives the three
    // currents a partner in common.
    c.electrode = e++;
    c.position = x;
    c.partners.push_back({10, 100, e, kTwoPi * (100 - x), kTwoPi * (100 - x)});
    list.push_back(c);
  }
  const NeighbourSearch n = CurrentNeighbourPoints(list, 1, 0, 10.0);
  ASSERT_TRUE(n.found);
  // Linear interpolation at 10 between 0 and 30: the nearer current, 10 away, weighs 20 / 30 and
  // the farther one, 20 away, 10 / 30. The factor q is the square of the larger weight, 0.444.
  EXPECT_DOUBLE_EQ(n.points[0].weight, 20.0 / 30.0);
  EXPECT_DOUBLE_EQ(n.points[1].weight, 10.0 / 30.0);
  EXPECT_DOUBLE_EQ(n.q, std::pow(20.0 / 30.0, 2));
  // The first current has no neighbour on its left, so there is nothing to interpolate between.
  EXPECT_FALSE(CurrentNeighbourPoints(list, 0, 0, 10.0).found);
}

TEST(SmoothingTrackBar, Smoothness) {
  // The three points lie on 20^((t - 10) / 10): the middle of the bar is neutral and the ends
  // divide or multiply by 20.
  EXPECT_NEAR(SmoothnessOfTrackBar(0), 0.05, 1e-12);
  EXPECT_NEAR(SmoothnessOfTrackBar(10), 1.0, 1e-12);
  EXPECT_NEAR(SmoothnessOfTrackBar(20), 20.0, 1e-12);
}

class DataSmoothing : public testing::PrepTest {
 protected:
  // Adds each Wenner reading that fits on the line at 10 m spacing, as A, B, M, N with the
  // resistance rho / K. For 16 electrodes a runs from 10 to 50, giving 13 + 10 + 7 + 4 + 1 = 35
  // readings.
  void Wenner(double rho, int electrodes = 16) {
    const double top = 10.0 * (electrodes - 1);
    for (int a = 10; 3 * a <= top; a += 10)
      for (double x = 0; x + 3 * a <= top; x += 10) {
        const double k = testing::FlatFactor(x, x + 3 * a, x + a, x + 2 * a);
        Add(x, x + 3 * a, x + a, x + 2 * a, rho, rho / k);
      }
  }
  // Overwrites the apparent resistivities of the data set, so call Prepare() first and take a copy
  // with Values() if the input is needed later.
  void Run(double smoothness = 1.0) {
    ok = testprocessing(st.data.Sources, st.data.Electrodes, false, {}, smoothness);
  }
  std::vector<double> Values() {
    std::vector<double> v;
    for (int s = 0; s < st.data.Sources.Length(); ++s)
      for (int r = 0; r < st.data.Sources[s].appObs.Length(); ++r) v.push_back(Src(s).appObs[r]);
    return v;
  }
  bool ok = false;
};

TEST_F(DataSmoothing, HomogeneousDipoleDipoleLineStaysHomogeneous) {
  // The last potential electrode stands at a + 10 n + 20, so the condition keeps the whole spread
  // within 150 m.
  for (int n = 1; n <= 5; ++n)
    for (double a = 0; a + 10 * n + 20 <= 150; a += 10) {
      const double b = a + 10, m = b + 10 * n, nn = m + 10;
      Add(a, b, m, nn, 100, 100 / testing::FlatFactor(a, b, m, nn));
    }
  Prepare();
  Run(20.0);
  ASSERT_TRUE(ok);
  // The resistance was computed with a signed factor, so the check compares magnitudes and accepts
  // either sign.
  for (double v : Values()) EXPECT_NEAR(std::abs(v), 100.0, 1e-5 * 100);
}

TEST_F(DataSmoothing, HomogeneousLineStaysHomogeneous) {
  Wenner(100);
  Prepare();
  Run();
  ASSERT_TRUE(ok);
  for (double v : Values()) EXPECT_NEAR(v, 100.0, 1e-5 * 100);
}

TEST_F(DataSmoothing, ThreePositionsChangeNothing) {
  // A reading with A, B and M but no N occupies three positions. That is too few: the run reports
  // false and must leave the values untouched.
  Add(0, 20, 10, NoValue, 50, 1.0);
  Prepare();
  const std::vector<double> before = Values();
  Run();
  EXPECT_FALSE(ok);
  EXPECT_EQ(Values(), before);
}

TEST_F(DataSmoothing, ReciprocalsAgreeNoiseIsSmoothedAndZeroStaysFinite) {
  // A Wenner line with noise, one reading measured again with current and potential
  // electrodes exchanged (10 % apart), and one reading of R = 0.
  const double top = 150;
  // Runs on through both loops, so the sine gives each reading its own deviation of at most 5 %.
  int i = 0;
  for (int a = 10; 3 * a <= top; a += 10)
    for (double x = 0; x + 3 * a <= top; x += 10, ++i) {
      const double rho = 100.0 * (1.0 + 0.05 * std::sin(7.0 * i));
      const double k = testing::FlatFactor(x, x + 3 * a, x + a, x + 2 * a);
      Add(x, x + 3 * a, x + a, x + 2 * a, rho, rho / k);
    }
  const double kr = testing::FlatFactor(30, 60, 0, 90);
  Add(30, 60, 0, 90, 110, 110 / kr);  // reciprocal of A 0, B 90, M 30, N 60
  // Same four positions as the a = 30 reading starting at 20, so the zero must not pull its valid
  // twin away either.
  Add(20, 110, 50, 80, 0.0, 0.0);
  Prepare();
  const std::vector<double> in = Values();
  Run();
  ASSERT_TRUE(ok);
  const std::vector<double> out = Values();
  ASSERT_EQ(out.size(), in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    EXPECT_TRUE(std::isfinite(out[i])) << i;
    if (in[i] == 0.0)
      EXPECT_EQ(out[i], 0.0);  // R = 0 takes no part
    else
      EXPECT_NEAR(out[i], in[i], 0.1 * in[i]);
  }
  // Find the pair by electrodes and compare the modelled values.
  auto valueOf = [&](double a, double b, double m, double n) {
    for (int s = 0; s < st.data.Sources.Length(); ++s) {
      const source& src = Src(s);
      if (X(src.aIndex) != a || X(src.bIndex) != b) continue;
      for (int r = 0; r < src.receivers.Length(); ++r)
        if (X(src.mIndex[r]) == m && X(src.nIndex[r]) == n) return src.appObs[r];
    }
    return NoValue;
  };
  const double forward = valueOf(0, 90, 30, 60), reverse = valueOf(30, 60, 0, 90);
  ASSERT_NE(forward, NoValue);
  ASSERT_NE(reverse, NoValue);
  // By reciprocity both arrangements have one modelled value, so they must meet although their
  // inputs differ.
  EXPECT_NEAR(forward, reverse, 1e-6 * forward);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

class QcSmoothing : public testing::QcLineTest {
 protected:
  std::vector<double> Column(int c) const {
    std::vector<double> v;
    for (const QcRow& r : qc.PointTable) v.push_back(r[c]);
    return v;
  }
  std::vector<double> DataRho() {
    std::vector<double> v;
    for (int s = 0; s < st.data.Sources.Length(); ++s)
      for (int r = 0; r < Src(s).appObs.Length(); ++r) v.push_back(Src(s).appObs[r]);
    return v;
  }
};

TEST_F(QcSmoothing, PreviewsRepeatAndCancelRestores) {
  AddDipoleDipoleLine(false);
  Build();
  qc.DataKind = qcdata::Rho;
  ASSERT_TRUE(TwoDSmoothingApplies(qc, st));
  const std::vector<double> table = Column(qccol::Rho), data = DataRho();
  QcProcessingRun run;
  run.BeginProcessing(qc, st);
  EXPECT_TRUE(qc.ShowCalculated);
  run.PreviewProcessing(qc, st, false, 1.0);
  const std::vector<double> first = Column(qccol::Rho);
  EXPECT_NE(first, table);
  EXPECT_EQ(DataRho(), data);
  // A preview has to start from the values saved by BeginProcessing. If it started from the
  // preview before, the same setting would smooth twice and the columns would differ.
  run.PreviewProcessing(qc, st, false, 1.0);
  EXPECT_EQ(Column(qccol::Rho), first);
  run.EndProcessing(qc, st, false);
  EXPECT_EQ(Column(qccol::Rho), table);
  EXPECT_EQ(DataRho(), data);
  EXPECT_FALSE(qc.ShowCalculated);

  // With "Apply" the table keeps the preview and the data set is unchanged.
  run.BeginProcessing(qc, st);
  run.PreviewProcessing(qc, st, true, 20.0);
  const std::vector<double> applied = Column(qccol::Rho);
  run.EndProcessing(qc, st, true);
  EXPECT_EQ(Column(qccol::Rho), applied);
  EXPECT_EQ(DataRho(), data);
}

TEST_F(QcSmoothing, ProcessingWeightsAreFiniteForEveryRho) {
  AddDipoleDipoleLine(false);
  Build();
  Src(0).appCalc.SetLength(Src(0).appObs.Length());
  // Calculated values are set to twice the observed ones before the first observation is made
  // negative, so the second reading keeps its ratio of 2.
  for (int r = 0; r < Src(0).appObs.Length(); ++r) Src(0).appCalc[r] = 2 * Src(0).appObs[r];
  Src(0).appObs[0] = -5.0;
  QcProcessingRun run;
  run.BeginProcessing(qc, st);
  // The weight takes logarithms of 1 + rho. For -5 that would be the logarithm of -4, which is not
  // a number, so the reading gets weight 0.
  EXPECT_EQ(run.ProcessingWeights[0], 0.0);
  for (double w : run.ProcessingWeights) EXPECT_TRUE(std::isfinite(w));
  // Observed 100 against calculated 200 gives 1 / (0.688 + 0.01) = 1.43. The 0.01 keeps the
  // divisor above 0 when both agree.
  EXPECT_NEAR(run.ProcessingWeights[1], 1.0 / (std::log(201.0) - std::log(101.0) + 0.01), 1e-9);
  run.EndProcessing(qc, st, false);
}

TEST_F(QcSmoothing, TwoDSmoothingNeedsResistivityAndSurfaceElectrodes) {
  AddDipoleDipoleLine(true);
  Build();
  qc.DataKind = qcdata::Eta;
  EXPECT_FALSE(TwoDSmoothingApplies(qc, st));
  qc.DataKind = qcdata::Rho;
  EXPECT_TRUE(TwoDSmoothingApplies(qc, st));
  // One electrode below the surface is enough to rule the 2-D smoothing out.
  st.data.Electrodes[3].onSurface = false;
  EXPECT_FALSE(TwoDSmoothingApplies(qc, st));
}

TEST_F(QcSmoothing, StreamerSmoothingKeepsAConstantLine) {
  // A long dipole-dipole line of constant rho_a.
  for (int i = 0; i <= 60; ++i)
    for (int n = 1; n <= 5; ++n) {
      const double a = 5.0 * i, b = a + 5, m = b + 5.0 * n, nn = m + 5;
      Add(a, b, m, nn, 50.0, 50.0 / std::abs(testing::FlatFactor(a, b, m, nn)));
    }
  Prepare();
  Build();
  std::string last;
  QcStreamerSmoothing(qc, st, [&](const std::string& t) {
    // Empty texts are skipped, so the last real progress text is what remains to compare.
    if (!t.empty()) last = t;
  });
  EXPECT_EQ(last, "100% processed");
  // Away from the ends of the line (the first and last sources) within 2 %.
  const size_t n = qc.PointTable.size();
  for (size_t i = 0; i < n; ++i) {
    const QcRow& r = qc.PointTable[i];
    EXPECT_TRUE(std::isfinite(r[qccol::Rho]) && std::isfinite(r[qccol::Weight]));
    // With 61 x 5 = 305 rows n / 8 is 38, so rows 39 to 266 are held to 50 +/- 1. The rows at the
    // ends need only be finite.
    if (i > n / 8 && i < n - n / 8) EXPECT_NEAR(r[qccol::Rho], 50.0, 1.0) << i;
  }
}

}  // namespace
}  // namespace qv
