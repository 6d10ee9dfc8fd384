/*
 * Follows the quality-control table from its construction to editing, drawing and writing back.
 * Build fills QcState::PointTable with one row per reading of the data set; the functions under
 * test then add geometry and groups, change values, marks and weights, or turn rows into curves.
 * ApplyToDataSet and RemoveFromDataSet carry the marks back into st. Tests of single functions
 * fill rows by hand, while those on QcLineTest go through a prepared line. The linear solver is
 * checked on its own at the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "dataprep/qc/qc_curves.h"
#include "dataprep/qc/qc_editing.h"
#include "dataprep/qc/qc_geometry.h"
#include "dataprep/qc/qc_undo.h"
#include "dataprep/record_geometry.h"
#include "dataprep/tests/qc_test_support.h"
#include "numeric/ldlt_solver.h"

namespace qv {
namespace {

using testing::QcLineTest;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Surface electrodes at the given positions; -1 stands for a remote electrode.
elecarray Electrodes(std::initializer_list<double> xs) {
  elecarray list;
  for (double x : xs) {
    elecrec e;
    e.onSurface = true;
    // The remote electrode still gets -1 as its coordinate; its kind is what tells it apart.
    if (x < 0) e.kind = RemoteElectrodeKind;
    e.xRead = e.x = x;
    list.Append(e);
  }
  return list;
}

// The first four arguments are indices into the electrode list, not positions, and -1 means that
// the electrode is absent. The other columns start at zero.
QcRow Row(int a, int b, int m, int n, int kind) {
  QcRow row{};
  row[qccol::A] = a;
  row[qccol::B] = b;
  row[qccol::M] = m;
  row[qccol::N] = n;
  row[qccol::Kind] = kind;
  return row;
}

TEST(QcRowGeometry, PolePoleOrientationFactorAndRemoteExchange) {
  const elecarray e = Electrodes({5, 10, 15, -1});
  QcGeometryInput in;
  in.electrodes = &e;
  struct Case {
    int a, b, m, n, code;
    double k;
  } cases[] = {
      {1, 3, 0, 3, arraykind::PolePoleR, kTwoPi * 5},  // A 10, M 5: "MA"
      {1, 3, 2, 3, arraykind::PolePoleF, kTwoPi * 5},  // A 10, M 15: "AM"
      {3, 1, 0, 3, arraykind::PolePoleR, kTwoPi * 5},  // remote first: exchanged with B
  };
  for (const Case& c : cases) {
    QcState qc;
    // Every row starts with the forward code, so the reverse cases show that the orientation is
    // worked out from the positions.
    QcRow row = Row(c.a, c.b, c.m, c.n, arraykind::PolePoleF);
    // A value that must be overwritten: a pole-pole row ends with a dipole length of 1.
    row[qccol::MN] = 7;
    ComputeRowGeometry(qc, in, row);
    EXPECT_EQ(row[qccol::Kind], c.code);
    // For a single pair K is 2 pi r, here with r = 5 on either side of A.
    EXPECT_NEAR(row[qccol::K], c.k, 1e-12);
    EXPECT_NEAR(row[qccol::K], 31.42, 0.005);
    EXPECT_EQ(row[qccol::MN], 1.0);
    EXPECT_EQ(row[qccol::A], 1.0) << "A is the electrode at 10 m";
    EXPECT_EQ(row[qccol::AB], 1.0);
  }
}

TEST(QcRowGeometry, DipoleDipoleWithoutBGetsOnlyFactorAndPoleDipoleKeepsStraddlingCode) {
  const elecarray e = Electrodes({0, 10, 20, 30});
  QcGeometryInput in;
  in.electrodes = &e;
  QcState qc;
  // Without B only the distances AM = 20 and AN = 30 count, so K is 2 pi * 60, about 377. X stays
  // at the 0 the row began with.
  QcRow dd = Row(0, -1, 2, 3, arraykind::DipoleDipoleF);
  ComputeRowGeometry(qc, in, dd);
  EXPECT_EQ(dd[qccol::X], 0.0);
  EXPECT_NEAR(dd[qccol::K], kTwoPi / (1.0 / 20 - 1.0 / 30), 1e-6);

  // M is at 0 and N at 20, with A between them at 10, so neither direction fits and the code
  // passed in is kept.
  QcRow pd = Row(1, -1, 0, 2, arraykind::PoleDipoleR);  // A between M and N
  ComputeRowGeometry(qc, in, pd);
  EXPECT_EQ(pd[qccol::Kind], arraykind::PoleDipoleR);
  EXPECT_EQ(pd[qccol::X], 10.0);  // (M+N)/2
}

TEST(QcGroups, PairsMatchWithinToleranceAndZeroToleranceNeverMatches) {
  QcGroupList list;
  // The result is the index of the group, whether it was found or has just been added.
  EXPECT_EQ(FindOrAddPair(list, 10, 20, 0.01), 0);
  // Each coordinate is compared by itself: both differ by 0.005 here, while 10.02 in the next call
  // is 0.02 away and opens group 1.
  EXPECT_EQ(FindOrAddPair(list, 10.005, 19.995, 0.01), 0);
  EXPECT_EQ(FindOrAddPair(list, 10.02, 20, 0.01), 1);
  // The comparison is strict, so with a tolerance of 0 even an identical pair starts a new group.
  EXPECT_EQ(FindOrAddPair(list, 10, 20, 0.0), 2);
  EXPECT_EQ(list.size(), 3u);
}

TEST(QcGroups, ShiftFactorsBringEachGroupToTheLevelMean) {
  // Level 0 reads 1 and 4 in the two source groups, level 1 reads 2 and 8: the geometric
  // level means are 2 and 4, so group 0 is raised by 2 and group 1 lowered by 0.5.
  QcState qc;
  // The rows below refer to levels 0 and 1 by index, so two level groups have to be there.
  qc.LevelGroups = {{10, 1}, {40, 1}};
  const double readings[2][2] = {{1, 4}, {2, 8}};
  for (int level = 0; level < 2; ++level)
    for (int group = 0; group < 2; ++group) {
      QcRow row{};
      row[qccol::Level] = level;
      row[qccol::SourceGroup] = group;
      row[qccol::Resistance] = readings[level][group];
      qc.PointTable.push_back(row);
    }
  // Both levels ask for the same factors, 2/1 and 4/2 for group 0, 2/4 and 4/8 for group 1, so
  // combining the levels leaves them at 2 and 0.5.
  const std::vector<double> two = ComputeShiftFactors(qc, qccol::SourceGroup, 2);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_NEAR(two[0], 2.0, 1e-12);
  EXPECT_NEAR(two[1], 0.5, 1e-12);

  // With all readings in one group there is nothing to level against, and the factor is 1.
  for (QcRow& row : qc.PointTable) row[qccol::SourceGroup] = 0;
  EXPECT_EQ(ComputeShiftFactors(qc, qccol::SourceGroup, 1), std::vector<double>{1.0});
}

TEST_F(QcLineTest, TableRowsFollowTheDataSetWithGeometryAndLevels) {
  AddDipoleDipoleLine(false);
  Build();
  ASSERT_EQ(qc.PointTable.size(), static_cast<size_t>(DatumCount(st.data.Sources)));
  // The row number runs on across the sources, receiver by receiver. Edits rely on this order to
  // find the datum of a row: row 0 is receiver 0 of source 0.
  int row = 0;
  for (int s = 0; s < st.data.Sources.Length(); ++s)
    for (int k = 0; k < ReceiverCount(Src(s)); ++k, ++row) {
      const QcRow& r = qc.PointTable[static_cast<size_t>(row)];
      EXPECT_EQ(r[qccol::Row], row);
      EXPECT_DOUBLE_EQ(r[qccol::Resistance], Src(s).resObs[k]);
      // The factor from the electrode distances agrees with the data set's.
      EXPECT_NEAR(std::abs(r[qccol::K]), std::abs(Rec(s, k).geomFactor), 1e-6);
      EXPECT_EQ(r[qccol::ResMark], 0.0);
    }
  EXPECT_EQ(qc.LevelGroups.size(), 4u);  // n = 1 .. 4
  EXPECT_TRUE(qc.KindsPresent[static_cast<size_t>(QcKindSlot(3))] ||
              qc.KindsPresent[static_cast<size_t>(QcKindSlot(4))]);
  // The line holds dipole-dipole readings only, so the plot for symmetric arrays is off.
  EXPECT_FALSE(PlotKindEnabled(qc, qcplot::Symmetric));
}

TEST_F(QcLineTest, FewRecordsPerSourceFallBackToTheFirstAvailablePlot) {
  AddDipoleDipoleLine(false);  // at most four records per source
  // Chosen before Build, which has to find that this plot is unavailable and replace the choice.
  qc.PlotKind = qcplot::IsoAB;
  Build();
  EXPECT_FALSE(qc.PlotKindAvailable[qcplot::IsoAB]);
  EXPECT_FALSE(qc.PlotKindAvailable[qcplot::IsoABCentered]);
  EXPECT_EQ(qc.PlotKind, qcplot::IsoPsz);
}

TEST_F(QcLineTest, ApplyKeepsValuesAndClearsFlagsRemoveBlanksAndKeepsFlags) {
  AddDipoleDipoleLine(true);
  struct Case {
    const char* what;
    double resMark, ipMark;
    bool remove;
  } cases[] = {
      {"apply, resistivity mark", 1, 0, false},
      {"remove, resistivity mark", 1, 0, true},
      {"remove, IP mark only", 0, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The arrays are cloned one by one so that blanks written into st cannot reach the snapshot,
    // whatever a plain copy would share.
    MainState before = st;
    before.data.Sources = Asource();
    for (const source& s : st.data.Sources) {
      source copy = s;
      copy.resObs = s.resObs.Clone();
      copy.appObs = s.appObs.Clone();
      copy.appObsAlt = s.appObsAlt.Clone();
      copy.resObsAlt = s.resObsAlt.Clone();
      copy.receivers = s.receivers.Clone();
      before.data.Sources.Append(copy);
    }
    Build();
    qc.PointTable[0][qccol::ResMark] = c.resMark;
    qc.PointTable[0][qccol::IpMark] = c.ipMark;
    if (c.remove)
      RemoveFromDataSet(qc, st, false, false);
    else
      ApplyToDataSet(qc, st);
    // Read after the write-back. A reading counts as removed when its value equals NoValue.
    const double R = Src(0).resObs[0], rho = Src(0).appObs[0], eta = Src(0).appObsAlt[0];
    if (!c.remove) {
      EXPECT_DOUBLE_EQ(R, before.data.Sources[0].resObs[0]);
      EXPECT_DOUBLE_EQ(rho, before.data.Sources[0].appObs[0]);
      EXPECT_FALSE(Rec(0, 0).activeRes);
      EXPECT_TRUE(Rec(0, 0).activeIP);
    } else {
      // Each mark blanks its own quantity: a resistivity mark takes resistance and apparent
      // resistivity, an IP mark takes the chargeability and leaves the other two.
      EXPECT_EQ(R == NoValue, c.resMark != 0);
      EXPECT_EQ(rho == NoValue, c.resMark != 0);
      EXPECT_EQ(eta == NoValue, c.ipMark != 0);
      EXPECT_TRUE(Rec(0, 0).activeRes);  // flags are not written by "Del&&exit"
    }
    // The first reading of the next source shows that unmarked rows are left alone.
    EXPECT_DOUBLE_EQ(Src(1).resObs[0], before.data.Sources[1].resObs[0]);
    // Puts back values and flags for the next case. The flag cleared by the apply case would
    // otherwise still be off when the remove cases expect it on.
    st.data.Sources = before.data.Sources;
  }
}

TEST_F(QcLineTest, RemoveRhoIpTakesTheIpValuesOfAResistivityMark) {
  AddDipoleDipoleLine(true);
  Build();
  qc.PointTable[2][qccol::ResMark] = 1;
  // With the first flag true, a resistivity mark also blanks both IP values of the reading.
  // Receiver 1 has no mark and keeps its chargeability.
  RemoveFromDataSet(qc, st, true, false);
  EXPECT_EQ(Src(0).appObsAlt[2], NoValue);
  EXPECT_EQ(Src(0).resObsAlt[2], NoValue);
  EXPECT_NE(Src(0).appObsAlt[1], NoValue);
}

TEST(QcUndo, TwentyOneEditsLoseTheOpeningAndAnEditEndsRedo) {
  tundo undo;
  ResetUndo(undo);
  QcTable table(1);
  auto state = [](double v) {
    QcTable t(1);
    t[0][qccol::Resistance] = v;
    return t;
  };
  PushUndo(undo, state(0));  // the opening
  // That makes 22 states pushed and 21 kept. Twenty undos lead from edit 21 back to edit 1, and
  // the opening can no longer be reached.
  for (int edit = 1; edit <= 21; ++edit) PushUndo(undo, state(edit));
  int undos = 0;
  while (StepUndo(undo, -1, table)) ++undos;
  EXPECT_EQ(undos, 20);
  EXPECT_EQ(table[0][qccol::Resistance], 1.0);  // step 0 is gone

  EXPECT_TRUE(StepUndo(undo, +1, table));
  EXPECT_EQ(table[0][qccol::Resistance], 2.0);
  EXPECT_TRUE(StepUndo(undo, -1, table));
  // Pushed from the middle of the history, at state 1, so states 2 and later are dropped. Redo
  // then fails, and one undo returns to 1.
  PushUndo(undo, state(99));
  EXPECT_FALSE(StepUndo(undo, +1, table));
  EXPECT_TRUE(StepUndo(undo, -1, table));
  EXPECT_EQ(table[0][qccol::Resistance], 1.0);
}

TEST_F(QcLineTest, DraggedValuesFollowTheDataKind) {
  AddDipoleDipoleLine(false);
  Build();
  const double K = Rec(0, 0).geomFactor;
  SetPointValue(qc, st, 0, qcdata::Resistance, true, 3.0);
  EXPECT_EQ(qc.PointTable[0][qccol::Resistance], 3.0);
  // Resistance and apparent resistivity are kept in step through rho = R K, whichever of the two
  // is dragged.
  EXPECT_DOUBLE_EQ(qc.PointTable[0][qccol::Rho], 3.0 * K);

  const QcRow before = qc.PointTable[0];
  // A voltage cannot be set this way; the whole row is compared to show that no column moves.
  SetPointValue(qc, st, 0, qcdata::Voltage, true, 77.0);
  EXPECT_EQ(qc.PointTable[0], before);

  SetPointValue(qc, st, 0, qcdata::Rho, true, 50.0);
  EXPECT_DOUBLE_EQ(qc.PointTable[0][qccol::Resistance], 50.0 / K);
}

TEST_F(QcLineTest, DragOnAShiftedCentredPlotStoresTheUnshiftedValue) {
  AddDipoleDipoleLine(false);
  Build();
  // The factor takes effect only with the shift on and a centred plot. The graph then shows R * 4,
  // so a point dropped at 8 is stored as 2.
  qc.Shifted = true;
  qc.PlotKind = qcplot::IsoABCentered;
  qc.DataKind = qcdata::Resistance;
  const int group = static_cast<int>(qc.PointTable[0][qccol::SourceGroup]);
  qc.SourceShiftFactors[static_cast<size_t>(group)] = 4.0;
  SetPointValue(qc, st, 0, qcdata::Resistance, true, 8.0);
  EXPECT_DOUBLE_EQ(qc.PointTable[0][qccol::Resistance], 2.0);
  // And the graphs draw it multiplied again.
  EXPECT_DOUBLE_EQ(ShiftedValue(qc, qc.PointTable[0], 2.0), 8.0);
  // The shift is still on, but this plot is not centred and draws the stored value.
  qc.PlotKind = qcplot::IsoAB;
  EXPECT_DOUBLE_EQ(ShiftedValue(qc, qc.PointTable[0], 2.0), 2.0);
}

TEST(QcSelector, StrictInsideForCircleAndRectangle) {
  EXPECT_FALSE(InsideSelector(SelectorShape::Circle, 100, 100, 30, 130, 100));
  EXPECT_TRUE(InsideSelector(SelectorShape::Circle, 100, 100, 30, 129.9, 100));
  EXPECT_FALSE(InsideSelector(SelectorShape::Circle, 100, 100, 30, 125, 125));  // 35 px off
  // For the rectangle the radius is half the side: both offsets are 25, below 30, though the same
  // point lies outside the circle.
  EXPECT_TRUE(InsideSelector(SelectorShape::Rectangle, 100, 100, 30, 125, 125));
  EXPECT_FALSE(InsideSelector(SelectorShape::Rectangle, 100, 100, 30, 130, 100));
}

TEST(QcEditing, WeightsAcceptOnlyNumbersFromZeroToOne) {
  struct Case {
    const char* text;
    // Empty when the text is refused. A decimal comma is accepted like a point.
    std::optional<double> weight;
  } cases[] = {{"1", 1.0},
               {"0", 0.0},
               {"0.25", 0.25},
               {"0,5", 0.5},
               {"abc", std::nullopt},
               {"", std::nullopt},
               {"1.5", std::nullopt},
               {"-0.1", std::nullopt},
               {"123456789", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(WeightFromText(c.text), c.weight) << c.text;

  QcState qc;
  qc.PointTable.resize(2);
  // The resistivity mark is what selects a row, so only row 1 takes the new weight.
  qc.PointTable[1][qccol::ResMark] = 1;
  qc.PointTable[0][qccol::Weight] = qc.PointTable[1][qccol::Weight] = 1;
  SetWeightsSelected(qc, 0.3);
  EXPECT_EQ(qc.PointTable[0][qccol::Weight], 1.0);
  EXPECT_EQ(qc.PointTable[1][qccol::Weight], 0.3);
}

TEST(QcEditing, SignsFollowTheCalculatedResistance) {
  QcState qc;
  // A calculated 0 does not support a positive reading, so 2 turns into -2. A missing reading must
  // not be negated, or it would no longer equal NoValue.
  const double rows[][3] = {// R, R calc, R after
                            {2, 0, -2},
                            {2, 3, 2},
                            {-2, 3, 2},
                            {NoValue, -1, NoValue},
                            {0, 0, 0}};
  for (const auto& r : rows) {
    QcRow row{};
    row[qccol::Resistance] = r[0];
    row[qccol::ResistanceCalc] = r[1];
    row[qccol::Rho] = 5;
    qc.PointTable.push_back(row);
  }
  CorrectSignsByCalc(qc);
  for (size_t i = 0; i < qc.PointTable.size(); ++i) {
    EXPECT_EQ(qc.PointTable[i][qccol::Resistance], rows[i][2]) << i;
    // Only the resistance changes sign here; the apparent resistivity column is left as it was.
    EXPECT_EQ(qc.PointTable[i][qccol::Rho], 5.0);
  }
}

TEST(QcEditing, ElectrodeSelectionByRole) {
  QcState qc;
  // Electrode 2 is M in the first row and A in the second, so the same number tests both roles.
  // With the flag true only current electrodes count.
  qc.PointTable = {Row(0, 1, 2, 3, 3), Row(2, 3, 4, 5, 3)};
  SelectElectrodeRecords(qc, 4, true);  // electrode 4 is only ever M
  EXPECT_EQ(qc.PointTable[1][qccol::ResMark], 0.0);
  SelectElectrodeRecords(qc, 2, true);
  EXPECT_EQ(qc.PointTable[0][qccol::ResMark], 0.0);
  EXPECT_EQ(qc.PointTable[1][qccol::ResMark], 1.0);
  EXPECT_EQ(qc.PointTable[1][qccol::IpMark], 1.0);
}

TEST(QcEditing, VisibleSelections) {
  QcState qc;
  qc.PointTable.resize(4);
  qc.PointTable[3][qccol::ResMark] = 1;
  // Rows 0 and 1 lie on a shown curve, row 2 on a switched-off one and row 3 on none.
  const std::vector<QcShownCurve> curves = {{{0, 1}, true}, {{2}, false}};
  SelectVisible(qc, curves);
  EXPECT_EQ(qc.PointTable[0][qccol::ResMark], 1.0);
  EXPECT_EQ(qc.PointTable[2][qccol::ResMark], 0.0);
  EXPECT_EQ(qc.PointTable[3][qccol::ResMark], 1.0);  // not on a curve: kept
  // Replaces the earlier selection on the curves: the shown rows lose their marks as the others
  // gain them.
  SelectInvisible(qc, curves);
  EXPECT_EQ(qc.PointTable[0][qccol::ResMark], 0.0);
  EXPECT_EQ(qc.PointTable[2][qccol::ResMark], 1.0);
  DeselectAll(qc);
  for (const QcRow& row : qc.PointTable) EXPECT_EQ(row[qccol::ResMark], 0.0);
}

TEST_F(QcLineTest, IsoPszCurvesByLevelTitledInOrderOfFactor) {
  AddDipoleDipoleLine(false);
  Build();
  qc.PlotKind = qcplot::IsoPsz;
  qc.DataKind = qcdata::Rho;
  QcCurveOptions options;
  std::vector<QcCurve> curves = BuildQcCurves(qc, options);
  ASSERT_EQ(curves.size(), 4u);
  double lastK = 0;
  for (size_t c = 0; c < curves.size(); ++c) {
    EXPECT_EQ(curves[c].title, "G" + std::to_string(c + 1));
    ASSERT_FALSE(curves[c].observed.empty());
    const QcRow& row = qc.PointTable[static_cast<size_t>(curves[c].observed[0].row)];
    // The curves come in order of the absolute factor, which grows with the level, so G1 is the
    // shortest spacing.
    EXPECT_GT(std::abs(row[qccol::K]), lastK);
    lastK = std::abs(row[qccol::K]);
    for (size_t i = 1; i < curves[c].observed.size(); ++i)
      EXPECT_LE(curves[c].observed[i - 1].x, curves[c].observed[i].x);
  }

  qc.PointTable[0][qccol::ResMark] = 1;
  options.hideMarked = true;
  curves = BuildQcCurves(qc, options);
  // A hidden point stays in its curve with a flag set, so flags are counted and not missing
  // points.
  int hidden = 0;
  for (const QcCurve& c : curves)
    for (const QcCurvePoint& p : c.observed) hidden += p.hidden;
  EXPECT_EQ(hidden, 1);

  // With no array kind shown, a curve may still be returned but has no observed points.
  options.kindShown.fill(false);
  for (const QcCurve& c : BuildQcCurves(qc, options)) EXPECT_TRUE(c.observed.empty());
}

TEST(QcCurves, SortingBreaksTheLineBetweenKindsAndDipoles) {
  std::vector<QcCurvePoint> points(4);
  // The four points are given out of order, so the sort has to go by kind, then dipole length,
  // then x.
  const int kinds[] = {4, 3, 3, 3};
  const double mns[] = {10, 20, 10, 10}, xs[] = {1, 2, 5, 3};
  for (size_t i = 0; i < 4; ++i) {
    points[i].kind = kinds[i];
    points[i].mn = mns[i];
    points[i].x = xs[i];
  }
  SortCurvePoints(points, false);
  // (3, 10, 3) (3, 10, 5) | (3, 20, 2) | (4, 10, 1)
  EXPECT_EQ(points[0].x, 3);
  EXPECT_FALSE(points[0].breakAfter);
  EXPECT_TRUE(points[1].breakAfter);
  EXPECT_TRUE(points[2].breakAfter);
  EXPECT_FALSE(points[3].breakAfter);
  // With the flag set the dipole length no longer counts: kind 3 runs 2, 3, 5 without a gap. The
  // break stored at index 1 by the first call has to be cleared again.
  SortCurvePoints(points, true);
  EXPECT_EQ(points[0].x, 2);
  EXPECT_FALSE(points[1].breakAfter);
}

TEST(LdltSolver, SolvesASymmetricSystem) {
  // N = B B^T + I is symmetric positive definite; g = N d for a known d.
  const std::vector<double> d = {1, -2, 3};
  std::vector<double> N = {5, 2, 1, 2, 6, 3, 1, 3, 7};
  // Built from the known solution: g becomes 4, -1, 16, and solving must lead back to 1, -2, 3.
  std::vector<double> g(3, 0.0);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) g[i] += N[i * 3 + j] * d[j];
  const std::vector<double> x = SolveLDLT(N, g);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(x[i], d[i], 1e-12);
}

}  // namespace
}  // namespace qv
