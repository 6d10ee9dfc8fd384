/*
 * Checks the lists derived from a prepared data set: spacing and coefficient levels, electrode
 * positions, dipole lengths, receiver pairs and the flat record index. The tests add raw rows, run
 * the preparation, and compare the lists with the indexes that the records hold into them. Some go
 * on to run one stage again on the same records, or repeat the preparation in its geometry-only
 * mode, to see what is kept and what is recomputed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "dataprep/array_views.h"
#include "dataprep/derived_geometry.h"
#include "dataprep/record_geometry.h"
#include "dataprep/tests/prep_test_support.h"

namespace qv {
namespace {

using testing::PrepTest;

class PositionListsTest : public PrepTest {};

TEST_F(PositionListsTest, NearSpacingsShareALevel) {
  // Pole-pole records: spacing AM / 2.
  for (double m : {20.0, 20.1, 20.8}) Add(0, NoValue, m, NoValue, 100);
  Prepare();
  const arofdoubleM& levels = st.lists.SpacingLevels;
  ASSERT_EQ(levels.Length(), 2);
  // A level keeps the value that opened it: 10.05 joins without pulling 10.0 towards a mean.
  EXPECT_DOUBLE_EQ(levels[0], 10.0);
  EXPECT_DOUBLE_EQ(levels[1], 10.4);
  EXPECT_EQ(Rec(0, 0).spacingLevel, 0);
  EXPECT_EQ(Rec(0, 1).spacingLevel, 0);  // 10.05
  EXPECT_EQ(Rec(0, 2).spacingLevel, 1);  // 10.4: 3.8 % from 10.0
  // The array views look a level up within 5 %: 10.4 finds the first level.
  RebuildArrayViews(st, host);
  // Levels are looked up here, not rebuilt, so the second one stays although the record that
  // opened it now points to the first.
  EXPECT_EQ(st.lists.SpacingLevels.Length(), 2);
  EXPECT_EQ(Rec(0, 2).spacingLevel, 0);
}

TEST_F(PositionListsTest, ARefreshFollowsTheElectrodes) {
  for (double c1 : {0.0, 10.0, 20.0}) Add(c1, c1 + 10, c1 + 20, c1 + 30, 100);
  Prepare();
  // Cloned, so the reference values stay put whatever the refresh does to the list.
  const arofdoubleM before = st.lists.ElectrodeXPositions.Clone();
  const double pseudoX = Rec(1, 0).pseudoX;
  const double k = Rec(1, 0).geomFactor;
  // Refers to the same array as the state, which lets SharesWith tell below whether the refresh
  // kept the records or built new ones.
  const Asource sources = st.data.Sources;
  const int records = DatumCount(sources);

  // Only the electrodes move; the raw rows keep their old positions. A rebuild from the rows would
  // undo the shift, so the + 10 below can only come from the electrode list.
  for (elecrec& e : st.data.Electrodes) {
    e.x += 10;
    e.xRead += 10;
  }
  st.prep.RefreshGeometryOnly = true;
  Prepare();
  st.prep.RefreshGeometryOnly = false;

  EXPECT_TRUE(st.data.Sources.SharesWith(sources));
  EXPECT_EQ(DatumCount(st.data.Sources), records);
  ASSERT_EQ(st.lists.ElectrodeXPositions.Length(), before.Length());
  for (int i = 0; i < before.Length(); ++i)
    EXPECT_DOUBLE_EQ(st.lists.ElectrodeXPositions[i], before[i] + 10);
  EXPECT_DOUBLE_EQ(Rec(1, 0).pseudoX, pseudoX + 10);
  // The factor depends on distances between electrodes, which a shift of the whole line leaves
  // alone.
  EXPECT_DOUBLE_EQ(Rec(1, 0).geomFactor, k);
}

TEST_F(PositionListsTest, RemoteElectrodesStayOutOfThePositionLists) {
  st.raw.RemoteElectrodes[kC2] = true;
  // A remote position is stored with RemoteShift taken off and comes back as 1000. Both rows use
  // the same A and B.
  for (double m : {10.0, 20.0}) Add(0, 1000 - RemoteShift, m, m + 10, 100);
  Prepare();
  // These are 0, 10, 20, 30 and the remote one at 1000.
  ASSERT_EQ(st.data.Electrodes.Length(), 5);
  const arofdoubleM& xs = st.lists.ElectrodeXPositions;
  ASSERT_EQ(xs.Length(), 4);
  EXPECT_EQ(xs[3], 30);
  EXPECT_EQ(st.lists.MeshElectrodePositions.Length(), 4);
  // The current electrodes are A and the remote B.
  ASSERT_EQ(st.lists.CurrentElectrodeIndexes.Length(), 2);
  // The indexes lead into the electrode array, which includes the remote electrode, and not into
  // the shorter position list.
  EXPECT_EQ(X(st.lists.CurrentElectrodeIndexes[1]), 1000);
}

TEST_F(PositionListsTest, ListsOfDipolesPairsAndKinds) {
  Add(0, 10, 20, 30, 100);       // dipole-dipole, MN 10
  Add(0, 10, 20, 25, 100);       // MN 5
  Add(5, NoValue, 15, 20, 100);  // pole-dipole, MN 5
  Prepare();
  const PositionLists& lists = st.lists;
  // MN 5 occurs in two rows but is listed once.
  ASSERT_EQ(lists.DipoleLengths.Length(), 2);
  EXPECT_EQ(lists.DipoleLengths[0], 10);  // first appearance order
  EXPECT_EQ(lists.ArrayKindsPresent[arraykind::DipoleDipoleF], true);
  EXPECT_EQ(lists.ArrayKindsPresent[arraykind::PoleDipoleF], true);
  EXPECT_EQ(lists.ArrayKindsPresent[arraykind::Symmetric], false);
  ASSERT_EQ(lists.ReceiverPairs.Length(), 3);
  for (int i = 1; i < lists.ReceiverPairs.Length(); ++i)
    EXPECT_LE(lists.ReceiverPairs[i - 1].re, lists.ReceiverPairs[i].re);
  for (int s = 0; s < st.data.Sources.Length(); ++s)
    for (int r = 0; r < ReceiverCount(Src(s)); ++r) {
      // The pair list is sorted, so a record's index has to name the place of its pair after
      // sorting, not the order in which the rows came.
      const grpar& g = Rec(s, r);
      const complex pair = lists.ReceiverPairs[g.receiverPairIndex];
      EXPECT_EQ(pair.re, g.receiverPair.re);
      EXPECT_EQ(pair.im, g.receiverPair.im);
    }
  ASSERT_EQ(lists.RecordIndex.Length(), 3);
  // The index runs through the receivers source by source: A 0 has records 0 and 1, so record 2
  // belongs to the second source, A 5.
  EXPECT_EQ(lists.RecordIndex[2].source, 1);
  EXPECT_EQ(lists.RecordIndex[1].receiver, 1);
}

TEST_F(PositionListsTest, SimplifiedCoefficients) {
  Add(0, NoValue, 10, NoValue, 100);  // pole-pole: G = AM
  Add(5, NoValue, 20, NoValue, 100);  // G = 15
  // Across the line: M and N 10 m from A along it, 2 m and 5 m to either side.
  arofdoubleM& across = Add(40, NoValue, 50, 50, 100);
  across[rawcol::FirstY + kP1] = -2;
  across[rawcol::FirstY + kP2] = 5;
  Prepare();
  ASSERT_EQ(st.data.Sources.Length(), 3);
  EXPECT_NEAR(Rec(0, 0).coefficientMagnitude, 10, 1e-9);
  EXPECT_NEAR(Rec(1, 0).coefficientMagnitude, 15, 1e-9);
  // The distances are sqrt(10² + 2²) and sqrt(10² + 5²), which gives about 116. Along the line
  // alone both would be 10 and the difference of the reciprocals zero.
  const double across2 = 1 / (1 / std::sqrt(104.0) - 1 / std::sqrt(125.0));
  EXPECT_NEAR(Rec(2, 0).coefficientMagnitude, across2, 1e-9 * across2);
  const arofdoubleM& levels = st.lists.CoefficientLevels;
  ASSERT_EQ(levels.Length(), 3);
  EXPECT_LT(levels[0], levels[1]);
  EXPECT_LT(levels[1], levels[2]);
  EXPECT_EQ(Rec(0, 0).coefficientLevel, 0);
  EXPECT_EQ(Rec(1, 0).coefficientLevel, 1);
  EXPECT_EQ(Rec(2, 0).coefficientLevel, 2);

  // "V/AB/MN norming" divides by the dipole lengths (1 for pole-pole).
  st.prep.ABMNNorming = true;
  UpdateCoefficientLevels(st);
  EXPECT_NEAR(Rec(0, 0).coefficientMagnitude, 10, 1e-9);
  // The magnitude is the reciprocal of the sum of 1/r terms, so dividing that sum by the dipole
  // lengths shows up here as a multiplication.
  const double dipole = Rec(2, 0).receiverDipole * Rec(2, 0).sourceDipole;
  EXPECT_NEAR(Rec(2, 0).coefficientMagnitude, across2 * dipole, 1e-9 * across2 * dipole);
}

}  // namespace
}  // namespace qv
