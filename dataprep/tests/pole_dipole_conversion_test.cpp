/*
 * Checks two reworkings of a survey: joining forward and reverse pole-dipole readings of one
 * dipole into a four-electrode record, and moving a planned sequence onto electrodes that already
 * stand. The pairing tests fill the raw table, run the full preparation, and then read either the
 * returned rows or the state after the conversion has replaced its data set. The sequence tests
 * need no prepared state and hand a bare table and an electrode list to the functions. Both
 * fixtures install a scripted message handler, so a refusal can be counted as well as seen in the
 * return value.
 */
#include <gtest/gtest.h>

#include "dataprep/array_change.h"
#include "dataprep/pole_dipole_conversion.h"
#include "dataprep/tests/prep_test_support.h"
#include "numeric/array_helpers.h"
#include "platform/messages.h"

namespace qv {
namespace {

using testing::PrepTest;

constexpr double no = NoValue;

// A forward record at AM = 10 m (A 0, dipole 10-15) and two reverse records of the same
// dipole, BN = 5 m (B at 20) before BN = 10 m (B at 25) in the data set.
class PoleDipoleConversionTest : public PrepTest {
 protected:
  void AddPairs(double forwardEta = no, double reverseEta = no) {
    Add(0, no, 10, 15, no, 2)[rawcol::Chargeability] = forwardEta;
    // Its resistance 7 gives a wrong pick away: the sum would be 2 + 7 = 9 instead of 2 + 3 = 5.
    Add(20, no, 15, 10, no, 7)[rawcol::Chargeability] = 1;
    Add(25, no, 15, 10, no, 3)[rawcol::Chargeability] = reverseEta;
    Prepare();
  }
  platform::ScriptedMessages messages;
  // Declared after `messages`, which it refers to: members are built in this order and destroyed
  // in reverse.
  platform::ScopedMessageHandler scoped{messages};
};

TEST_F(PoleDipoleConversionTest, TheFirstReverseRecordNotCloserThanTheForwardOneIsTaken) {
  AddPairs();
  const ararofdoubleM rows = PairPoleDipoleRecords(st.data, 0, false, true);
  ASSERT_EQ(rows.Length(), 1);  // BN 5 is rejected: 10 - 5 is not below 0.001
  const arofdoubleM& row = rows[0];
  EXPECT_EQ(row[rawcol::C1], 0);
  EXPECT_EQ(row[rawcol::C2], 25);
  EXPECT_EQ(row[rawcol::P1], 10);
  EXPECT_EQ(row[rawcol::P2], 15);
  EXPECT_EQ(row[rawcol::Resistance], 5);
  EXPECT_EQ(row[rawcol::Weight], 1);
  EXPECT_EQ(row[rawcol::Chargeability], no);  // no IP: no chargeability column
  // The last argument chooses the combination: true adds the reverse reading, false subtracts it,
  // 2 - 3 = -1.
  EXPECT_EQ(PairPoleDipoleRecords(st.data, 0, false, false)[0][rawcol::Resistance], -1);
}

TEST_F(PoleDipoleConversionTest, AFartherReverseRecordIsAcceptedWhenItComesFirst) {
  // Both reverse records pass the distance rule (BN 20 and 10 against AM 10), so the search order
  // alone decides between them.
  Add(0, no, 10, 15, no, 2);
  Add(35, no, 15, 10, no, 4);  // BN = 20
  Add(25, no, 15, 10, no, 3);  // BN = 10
  Prepare();
  const ararofdoubleM rows = PairPoleDipoleRecords(st.data, 0, false, true);
  ASSERT_EQ(rows.Length(), 1);
  // The data set lists the sources by position: B 25 comes before B 35.
  EXPECT_EQ(rows[0][rawcol::C2], 25);
}

TEST_F(PoleDipoleConversionTest, TheSumBecomesTheDataSetWithTheMeanChargeability) {
  // Must come before AddPairs, which already runs the preparation.
  st.raw.HasIP = true;
  AddPairs(4, 6);
  ASSERT_TRUE(Converttoschlum(st, host, true));
  // The conversion replaces the data set instead of adding to it: three records went in, one pair
  // comes out.
  ASSERT_EQ(DatumCount(st.data.Sources), 1);
  // The two fives have different origins: the resistance is the sum 2 + 3, the chargeability the
  // mean (4 + 6) / 2.
  EXPECT_EQ(st.raw.RawDataTable[0][rawcol::Resistance], 5);
  EXPECT_EQ(st.raw.RawDataTable[0][rawcol::Chargeability], 5);
  EXPECT_EQ(st.raw.NTermSign, 1);
  EXPECT_TRUE(st.flags.ModelChanged);
}

TEST_F(PoleDipoleConversionTest, TheDifferenceIsASignedResistanceWithTheReturnFactorMinusOne) {
  AddPairs();
  // Switched on so that the reset by the conversion can be seen below.
  st.raw.TopoSlopeDistances = true;
  ASSERT_TRUE(Converttoschlum(st, host, false));
  EXPECT_EQ(st.raw.NTermSign, -1);
  EXPECT_TRUE(st.raw.SignedResistance);
  EXPECT_EQ(st.display.DataType, 1);
  EXPECT_FALSE(st.raw.TopoSlopeDistances);
  ASSERT_EQ(DatumCount(st.data.Sources), 1);
  // 2 - 3, with the sign still there after the new rows have become records.
  EXPECT_EQ(Src(0).resObs[0], -1);
}

TEST_F(PoleDipoleConversionTest, WithoutAPairNothingChanges) {
  Add(0, no, 10, 15, no, 2);   // forward, no reverse
  Add(0, 30, 10, 15, no, 2);   // two current electrodes
  Add(40, no, 35, no, no, 2);  // one potential electrode
  Prepare();
  // Taken after Prepare, since the preparation edits the raw table itself; the comparison concerns
  // the conversion alone.
  const ararofdoubleM before = CopyDoubleMatrix(st.raw.RawDataTable);
  const int records = DatumCount(st.data.Sources);
  EXPECT_FALSE(Converttoschlum(st, host, true));
  EXPECT_EQ(messages.Count("No data"), 1);
  ASSERT_EQ(st.raw.RawDataTable.Length(), before.Length());
  for (int i = 0; i < before.Length(); ++i)
    EXPECT_EQ(st.raw.RawDataTable[i].ToVector(), before[i].ToVector()) << i;
  EXPECT_EQ(DatumCount(st.data.Sources), records);
}

// ---- The array change on the existing cable

class ArrayChangeTest : public ::testing::Test {
 protected:
  // Six electrodes, at 0, 2 ... 10 along the ground and at 0, 1.9 ... 9.5 horizontally. The two
  // scales differ everywhere but at the first electrode, so a result tells which one was used.
  ArrayChangeTest() {
    for (int k = 0; k < 6; ++k) {
      elecrec e;
      e.xRead = 2.0 * k;        // along the ground
      e.x = 2.0 * k - 0.1 * k;  // horizontal, over a slope
      electrodes.Append(e);
    }
  }
  ararofdoubleM Table(double c1, double c2, double p1, double p2) {
    arofdoubleM row(SyntheticRowWidth, NoValue);
    row[rawcol::C1] = c1;
    row[rawcol::C2] = c2;
    row[rawcol::P1] = p1;
    row[rawcol::P2] = p2;
    return ararofdoubleM{row};
  }
  elecarray electrodes;
  platform::ScriptedMessages messages;
  platform::ScopedMessageHandler scoped{messages};
};

TEST_F(ArrayChangeTest, TheSeparationIsTheMeanGapBetweenDistinctPositions) {
  // The gaps are measured in xRead; in x their mean would be 1.9.
  EXPECT_DOUBLE_EQ(ElectrodeSeparation(electrodes), 2.0);
  EXPECT_EQ(ElectrodeSeparation(elecarray()), NoValue);
}

TEST_F(ArrayChangeTest, PositionsMoveOntoTheElectrodesOfTheirNumber) {
  ararofdoubleM table = Table(0, 10, 4, no);
  // A position divided by the separation is an electrode number: 10 / 2 = 5 and 4 / 2 = 2. The
  // last argument selects the horizontal position of that electrode (true) or the one along the
  // ground (false).
  ASSERT_TRUE(SnapSequenceToElectrodes(table, electrodes, 2.0, true));
  EXPECT_DOUBLE_EQ(table[0][rawcol::C2], 9.5);  // electrode 5, horizontal
  EXPECT_DOUBLE_EQ(table[0][rawcol::P1], 3.8);
  EXPECT_EQ(table[0][rawcol::P2], NoValue);
  // A fresh table, because the first call has overwritten its positions in place.
  ararofdoubleM along = Table(0, 10, 4, no);
  ASSERT_TRUE(SnapSequenceToElectrodes(along, electrodes, 2.0, false));
  EXPECT_DOUBLE_EQ(along[0][rawcol::C2], 10.0);
  EXPECT_TRUE(messages.Log().empty());
}

TEST_F(ArrayChangeTest, ASequenceBeyondTheCableOrNoSeparationLeavesTheTableAndSaysSo) {
  for (const double s : {2.0, 0.0, -1.0}) {
    ararofdoubleM table = Table(0, 12, 4, 6);  // 12 / 2 = electrode 6, past the last (5)
    // C1, P1 and P2 are all within reach of the cable, so a function that wrote before checking
    // the whole row would be caught here: P1 would have gone from 4 to 3.8.
    const arofdoubleM before = CopyDoubles(table[0]);
    messages.Reset();
    EXPECT_FALSE(SnapSequenceToElectrodes(table, electrodes, s, true)) << s;
    EXPECT_EQ(table[0].ToVector(), before.ToVector()) << s;
    EXPECT_EQ(messages.Messages().size(), 1u) << s;
  }
}

TEST_F(ArrayChangeTest, TheTopographyCountsAsUnchangedWhenItsEndStays) {
  EXPECT_TRUE(TopographyUnchanged({}, {}));
  // The end shifts by 0.005 and its height goes from 2 to 3, and still the line counts as
  // unchanged; an end moved by 2 does not.
  EXPECT_TRUE(TopographyUnchanged({{0, 1}, {10, 2}}, {{0, 1}, {10.005, 3}}));
  EXPECT_FALSE(TopographyUnchanged({{0, 1}, {10, 2}}, {{0, 1}, {12, 3}}));
}

}  // namespace
}  // namespace qv
