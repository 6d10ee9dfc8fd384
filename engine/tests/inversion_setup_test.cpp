/*
 * Checks the steps that turn grids, data records and window settings into what the inversion
 * solves with: medians, static-shift groups, group averages, reference values, the joint partner's
 * grid and data, and the cropped result grids. Each test of the calculation object fills its
 * fields by hand, runs one or two building steps and compares the outcome with numbers worked out
 * in the test. The order inside a test matters: limits, model and cell groups come first, then
 * AssignCellsFromPolygons numbers the parameters, and only then can averages and reference values
 * be built per parameter. A few tests call a step again on the same object, so later expectations
 * build on the state left by earlier ones.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "engine/inversion_setup.h"
#include "engine/pseudo_log.h"
#include "engine/tests/inversion_test_support.h"

namespace qv {
namespace {

using inversion_testing::Grid;
using inversion_testing::GridFromRows;
using inversion_testing::InversionCalc;

// A record of current pair (a, b) with one receiver per (M, N) pair.
source Record(int a, int b, const std::vector<std::pair<int, int>>& receivers) {
  source s;
  s.aIndex = a;
  s.bIndex = b;
  for (const auto& [m, n] : receivers) {
    // The per-receiver lists are read with one common index, so each pass appends one entry to
    // each of them. The values agree with each other: resistance 1 times geometry factor 100 gives
    // the apparent resistivity 100.
    s.mIndex.Append(m);
    s.nIndex.Append(n);
    s.resObs.Append(1.0);
    s.appObs.Append(100.0);
    s.dvCalc.Append(1.0);
    s.appCalc.Append(100.0);
    s.weight.Append(1.0);
    grpar g;
    g.activeRes = true;
    g.geomFactor = 100.0;
    s.receivers.Append(g);
  }
  return s;
}

// Repeating a pair yields that many data on the same electrodes, which is what the group size
// limit counts.
std::vector<std::pair<int, int>> Repeat(std::pair<int, int> pair, int times) {
  return std::vector<std::pair<int, int>>(static_cast<std::size_t>(times), pair);
}

TEST(MedianOfRange, SortsOnlyFromFiveValuesOn) {
  EXPECT_EQ(MedianOfRange(arofdoubleM{5, 1, 4, 2}, 0, 4), 3.0);        // the mean
  EXPECT_EQ(MedianOfRange(arofdoubleM{5, 1, 4, 2, 3}, 0, 5), 3.0);     // the third smallest
  EXPECT_EQ(MedianOfRange(arofdoubleM{9, 7, 1, 3, 5, 8}, 0, 6), 5.0);  // lower middle
  // The third argument is a count, not an end index: five values from index 1 are 5, 1, 40, 2, 3,
  // whose third smallest is 3. The large values 100 and 200 lie outside the range.
  EXPECT_EQ(MedianOfRange(arofdoubleM{100, 5, 1, 40, 2, 3, 200}, 1, 5), 3.0);
  EXPECT_EQ(MedianOfRange(arofdoubleM{1, 2}, 1, 9), 2.0);  // clipped to the list
  // WindowValue takes the last index inclusively, unlike MedianOfRange: 0 to 2 covers 2, 4 and 9,
  // and three values give the mean 15 / 3 = 5, where a median would be 4. A last index before the
  // first is an empty window and yields 0.
  EXPECT_EQ(WindowValue(arofdoubleM{2, 4, 9}, 0, 2), 5.0);
  EXPECT_EQ(WindowValue(arofdoubleM{2, 4, 9}, 1, 1), 4.0);
  EXPECT_EQ(WindowValue(arofdoubleM{}, 0, -1), 0.0);
  arofdoubleM list{3, -1, 2};
  SortDoubles(list);
  EXPECT_TRUE(SameValues(list, arofdoubleM{-1, 2, 3}));
}

TEST(StaticShifts, GroupsOfMoreThanFiveDataSharingAPair) {
  struct Case {
    const char* what;
    int mode;
    int ipMode;
    std::vector<source> data;
    int modeAfter;
    std::vector<int> groups;  // per datum
  };
  // A datum outside any group carries -1; real groups count from 0 in the order of the data.
  const auto none = [](int n) { return std::vector<int>(static_cast<std::size_t>(n), -1); };
  auto concat = [](std::vector<std::vector<int>> parts) {
    std::vector<int> out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  // In the last case the pair (2, 3) occurs in nine data, but mode 2 looks at the current
  // electrodes: (0, 1) and (1, 0) together hold 3 + 3 = 6 data and form group 0, and (5, 6) holds
  // six and forms group 1.
  const std::vector<Case> cases = {
      {"five data form no group, six form one",
       1,
       0,
       {Record(0, 1, Repeat({2, 3}, 5)), Record(0, 1, Repeat({4, 5}, 6)),
        Record(1, 0, Repeat({7, 6}, 6))},
       1,
       concat({none(5), std::vector<int>(6, 0), std::vector<int>(6, 1)})},
      {"the pair's order does not matter",
       1,
       0,
       {Record(0, 1, {{2, 3}, {3, 2}, {2, 3}, {3, 2}, {2, 3}, {3, 2}}),
        Record(0, 1, Repeat({4, 5}, 6))},
       1,
       concat({std::vector<int>(6, 0), std::vector<int>(6, 1)})},
      {"one group alone switches static shifts off",
       1,
       0,
       {Record(0, 1, Repeat({2, 3}, 6)), Record(0, 1, Repeat({4, 5}, 5))},
       0,
       none(11)},
      {"IP data have no static shifts",
       1,
       1,
       {Record(0, 1, Repeat({2, 3}, 6)), Record(0, 1, Repeat({4, 5}, 6))},
       0,
       none(12)},
      {"mode 2 keys on the current pair",
       2,
       0,
       {Record(0, 1, Repeat({2, 3}, 3)), Record(1, 0, Repeat({4, 5}, 3)),
        Record(5, 6, Repeat({2, 3}, 6))},
       2,
       concat({std::vector<int>(6, 0), std::vector<int>(6, 1)})},
  };
  for (const Case& tc : cases) {
    InversionCalc f;
    for (const source& s : tc.data) f.calc.data.Append(s);
    f.calc.staticShiftMode = tc.mode;
    f.calc.ipMode = tc.ipMode;
    // Pretends that ten cell parameters come before the shifts, so the total after grouping shows
    // whether the shifts were numbered behind them.
    f.calc.firstStaticShift = 10;
    f.calc.BuildStaticShiftGroups();
    EXPECT_EQ(f.calc.staticShiftMode, tc.modeAfter) << tc.what;
    EXPECT_EQ(f.calc.staticShiftGroup.ToVector(), tc.groups) << tc.what;
    // A single group is never kept, and the cases that keep static shifts are built to have
    // exactly two. The total is then 12, and it falls back to 10 when the shifts are switched off.
    const int groups = tc.modeAfter == 0 ? 0 : 2;
    EXPECT_EQ(f.calc.staticShifts.Length(), groups) << tc.what;
    EXPECT_EQ(f.calc.parameterCount, 10 + groups) << tc.what;
  }
}

// One group over the two cells of a row.
void OneGroup(InversionCalc& f, ararofdoubleM model) {
  f.calc.model = model;
  // There is one entry per grid row: the first number is the columns a group spans, the second the
  // layer group. {2, 0} therefore puts both columns of the only row into one parameter.
  f.calc.cellGroups = Points{{2, 0}};
  // ASSERT_TRUE returns from the function it stands in, so this helper has to return void.
  ASSERT_TRUE(f.calc.AssignCellsFromPolygons());
}

TEST(AverageGroups, MeansInsideTheLimits) {
  struct Case {
    const char* what;
    int ipMode;
    double a, b, lower, upper, expected;
  };
  // The resistivity mean is taken over logarithms: sqrt(10 * 1000) = 100, which the limits then
  // cut to 50 or raise to 200. In IP mode the plain mean (2 + 8) / 2 = 5 applies.
  const std::vector<Case> cases = {
      {"geometric mean of resistivities", 0, 10, 1000, 1, 1e4, 100},
      {"clamped to the upper limit", 0, 10, 1000, 1, 50, 50},
      {"clamped to the lower limit", 0, 10, 1000, 200, 1e4, 200},
      {"arithmetic mean of chargeabilities", 1, 2, 8, 0, 99, 5},
  };
  for (const Case& tc : cases) {
    InversionCalc f;
    f.calc.ipMode = tc.ipMode;
    f.calc.minValue = tc.lower;
    f.calc.maxValue = tc.upper;
    OneGroup(f, GridFromRows({{tc.a, tc.b}}));
    // The reference grid starts with the same unequal cells, so it matches the model afterwards
    // only if it is averaged and limited in the same way.
    f.calc.ReferenceModelGrid = GridFromRows({{tc.a, tc.b}});
    f.calc.AverageGroups();
    EXPECT_NEAR(f.calc.model[0][0], tc.expected, 1e-9 * tc.expected) << tc.what;
    // Exact equality is intended: the cells of one group must hold the identical number, not
    // merely close ones.
    EXPECT_EQ(f.calc.model[1][0], f.calc.model[0][0]) << tc.what;
    EXPECT_EQ(f.calc.ReferenceModelGrid[1][0], f.calc.model[0][0]) << tc.what;
  }
}

TEST(AverageGroups, StartModelReferenceAndSelectedGroups) {
  InversionCalc f;
  CalcSettings s;
  s.SelectedReference = true;
  f.Apply(s);
  f.calc.minValue = 1;
  f.calc.maxValue = 1e4;
  f.calc.startModelApriori = 2;
  OneGroup(f, GridFromRows({{10, 1000}}));
  // The selection is laid out as [column][row] like the model: two columns of one row, both
  // marked, so the single group counts as selected.
  f.host.selection = ararofintM{arofintM{1}, arofintM{1}};
  // A value that no averaging of this model could give, so an overwrite would show.
  f.calc.modelVector = arofdoubleM{-7.0};
  f.calc.AverageGroups();
  ASSERT_EQ(f.calc.SelectedGroups.Length(), 1);
  EXPECT_TRUE(f.calc.SelectedGroups[0]);
  ASSERT_EQ(f.calc.referenceModel.Length(), 1);
  // The reference is held on the model scale: the group mean sqrt(10 * 1000) = 100 enters as ln
  // 100.
  EXPECT_NEAR(f.calc.referenceModel[0], std::log(100.0), 1e-12);
  EXPECT_EQ(f.calc.modelVector[0], -7.0);  // the current model vector is left alone
  // A given a-priori model takes the reference's place.
  f.calc.aprioriModel = arofdoubleM{4.5};
  f.calc.AverageGroups();
  // The a-priori entry is already on the model scale and is taken as it is, without another
  // logarithm.
  EXPECT_EQ(f.calc.referenceModel[0], 4.5);
}

TEST(ReferenceModel, MedianPreviousModelAndSelectedGroups) {
  InversionCalc f;
  f.calc.model = Grid(6, 1, 100.0);
  ASSERT_TRUE(f.calc.AssignCellsFromPolygons());
  f.calc.modelVector = arofdoubleM{6, 1, 5, 2, 4, 3};
  arofdoubleM m0;
  f.calc.BuildReferenceModel(m0);
  // Sorted, the six values are 1 to 6; an even count takes the lower middle, so 3 fills the whole
  // vector.
  EXPECT_TRUE(SameValues(m0, arofdoubleM(6, 3.0)));

  CalcSettings s;
  s.SelectedReference = true;
  f.Apply(s);
  f.calc.SelectedGroups = arofboolM{true, false, false, false, false, true};
  // The vector passed in is input as well as output: the selected groups 0 and 5 keep their 9,
  // while the other four take the median 1 of the current model.
  m0 = arofdoubleM{9, 9, 9, 9, 9, 9};
  f.calc.modelVector = arofdoubleM{1, 1, 1, 1, 1, 1};
  f.calc.BuildReferenceModel(m0);
  EXPECT_TRUE(SameValues(m0, arofdoubleM{9, 1, 1, 1, 1, 9}));

  // The start model wins over the selection, which is still active here: groups 0 and 5 change
  // from 9 to 0.5 too.
  f.calc.startModelApriori = 1;
  f.calc.startModel = arofdoubleM{0.5, 0.5, 0.5, 0.5, 0.5, 0.5};
  f.calc.BuildReferenceModel(m0);
  EXPECT_TRUE(SameValues(m0, f.calc.startModel));
  // The result must be a copy, or later writes to the reference would alter the start model as
  // well.
  EXPECT_FALSE(m0.SharesWith(f.calc.startModel));
}

TEST(ReferenceModel, WindowStaysInTheZoneOfItsCell) {
  for (bool water : {true, false}) {
    InversionCalc f;
    CalcSettings s;
    s.Averagewindow1 = true;
    s.AverageWindowX = 1;
    s.AverageWindowZ = 4;
    s.InvertWater = true;  // the water cells are parameters too
    f.Apply(s);
    // One column: two water rows over two ground rows, every cell its own parameter.
    f.calc.model = GridFromRows({{0.3}, {0.3}, {100}, {100}});
    // NoValue means there is no water, even though waterRows stays at 2 in both passes; the row
    // count alone must not split the window.
    f.calc.waterLevel = water ? 0.0 : NoValue;
    f.calc.waterRows = 2;
    f.calc.cellGroups = Points{{1, 0}, {1, 1}, {1, 2}, {1, 3}};
    ASSERT_TRUE(f.calc.AssignCellsFromPolygons());
    arofdoubleM m0;
    f.calc.BuildReferenceModel(m0);
    ASSERT_EQ(m0.Length(), 4);
    // A window four rows high reaches the whole column from either end. Its two water and two
    // ground logarithms are fewer than five values, so they give their mean; with water, each zone
    // sees only its own two equal values.
    const double mixed = 0.5 * (std::log(0.3) + std::log(100.0));
    EXPECT_NEAR(m0[0], water ? std::log(0.3) : mixed, 1e-12);
    EXPECT_NEAR(m0[3], water ? std::log(100.0) : mixed, 1e-12);
  }
}

TEST(PartnerBackground, WeightedLateralMeanOnNarrowAndWideGrids) {
  InversionCalc f;
  f.calc.BackgroundVelocityOff = true;
  f.calc.model = Grid(3, 1, 1.0);
  ASSERT_TRUE(f.calc.AssignCellsFromPolygons());
  f.calc.partnerGrid = GridFromRows({{1, 2, 3}});
  f.calc.BuildPartnerBackground();
  // Three columns: K = 0 would weigh a column's own value infinitely; it is taken as 1.
  EXPECT_NEAR(f.calc.partnerBackground[0][0], (1 + 2 * 0.5 + 3 / 3.0) / (1 + 0.5 + 1 / 3.0), 1e-12);
  // The weights are 1 / (K + distance) with K = 1, so the middle column has 1/2, 1, 1/2 and gets
  // (0.5 + 2 + 1.5) / 2 = 2.
  EXPECT_NEAR(f.calc.partnerBackground[1][0], 2.0, 1e-12);

  // Eleven columns (K = 2), values linear in the column: the middle column keeps its
  // value by symmetry, a uniform row keeps its value everywhere.
  InversionCalc g;
  g.calc.BackgroundVelocityOff = true;
  g.calc.model = Grid(11, 2, 1.0);
  ASSERT_TRUE(g.calc.AssignCellsFromPolygons());
  g.calc.partnerGrid = Grid(11, 2, 0.7);
  // Only row 0 becomes linear; row 1 stays at 0.7, which shows that rows are averaged separately.
  for (int c = 0; c < 11; ++c) g.calc.partnerGrid[c][0] = c;
  g.calc.BuildPartnerBackground();
  EXPECT_NEAR(g.calc.partnerBackground[5][0], 5.0, 1e-12);
  EXPECT_NEAR(g.calc.partnerBackground[0][1], 0.7, 1e-12);
  double w = 0, sum = 0;
  // The expected edge value is summed independently with weights 1/2, 1/3 to 1/12. It comes to
  // about 3.23 instead of the column's own 0, because an edge column has neighbours on one side
  // only.
  for (int k = 0; k < 11; ++k) {
    w += 1.0 / (2 + k);
    sum += k / (2.0 + k);
  }
  EXPECT_NEAR(g.calc.partnerBackground[0][0], sum / w, 1e-12);
}

TEST(PartnerModel, SeismicStartGradientAndVelocityRange) {
  struct Case {
    const char* what;
    bool backgroundOff;
    bool water;
    double lowestVelocity;
  };
  for (const Case& tc :
       {Case{"ln slowness", false, false, NoValue}, Case{"slowness itself", true, false, NoValue},
        Case{"below water", false, true, NoValue},
        Case{"within the velocity range", false, false, 0.5}}) {
    InversionCalc f;
    f.calc.crossGradientJoint = true;
    f.calc.jointTerms.ChoosePartner(PartnerKind::Seismic);
    f.calc.BackgroundVelocityOff = tc.backgroundOff;
    f.calc.model = Grid(2, 5, 100.0);
    f.calc.PartnerRange = {tc.lowestVelocity, NoValue};
    if (tc.water) {
      f.calc.waterLevel = 0.0;
      f.calc.waterRows = 2;
    }
    f.calc.BuildPartnerModel();
    const double top = f.calc.partnerTopVelocity, bottom = f.calc.partnerBottomVelocity;
    for (int j = 0; j < 5; ++j) {
      // Velocity grows linearly from the top value in row 0 to the bottom value in row 4, and
      // slowness is its reciprocal.
      double s = 1.0 / ((bottom - top) * j / 4.0 + top);
      // Water rows have slowness 1, and the gradient restarts below them: row 2 gets the top
      // velocity and row 4 the bottom one, over two steps instead of four.
      if (tc.water) s = j < 2 ? 1.0 : 1.0 / ((bottom - top) * (j - 2) / 2.0 + top);
      // A lower bound on velocity is an upper bound on slowness: 0.5 caps it at 2.
      if (tc.lowestVelocity != NoValue) s = std::min(s, 1.0 / tc.lowestVelocity);
      const double partner = tc.backgroundOff ? s : std::log(s);
      EXPECT_NEAR(f.calc.partnerGrid[1][j], partner, 1e-12) << tc.what << " row " << j;
      // This grid keeps plain slowness in each case, even where the partner grid holds its
      // logarithm.
      EXPECT_NEAR(f.calc.seismicSlowness[1][j], s, 1e-12) << tc.what << " row " << j;
    }
    // The two grids need their own storage, since with the background switched off they hold equal
    // values and sharing would go unnoticed until one is changed.
    EXPECT_FALSE(f.calc.seismicSlowness.SharesWith(f.calc.partnerGrid));
  }
}

TEST(PartnerModel, SeismicProfileOfGradientAuto) {
  InversionCalc f;
  CalcSettings s;
  s.Gradientauto1 = true;
  f.Apply(s);
  f.host.profile = arofdoubleM{0.5, 2.0};
  f.calc.crossGradientJoint = true;
  f.calc.jointTerms.ChoosePartner(PartnerKind::Seismic);
  f.calc.model = Grid(1, 3, 100.0);
  f.calc.BuildPartnerModel();
  // The profile holds velocities, so 0.5 in the first row becomes ln(1 / 0.5) = ln 2.
  EXPECT_NEAR(f.calc.partnerGrid[0][0], std::log(2.0), 1e-12);
  EXPECT_NEAR(f.calc.partnerGrid[0][2], std::log(0.5), 1e-12);  // beyond the profile: its last
}

TEST(PartnerModel, IPPartnerOfAResistivityRunIsClampedBothWays) {
  InversionCalc f;
  CalcSettings s;
  s.minres1 = 0.0;
  s.maxres1 = 99.0;
  f.Apply(s);
  f.calc.crossGradientJoint = true;
  f.calc.jointTerms.ChoosePartner(PartnerKind::IP);
  f.calc.ipPseudoLogCoefficient = 1.0;
  f.calc.model = Grid(2, 2, 100.0);
  f.calc.modelRes = GridFromRows({{3, 120}, {-2, 40}});  // the polarizability
  f.calc.SetupIPJoint();                                 // the range of the run
  f.calc.BuildPartnerModel();
  // The limits also reach the polarizability grid itself: 120 becomes 99 and -2 becomes 0, while 3
  // lies inside and stays. The partner grid is then the pseudo-log of the limited values.
  EXPECT_NEAR(f.calc.modelRes[1][0], 99.0, 1e-9);
  EXPECT_NEAR(f.calc.modelRes[0][1], 0.0, 1e-12);
  EXPECT_NEAR(f.calc.modelRes[0][0], 3.0, 1e-12);
  EXPECT_NEAR(f.calc.partnerGrid[1][0], PseudoLog(1.0, 99.0), 1e-12);
  EXPECT_NEAR(f.calc.partnerGrid[1][1], PseudoLog(1.0, 40.0), 1e-12);
}

TEST(PartnerData, IPDataOnThePseudoLogScaleAndTraveltimes) {
  InversionCalc f;
  f.calc.crossGradientJoint = true;
  f.calc.jointTerms.ChoosePartner(PartnerKind::IP);
  f.calc.ipPseudoLogCoefficient = 2.0;
  source s = Record(0, 1, {{2, 3}, {4, 5}});
  s.appObsAlt = arofdoubleM{4.0, -1.0};
  s.appCalcAlt = arofdoubleM{3.0, 0.0};
  f.calc.data.Append(s);
  f.calc.BuildPartnerData();
  EXPECT_TRUE(
      SameValues(f.calc.partnerObserved, arofdoubleM{PseudoLog(2, 4.0), PseudoLog(2, -1.0)}));
  // The pseudo-log of 0 is 0, and the negative observation above is accepted too, which a plain
  // logarithm could not do.
  EXPECT_TRUE(SameValues(f.calc.partnerCalculated, arofdoubleM{PseudoLog(2, 3.0), 0.0}));

  // The datum is the logarithm of time over distance: 0.02 / 10 = 0.002. A zero or absent time
  // gives 0 instead of an infinite or meaningless value.
  EXPECT_NEAR(TraveltimeDatum(0.02, 10.0), std::log(0.002), 1e-15);
  EXPECT_EQ(TraveltimeDatum(0.0, 10.0), 0.0);
  EXPECT_EQ(TraveltimeDatum(NoValue, 10.0), 0.0);
  EXPECT_EQ(TraveltimeDatum(0.02, 0.0), 0.0);  // a pick at the shot
}

TEST(ResultGrids, CropAndWaterRowsAndTheEndOfAWholeModelRun) {
  InversionCalc f;
  ararofdoubleM grid = Grid(26, 13, 1.0);
  for (int c = 0; c < 26; ++c)
    for (int r = 0; r < 13; ++r) grid[c][r] = 100 * c + r;
  ararofdoubleM out;
  f.calc.CropModelGrid(grid, out);  // not a whole-model run: a copy
  EXPECT_EQ(out.Length(), 26);
  EXPECT_FALSE(out[3].SharesWith(grid[3]));

  f.calc.WholeModel = true;
  // Eight columns go from either side and eight rows from the bottom: 26 - 16 = 10 columns and 13
  // - 8 = 5 rows remain. As a cell's value is 100 * column + row, 800 and 1704 identify the old
  // cells (8, 0) and (17, 4).
  f.calc.AbsorbedSideColumns = 8;
  f.calc.padRows = 8;
  f.calc.CropModelGrid(grid, out);
  ASSERT_EQ(out.Length(), 10);
  ASSERT_EQ(out[0].Length(), 5);
  EXPECT_EQ(out[0][0], 800.0);
  EXPECT_EQ(out[9][4], 1704.0);

  f.calc.waterRows = 2;
  ararofdoubleM dry;
  // Water rows are taken off the top of the cropped grid, leaving 5 - 2 = 3 rows that begin at old
  // row 2.
  f.calc.DropWaterRows(out, dry);
  ASSERT_EQ(dry.Length(), 10);
  ASSERT_EQ(dry[0].Length(), 3);
  EXPECT_EQ(dry[0][0], 802.0);

  // One group entry per row of the padded grid; ending the run removes the eight padding rows'
  // entries and clears WholeModel, which keeps a second call from shortening the list again.
  f.calc.cellGroups = Points(13);
  f.calc.EndWholeModel();
  EXPECT_EQ(f.calc.cellGroups.Length(), 5);
  EXPECT_TRUE(f.host.modelChanged);
  EXPECT_FALSE(f.calc.WholeModel);
  f.calc.EndWholeModel();  // no longer a whole-model run: nothing happens
  EXPECT_EQ(f.calc.cellGroups.Length(), 5);
}

}  // namespace
}  // namespace qv
