/*
 * Checks misfit editing and the inversion record mask on small data sets built in memory by
 * Record, so each expected number can be worked out by hand. The removal tests first let
 * ComputeRecordMisfits fill the misfit arrays and then hand these to RemoveRecordsAboveThreshold,
 * which changes the data in place. User weights travel from CollectWeightItems through an edited
 * item back into the data with ApplyWeightItems. The mask tests share a fixture whose MainState is
 * built anew for each test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "dataprep/misfit_editing.h"
#include "dataprep/record_mask.h"
#include "state/main_state.h"

namespace qv {
namespace {

// One source with receivers of the given observed and calculated resistances.
source Record(std::initializer_list<double> observed, std::initializer_list<double> calculated) {
  source s;
  // The count comes from the observed list alone, so both lists must have the same length.
  const int n = static_cast<int>(observed.size());
  s.mIndex = arofintM(n, 0);
  s.nIndex = arofintM(n, 1);
  s.resObs = arofdoubleM(observed);
  s.dvCalc = arofdoubleM(calculated);
  // Observed and calculated values, and the two weights, differ on purpose: a test can then tell
  // which field was copied, cleared or left alone.
  s.appObs = arofdoubleM(n, 50.0);
  s.appCalc = arofdoubleM(n, 40.0);
  s.appObsAlt = arofdoubleM(n, 3.0);
  s.resObsAlt = arofdoubleM(n, 1.0);
  s.weight = arofdoubleM(n, 0.5);
  s.receivers = DynArray<grpar>(n);
  for (grpar& r : s.receivers) {
    r.geomFactor = 10.0;
    r.channels = arofdoubleM{1.0, 2.0};
    r.ipWeight = 0.25;
  }
  return s;
}

TEST(RecordMisfit, RelativeAndSignedAndIPForms) {
  MisfitOptions res;
  // Difference over sum, in percent: 20 / 200 = 10.
  EXPECT_NEAR(RecordMisfit(110, 90, res), 10.0, 1e-12);
  EXPECT_NEAR(RecordMisfit(-10, 10, res), 0.0, 1e-12);  // compared without signs
  res.signedResistance = true;
  EXPECT_NEAR(RecordMisfit(-10, 10, res), -100.0, 1e-12);
  MisfitOptions ip{1, false, false, 10.0};
  EXPECT_NEAR(RecordMisfit(3, 2, ip), 10.0, 1e-12);  // difference in mV/V
  ip.inPercent = true;
  EXPECT_NEAR(RecordMisfit(3, 1, ip), 50.0, 1e-12);
  // The difference 2 over the sum of magnitudes 2 would be 100 percent before the halving.
  EXPECT_NEAR(RecordMisfit(1, -1, ip), 50.0, 1e-12);  // signs differ: halved
}

TEST(MisfitPercentiles, FivePercentAndNinetyFivePercentOfThePositiveValues) {
  arofdoubleM values;
  // Appended in falling order, so the expected results depend on the values being ranked.
  for (int v = 21; v >= 1; --v) values.Append(v);
  values.Append(-5);
  values.Append(NoValue);
  Asource data{Record({}, {})};
  data[0].resObs = values;
  // The index array has to grow with the 23 replaced observations.
  data[0].mIndex = arofintM(values.Length(), 0);
  double low = 0, high = 0;
  ASSERT_TRUE(MisfitPercentiles(data, low, high));
  EXPECT_EQ(low, 2);    // position round(0.05 x 20) = 1
  EXPECT_EQ(high, 20);  // position round(0.95 x 20) = 19
  Asource none{Record({-1.0, NoValue}, {1.0, 1.0})};
  EXPECT_FALSE(MisfitPercentiles(none, low, high));
  // A failed call overwrites the earlier result 2 instead of leaving it.
  EXPECT_EQ(low, NoValue);
}

TEST(MisfitColourIndex, StaysOnTheScaleAlsoWithoutASpan) {
  // The scale is logarithmic: log 10 / log 1000 is one third of the way up.
  EXPECT_EQ(MisfitColourIndex(10, 1, 1000), 33);
  EXPECT_EQ(MisfitColourIndex(1000, 1, 100), 99);
  EXPECT_EQ(MisfitColourIndex(0.001, 1, 100), 0);
  EXPECT_EQ(MisfitColourIndex(5, 7, 7), 0);  // low = high
  EXPECT_EQ(MisfitColourIndex(5, NoValue, NoValue), 0);
}

TEST(RemoveRecords, AThresholdAboveEveryMisfitRemovesNothing) {
  Asource data{Record({110, 100, 50}, {90, 100, NoValue})};
  ararofdoubleM misfits;
  const auto points = ComputeRecordMisfits(data, {}, misfits);
  ASSERT_EQ(points.size(), 2u);  // the record without a calculated value is not plotted
  EXPECT_NEAR(points[0].misfit, 10.0, 1e-12);
  EXPECT_EQ(points[0].absK, 10.0);
  // The largest misfit is 10, just under the threshold 11.
  EXPECT_EQ(RemoveRecordsAboveThreshold(data, misfits, 11, 0, true), 0);
  EXPECT_EQ(data[0].resObs[0], 110);
}

TEST(RemoveRecords, WhatARemovedRecordLosesDependsOnModeAndIP) {
  struct Case {
    int paramMode;
    bool withIP;
    bool losesChargeability;
    bool losesChannels;
  };
  for (const Case c :
       {Case{0, false, false, false}, Case{0, true, true, true}, Case{1, false, false, true}}) {
    // Built anew for each case, because removal overwrites the records.
    Asource data{Record({110, 100}, {90, 100})};
    ararofdoubleM misfits;
    ComputeRecordMisfits(data, {}, misfits);
    // The misfits are 10 and 0, so the threshold 5 takes only the first record.
    EXPECT_EQ(RemoveRecordsAboveThreshold(data, misfits, 5, c.paramMode, c.withIP), 1);
    const source& s = data[0];
    EXPECT_EQ(s.resObs[0], NoValue);
    EXPECT_EQ(s.appObs[0], NoValue);
    EXPECT_EQ(s.resObs[1], 100);  // the fitted record stays
    EXPECT_EQ(s.appObsAlt[0] == NoValue, c.losesChargeability) << c.paramMode << c.withIP;
    EXPECT_EQ(s.resObsAlt[0] == NoValue, c.losesChargeability);
    EXPECT_EQ(s.receivers[0].channels[1] == NoValue, c.losesChannels);
    EXPECT_EQ(s.receivers[1].channels[1], 2.0);
  }
}

TEST(CopyCalculated, EveryRecordWithACalculatedResistanceTakesIt) {
  Asource data{Record({110, 100}, {90, NoValue})};
  CopyCalculatedToMeasured(data);
  EXPECT_EQ(data[0].resObs[0], 90);
  EXPECT_EQ(data[0].appObs[0], 40);
  EXPECT_EQ(data[0].weight[0], 1.0);
  EXPECT_EQ(data[0].resObs[1], 100);
  EXPECT_EQ(data[0].weight[1], 0.5);
}

TEST(UserWeights, TheNewWeightGoesToBothParameters) {
  Asource data{Record({110, NoValue, 30}, {90, 1, 1})};
  data[0].receivers[2].geomFactor = 0.0;  // no factor: not offered
  // The second record has no observed value and the third no factor, which leaves one item.
  std::vector<WeightItem> items = CollectWeightItems(data);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].value, 110);
  EXPECT_EQ(items[0].weight, 0.5);
  items[0].newWeight = 0.8;
  ApplyWeightItems(data, items);
  EXPECT_EQ(data[0].weight[0], 0.8);
  EXPECT_EQ(data[0].receivers[0].ipWeight, 0.8);
  EXPECT_EQ(data[0].weight[2], 0.5);
}

// ---- The inversion record mask

class RecordMaskTest : public ::testing::Test {
 protected:
  RecordMaskTest() {
    st.data.Sources = Asource{Record({1, 1, 1}, {1, 1, 1}), Record({1}, {1})};
    const int kinds[] = {3, -3, 1, 5};
    int q = 0;
    // The counter runs on across sources, so the record with kind 5 is number 3.
    for (source& s : st.data.Sources)
      for (grpar& r : s.receivers) r.arrayKind = kinds[q++];
  }
  std::vector<bool> Mask(const std::vector<int>& visible = {}) {
    return GetArrayofHidden(st, visible).ToVector();
  }
  MainState st;
};

TEST_F(RecordMaskTest, UncheckedEveryRecordTakesPart) {
  st.prep.RecordFilterIndex = 3;
  st.view.DataPlotType = 1;
  // Both the filter and the visible list would hide records here if the option were on.
  EXPECT_EQ(Mask({0}), std::vector<bool>(4, true));
}

TEST_F(RecordMaskTest, PseudosectionsKeepTheFilteredArray) {
  st.kept.menus.Invertvisible1 = true;
  st.prep.RecordFilterIndex = 3;
  // Kind -3 passes the filter 3 as well, so the sign does not count.
  EXPECT_EQ(Mask(), (std::vector<bool>{true, true, false, false}));
  st.prep.RecordFilterIndex = -1;
  EXPECT_EQ(Mask(), std::vector<bool>(4, true));
}

TEST_F(RecordMaskTest, GraphsKeepTheVisibleCurvesAndIgnoreNumbersOutsideTheDataSet) {
  st.kept.menus.Invertvisible1 = true;
  st.view.DataPlotType = 1;
  // Valid numbers are 0 to 3, in any order; -1, 4 and 1000 match no record.
  EXPECT_EQ(Mask({3, 1, -1, 4, 1000}), (std::vector<bool>{false, true, false, true}));
  st.view.DataPlotType = 2;
  EXPECT_EQ(Mask(), std::vector<bool>(4, true));
}

}  // namespace
}  // namespace qv
