/*
 * Checks the preparation as a whole, from raw rows to sources with their receivers. The tests fill
 * the raw table, its flags and the options first, then run Prepare and read the sources, the
 * electrodes, the derived lists and at times the raw table, which the preparation edits too. A
 * second run therefore starts from what the first one left. The cases cover dropped and repeated
 * rows, the slots of electrodes and values, grouping by current electrodes, repaired weights, and
 * data without usable readings.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "dataprep/record_geometry.h"
#include "dataprep/tests/prep_test_support.h"
#include "engine/survey_records.h"

namespace qv {
namespace {

using testing::kPi;
using testing::PrepTest;

class PrepareDataTest : public PrepTest {};

// Wenner a = 10 at 0, 10, 20, 30 (C1 C2 P1 P2 = A B M N).
constexpr double kA = 0, kB = 30, kM = 10, kN = 20;
// For electrodes at equal distances a the bracket 1/a - 1/2a - 1/2a + 1/a is 1/a, so K = 2 pi a,
// here about 62.8.
const double kWennerK = 2 * kPi * 10;

TEST_F(PrepareDataTest, RowsWhoseCurrentElectrodeSitsOnAPotentialElectrodeAreDropped) {
  Add(kA, kB, kM, kN, 100, 1);
  Add(10, 40, 20, 10, 100, 1);  // C1 = P2
  Add(10, 40, 40, 50, 100, 1);  // C2 = P1
  Add(0, 30, 30, 50, 100, 1);   // C2 = P1 as well
  Add(20, 30, 0, 30, 100, 1);   // C2 = P2
  // C1 = P1 in x but not in depth: two electrodes, the reading stays.
  arofdoubleM& deeper = Add(5, 40, 5, 20, 100, 1);
  deeper[rawcol::FirstZ + kP1] = 2;
  Prepare();
  // The plain Wenner row and the one with the deeper P1 are left.
  ASSERT_EQ(st.raw.RawDataTable.Length(), 2);  // gone from the raw table for good
  EXPECT_EQ(DatumCount(st.data.Sources), 2);
  for (const arofdoubleM& row : st.raw.RawDataTable) EXPECT_NE(row[rawcol::C1], row[rawcol::P2]);
}

TEST_F(PrepareDataTest, AveragingDuplicatesGivesTheMeanOfEachValue) {
  st.raw.HasIP = true;
  timelapsrec window;
  window.Kind = channelkind::IPWindow;
  st.raw.ChannelList.Append(window);
  st.prep.AverageDuplicates = true;
  // Two readings of one Wenner record, each with rho_a = R K.
  for (double res : {1.0, 1.2}) {
    // One column more than the default, to make room for channel 0.
    arofdoubleM row = testing::RawRow(kA, kB, kM, kN, 24);
    row[rawcol::Resistance] = res;
    row[rawcol::ApparentResistivity] = res * kWennerK;
    row[rawcol::Chargeability] = res * 10;
    row[rawcol::FirstChannel] = res * 5;
    st.raw.RawDataTable.Append(row);
  }
  Prepare();
  ASSERT_EQ(st.data.Sources.Length(), 1);
  ASSERT_EQ(ReceiverCount(Src(0)), 1);
  EXPECT_NEAR(Src(0).resObs[0], 1.1, 1e-12);
  EXPECT_NEAR(Src(0).appObs[0], 1.1 * kWennerK, 1e-9);
  EXPECT_NEAR(Src(0).appObsAlt[0], 11, 1e-12);
  EXPECT_NEAR(Rec(0, 0).channels[0], 5.5, 1e-12);
  // The values kept as read hold the mean as well, not the reading of one of the two rows.
  EXPECT_NEAR(Rec(0, 0).channelsRead[0], 5.5, 1e-12);
  EXPECT_NEAR(Rec(0, 0).resRead, 1.1, 1e-12);
}

TEST_F(PrepareDataTest, AveragingKeepsAValueThatOnlyOneRepeatHolds) {
  st.raw.HasIP = true;
  st.prep.AverageDuplicates = true;
  arofdoubleM& first = Add(kA, kB, kM, kN, 100, 2.0);
  first[rawcol::Chargeability] = 8;
  Add(kA, kB, kM, kN, 120);  // no resistance, no chargeability
  Prepare();
  ASSERT_EQ(st.raw.RawDataTable.Length(), 1);
  const arofdoubleM& row = st.raw.RawDataTable[0];
  // Each column is averaged over the rows that hold a value: (100 + 120) / 2 here, but a single
  // value for the next two.
  EXPECT_DOUBLE_EQ(row[rawcol::ApparentResistivity], 110);
  EXPECT_DOUBLE_EQ(row[rawcol::Resistance], 2.0);  // not halved
  EXPECT_DOUBLE_EQ(row[rawcol::Chargeability], 8);
}

TEST_F(PrepareDataTest, RepeatedReadingsStayWithoutADuplicateOption) {
  Add(kA, kB, kM, kN, 100);
  Add(kA, kB, kM, kN, 120);
  Prepare();
  EXPECT_EQ(DatumCount(st.data.Sources), 2);

  // The first run left both rows in the raw table, so setting the option and preparing again is
  // enough to merge them.
  st.prep.RemoveDuplicates = true;
  Prepare();
  ASSERT_EQ(DatumCount(st.data.Sources), 1);
  EXPECT_NEAR(Src(0).appObs[0], 100, 1e-9);  // the first one stays
}

TEST_F(PrepareDataTest, APoleInTheFirstSlotMovesToTheSecond) {
  Add(NoValue, 0, 10, 20, 50);  // pole-dipole stored with C1 missing
  Prepare();
  ASSERT_EQ(st.data.Sources.Length(), 1);
  EXPECT_EQ(X(Src(0).aIndex), 0);
  EXPECT_EQ(Src(0).bIndex, NoElectrode);
  EXPECT_EQ(Rec(0, 0).arrayKind, arraykind::PoleDipoleF);
  // The move is written back to the raw table and not just to the source.
  EXPECT_EQ(st.raw.RawDataTable[0][rawcol::C2], NoValue);
}

TEST_F(PrepareDataTest, ARemoteElectrodeStandsAtItsRealPositionApartFromAnOrdinaryOne) {
  st.raw.RemoteElectrodes[kC2] = true;
  Add(0, 500 - RemoteShift, 10, 20, 50);  // B far away at x = 500
  // Its M has the same x as the remote B. Matching electrodes by position alone would merge the
  // two.
  Add(490, NoValue, 500, 510, 50);                  // an ordinary electrode at 500
  Prepare();
  // Six ordinary electrodes at 0, 10, 20, 490, 500 and 510, and the remote one.
  ASSERT_EQ(st.data.Electrodes.Length(), 7);
  ASSERT_EQ(st.data.Sources.Length(), 2);
  const source& remote = Src(0);
  const elecrec& b = st.data.Electrodes[remote.bIndex];
  EXPECT_EQ(b.kind, RemoteElectrodeKind);
  EXPECT_EQ(b.x, 500);
  EXPECT_EQ(b.xRead, 500);
  const int ordinary = Src(1).mIndex[0];
  EXPECT_NE(ordinary, remote.bIndex);
  EXPECT_EQ(st.data.Electrodes[ordinary].x, 500);
  EXPECT_EQ(st.data.Electrodes[ordinary].kind, 0);
  // The remote electrode counts as absent: a pole-dipole record.
  EXPECT_EQ(Rec(0, 0).arrayKind, arraykind::PoleDipoleF);
  // The remote electrode is left out, while the ordinary one at 500 keeps its place in the list.
  EXPECT_EQ(st.lists.ElectrodeXPositions.Length(), 6);
}

TEST_F(PrepareDataTest, OptionalColumnsAndCrosslineRounding) {
  // One column fewer than the default row. A value whose column the row does not have must come
  // out as NoValue instead of being read past the end.
  arofdoubleM shortRow = testing::RawRow(kA, kB, kM, kN, 22);
  shortRow[rawcol::Current] = 0.25;
  shortRow[rawcol::FirstY + kC1] = 1.234;
  shortRow[rawcol::FirstY + kP1] = -0.125;
  st.raw.RawDataTable.Append(shortRow);
  // A is moved by 1 so that the row forms a source of its own.
  arofdoubleM wideRow = testing::RawRow(kA + 1, kB, kM, kN, 25);  // channels 0 and 1
  wideRow[rawcol::SelfPotential] = 3;
  wideRow[rawcol::FirstChannel + 1] = 7;
  st.raw.RawDataTable.Append(wideRow);
  // Three channels are declared but the wide row has columns for two, which separates an empty
  // cell from an absent column.
  st.raw.ChannelList.SetLength(3);
  Prepare();
  ASSERT_EQ(st.data.Sources.Length(), 2);
  const grpar& narrow = Rec(0, 0);
  EXPECT_EQ(narrow.current, 0.25);
  EXPECT_EQ(narrow.selfPotential, NoValue);
  EXPECT_TRUE(narrow.channels.IsEmpty());
  EXPECT_DOUBLE_EQ(Src(0).aY, 1.23);
  // -0.125 has an exact binary form, so this is a true tie between -0.12 and -0.13.
  EXPECT_DOUBLE_EQ(Src(0).mY[0], -0.12);  // half to even
  EXPECT_EQ(Src(0).bY, 0.0);              // a missing y becomes 0

  const grpar& wide = Rec(1, 0);
  EXPECT_EQ(wide.selfPotential, 3);
  ASSERT_EQ(wide.channels.Length(), 3);
  EXPECT_EQ(wide.channels[0], NoValue);  // the row holds it, as NoValue
  EXPECT_EQ(wide.channels[1], 7);
  EXPECT_EQ(wide.channels[2], 0);  // the row has no column for it
  // Calculated values start as NoValue even where there is a reading, here 7.
  EXPECT_EQ(wide.channelsCalc[1], NoValue);
  EXPECT_EQ(wide.channelWeights[2], 1.0);
  // The two arrays must have separate storage, or a change to the working channels would also
  // change the values kept as read.
  EXPECT_FALSE(wide.channelsRead.SharesWith(wide.channels));
}

TEST_F(PrepareDataTest, RowsGroupIntoSourcesByTheirCurrentElectrodes) {
  Add(5, 35, 15, 25, 100);
  Add(0, 30, 10, 20, 100);
  // Same A and B as the first row but not next to it: the rows have to be sorted before they are
  // grouped.
  Add(5, 35, 17, 23, 100);
  Prepare();
  ASSERT_EQ(st.data.Sources.Length(), 2);
  EXPECT_EQ(X(Src(0).aIndex), 0);
  EXPECT_EQ(ReceiverCount(Src(0)), 1);
  EXPECT_EQ(X(Src(1).aIndex), 5);
  EXPECT_EQ(ReceiverCount(Src(1)), 2);
  EXPECT_EQ(st.view.GraphicsType, 0);
  EXPECT_TRUE(st.view.IsoGraphsEnabled);
  // The electrode list is ordered by x.
  for (int i = 1; i < st.data.Electrodes.Length(); ++i)
    EXPECT_LT(st.data.Electrodes[i - 1].x, st.data.Electrodes[i].x);
}

TEST_F(PrepareDataTest, OneReadingPerSourceSwitchesToCoefficientGraphs) {
  Add(0, 30, 10, 20, 100);
  Add(5, 35, 15, 25, 100);
  Prepare();
  // With one receiver per source the type becomes 1. In the test before, one source has two
  // receivers and the type is 0.
  EXPECT_EQ(st.view.GraphicsType, 1);
  EXPECT_FALSE(st.view.IsoGraphsEnabled);
}

TEST_F(PrepareDataTest, WeightsAreRepaired) {
  struct Case {
    double weight, ipWeight, expectedWeight, expectedIpWeight;
  };
  // A missing weight becomes 1 and a negative one 0. An IP weight that is missing or zero takes
  // the repaired weight, as in the third case, where 0.0 becomes 0.4.
  const Case cases[] = {{NoValue, NoValue, 1.0, 1.0},
                        {-0.5, 0.3, 0.0, 0.3},
                        {0.4, 0.0, 0.4, 0.4},
                        {0.7, NoValue, 0.7, 0.7}};
  for (const Case& c : cases) {
    // P2 moves on by 1 with each row, 20 to 23, so the rows are no repeats and the position
    // carries the number of its case.
    arofdoubleM& row = Add(kA, kB, kM, kN + st.raw.RawDataTable.Length(), 100);
    row[rawcol::Weight] = c.weight;
    row[rawcol::IPWeight] = c.ipWeight;
  }
  Prepare();
  ASSERT_EQ(st.data.Sources.Length(), 1);
  for (int r = 0; r < 4; ++r) {
    const double p2 = X(Src(0).nIndex[r]);  // receivers keep the row order here
    // Reads the case back from the position: P2 = 22 belongs to case 2.
    const Case& c = cases[static_cast<int>(p2 - kN)];
    EXPECT_EQ(Src(0).weight[r], c.expectedWeight) << r;
    EXPECT_EQ(Rec(0, r).ipWeight, c.expectedIpWeight) << r;
  }
}

TEST_F(PrepareDataTest, PhaseChannelsGiveTheChargeability) {
  st.raw.HasIP = true;
  timelapsrec phase;
  phase.Kind = channelkind::FrequencyPhase;
  st.raw.ChannelList.Append(phase);
  for (double degrees : {-10.0, 46.0}) {
    // The two phases get different A positions, 0 and 1, and so end up in separate sources.
    arofdoubleM row = testing::RawRow(kA + (degrees > 0 ? 1 : 0), kB, kM, kN, 24);
    row[rawcol::Resistance] = 2.0;
    row[rawcol::FirstChannel] = degrees;
    st.raw.RawDataTable.Append(row);
  }
  Prepare();
  ASSERT_EQ(st.data.Sources.Length(), 2);
  // About 17.6, and with it the second resistance is 2 / (1 - 0.176), about 2.43.
  const double eta = -std::tan(-10.0 / 180 * kPi) * 100;
  EXPECT_NEAR(Src(0).appObsAlt[0], eta, 1e-12);
  EXPECT_NEAR(Src(0).resObsAlt[0], 2.0 / (1 - eta / 100), 1e-12);
  // The phase is removed from the record itself, and the two values derived from it stay empty as
  // well.
  EXPECT_EQ(Rec(1, 0).channels[0], NoValue);  // beyond 45 degrees
  EXPECT_EQ(Src(1).appObsAlt[0], NoValue);
  EXPECT_EQ(Src(1).resObsAlt[0], NoValue);
}

TEST_F(PrepareDataTest, ATailRunCompletesMissingApparentResistivities) {
  Add(kA, kB, kM, kN, NoValue, 0.5);
  Prepare();
  ASSERT_NEAR(Src(0).appObs[0], 0.5 * kWennerK, 1e-9);
  Src(0).appObs[0] = NoValue;
  // Prepare passes true as the last argument. With false the gap made above has to be filled in
  // the existing record, from resistance times K: 0.5 * 62.8 = 31.4.
  PrepareData(st, host, true, false);
  EXPECT_NEAR(Src(0).appObs[0], 0.5 * kWennerK, 1e-9);
}

// An array change runs a full rebuild while the window may show polarisability: the new
// records come in the resistivity layout of the slots all the same, and each value stays
// in its own slot.
TEST_F(PrepareDataTest, ARebuildInPolarisabilityModeKeepsEachValueInItsSlot) {
  st.raw.HasIP = true;
  // Set before the run, so the records are built while the other mode is active.
  st.view.ParamMode = 1;
  Add(kA, kB, kM, kN, NoValue, 0.5)[rawcol::Chargeability] = 10;
  Prepare();
  EXPECT_EQ(Src(0).resObs[0], 0.5);
  EXPECT_NEAR(Src(0).appObs[0], 0.5 * kWennerK, 1e-9);
  EXPECT_EQ(Src(0).appObsAlt[0], 10);
  // The resistance divided by one minus the chargeability as a fraction: 0.5 / (1 - 10 / 100).
  EXPECT_NEAR(Src(0).resObsAlt[0], 0.5 / 0.9, 1e-12);
  // With the slots exchanged, the start value would have come from the chargeability 10 instead.
  EXPECT_EQ(st.startModel.StartResistivity, 30);  // from 31.4, the apparent resistivity
  EXPECT_FALSE(st.prep.FreshRecords);
}

TEST_F(PrepareDataTest, PreparingTwiceGivesTheSameDataSet) {
  Add(20, 10, 30, 40, 90, 1.5);
  Add(0, 30, 10, 20, 100, 2.0);
  Add(20, 10, 40, 50, 80);
  Prepare();
  const int records = DatumCount(st.data.Sources);
  const int electrodes = st.data.Electrodes.Length();
  const double k = Rec(0, 0).geomFactor;
  // This run reads the raw table with the edits of the first one, so the preparation has to accept
  // its own output without changing the result.
  Prepare();
  EXPECT_EQ(DatumCount(st.data.Sources), records);
  EXPECT_EQ(st.data.Electrodes.Length(), electrodes);
  EXPECT_EQ(Rec(0, 0).geomFactor, k);
}

TEST_F(PrepareDataTest, WithoutAnyOrdinaryElectrodeTheDataSetIsEmpty) {
  // A filled data set comes first, so the empty lists below show that old records are cleared and
  // not just never made.
  Add(kA, kB, kM, kN, 100);
  Prepare();
  ASSERT_EQ(st.data.Sources.Length(), 1);
  // Every electrode remote: nothing to build a line on.
  st.raw.RemoteElectrodes = {true, true, true, true};
  st.raw.RawDataTable = ararofdoubleM();
  Add(-RemoteShift, 30 - RemoteShift, 10 - RemoteShift,
      20 - RemoteShift, 100);
  Prepare();
  // The remote electrodes are still created; it is the sources that are not.
  EXPECT_EQ(st.data.Electrodes.Length(), 4);
  EXPECT_TRUE(st.data.Sources.IsEmpty());
  EXPECT_TRUE(st.lists.RecordIndex.IsEmpty());
  // With no ordinary electrodes to measure between, the spacing falls back to 1.
  EXPECT_EQ(st.lists.ElectrodeSpacing, 1.0);
}

TEST_F(PrepareDataTest, ExtraElectrodesWithoutReadingsGiveAnEmptyDataSet) {
  st.raw.ExtraElectrodePositions = arofdoubleM{0, 5, 10};
  // A value that neither 0 nor 1 would match: without readings the preparation must leave the
  // user's choice of graph alone.
  st.view.GraphicsType = 2;
  Prepare();
  EXPECT_TRUE(st.data.Sources.IsEmpty());
  EXPECT_EQ(st.view.GraphicsType, 2);
  EXPECT_TRUE(st.view.IsoGraphsEnabled);
  EXPECT_DOUBLE_EQ(st.lists.ElectrodeSpacing, 5);  // from the extra positions
}

TEST_F(PrepareDataTest, WithAWaterLevelRunsSplitByCurrentElectrodeDepth) {
  st.raw.WaterLevel = 100;
  arofdoubleM& shallow = Add(0, 30, 10, 20, 100);
  shallow[rawcol::FirstZ + kC1] = 1;
  Add(0, 30, 12, 20, 100);
  // Same depth as the first row, yet it does not join it, because the row without a depth stands
  // between them.
  arofdoubleM& shallowAgain = Add(0, 30, 14, 20, 100);
  shallowAgain[rawcol::FirstZ + kC1] = 1;
  Prepare();
  // Sorted by x only, the rows keep their order; each depth change starts a record.
  EXPECT_EQ(st.data.Sources.Length(), 3);
}

}  // namespace
}  // namespace qv
