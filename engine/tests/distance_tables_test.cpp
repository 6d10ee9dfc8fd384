/*
 * Checks the tables of distinct electrode distances that BuildDistanceTables derives from survey
 * records, electrode positions and a strike angle. DistanceTable and DistanceOffsets form pairs of
 * in-plane distance and offset along the strike, while StrikeOffsets lists the distinct offsets.
 * The builder also writes into the records: each receiver gets indexes into StrikeOffsets, so
 * these belong to the latest build made with that data.
 */
#include "engine/distance_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/testing/flat_line_survey.h"

namespace qv {
namespace {

elecrec At(double x, double z = 0.0, double y = 0.0) {
  elecrec e;
  e.x = e.xRead = x;
  e.zModel = z;
  e.y = y;
  return e;
}

// Electrode indexes of one receiver pair, where n may be NoElectrode, and the positions of both
// off the line.
struct Reading {
  int m, n;
  double mY = 0.0, nY = 0.0;
};

// One record with current electrodes a, b and the given receivers.
source Record(int a, int b, const std::vector<Reading>& readings, double aY = 0.0) {
  source s;
  s.aIndex = a;
  s.bIndex = b;
  s.aY = aY;
  const int n = static_cast<int>(readings.size());
  s.mIndex.SetLength(n);
  s.nIndex.SetLength(n);
  s.mY.SetLength(n);
  s.nY.SetLength(n);
  s.receivers.SetLength(n);
  for (int j = 0; j < n; ++j) {
    s.mIndex[j] = readings[j].m;
    s.nIndex[j] = readings[j].n;
    s.mY[j] = readings[j].mY;
    s.nY[j] = readings[j].nY;
    // A value no index can take, so a later check for 0 passes only if the builder has written it.
    s.receivers[j].offsetAM = s.receivers[j].offsetBM = -7;  // overwritten
  }
  return s;
}

std::vector<double> Values(const arofdoubleM& a) {
  return a.ToVector();
}

// Distances within 0.1 % of one already met are merged, and the first met is kept: 3.0005 falls to
// 3.0000001 and 6.9995 to 6.9999999. Ten distances thus shrink to six, sorted ascending although 9
// is met before 8.
TEST(DistanceTables, InLineDistancesAreDistinctAndRemoteBLeftOut) {
  elecarray electrodes{At(0.0), At(1.0), At(2.0), At(3.0000001), At(3.0005), At(10.0)};
  Asource data{Record(0, 5, {{1, 2}, {2, 3}, {2, 4}})};

  DistanceTables t = BuildDistanceTables(data, electrodes, 0.0);
  EXPECT_FALSE(t.OffLineElectrodes);
  EXPECT_EQ(Values(t.StrikeOffsets), std::vector<double>{0.0});
  // AM, AN: 1, 2, 3.0000001 (3.0005 is within 0.1 % of it); BM, BN: 9, 8, 6.9999999
  // (6.9995, met later, is within 0.1 % of it).
  const std::vector<double> table = Values(t.DistanceTable);
  ASSERT_EQ(table.size(), 6u);
  const std::vector<double> expected{1.0, 2.0, 3.0000001, 6.9999999, 8.0, 9.0};
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(table[i], expected[i], 1e-9);
  EXPECT_EQ(Values(t.DistanceOffsets), std::vector<double>(6, 0.0));
  for (const grpar& g : data[0].receivers) {
    EXPECT_EQ(g.offsetAM, 0);
    EXPECT_EQ(g.offsetBM, 0);
  }

  // A remote B takes no part in the distances.
  electrodes[5].kind = RemoteElectrodeKind;
  // Without B's 9, 8 and 6.9999999 the three distances from A remain.
  t = BuildDistanceTables(data, electrodes, 0.0);
  EXPECT_EQ(t.DistanceTable.Length(), 3);
}

// The distance is sqrt(3 * 3 + 4 * 4) = 5, so depth belongs to the distance and not to the offset.
TEST(DistanceTables, DepthCountsInThePlaneDistance) {
  elecarray electrodes{At(0.0), At(3.0, 4.0)};
  Asource data{Record(0, NoElectrode, {{1, NoElectrode}})};
  const DistanceTables t = BuildDistanceTables(data, electrodes, 0.0);
  EXPECT_EQ(Values(t.DistanceTable), std::vector<double>{5.0});
}

// A spacing of 0.005 is too short to be entered, and the table then holds the single pair (0.1, 0)
// rather than being empty. Without any record the offset list is empty, yet the distance table
// still gets its default.
TEST(DistanceTables, NoUsableDistanceGivesTheShortDefault) {
  // A pole-pole reading 5 mm apart, and a record without receivers.
  elecarray electrodes{At(0.0), At(0.005)};
  Asource data{Record(0, NoElectrode, {{1, NoElectrode}}), Record(1, NoElectrode, {})};
  const DistanceTables t = BuildDistanceTables(data, electrodes, 0.0);
  EXPECT_EQ(Values(t.DistanceTable), std::vector<double>{0.1});
  EXPECT_EQ(Values(t.DistanceOffsets), std::vector<double>{0.0});
  EXPECT_FALSE(t.OffLineElectrodes);

  Asource empty;
  const DistanceTables none = BuildDistanceTables(empty, electrodes, 0.0);
  EXPECT_TRUE(none.StrikeOffsets.IsEmpty());
  EXPECT_EQ(Values(none.DistanceTable), std::vector<double>{0.1});
}

// A and B lie on the line at 0 and 4. The offset is kept apart from the distance, so N at x = 2
// and 2 m off gives the pair (2, 2) and not 2.83. Index 0 stands for offset 0 and index 1 for
// offset 2.
TEST(DistanceTables, OffLineElectrodesGetOffsetIndexesAndDistancePairs) {
  elecarray electrodes{At(0.0), At(1.0), At(2.0), At(4.0)};
  // Receivers on a parallel line 2 m off (the second within the 1e-5 tolerance).
  Asource data{Record(0, 3, {{1, 2, 0.0, 2.0}, {2, NoElectrode, 2.000005, 0.0}})};
  const DistanceTables t = BuildDistanceTables(data, electrodes, 0.0);
  EXPECT_TRUE(t.OffLineElectrodes);
  ASSERT_EQ(Values(t.StrikeOffsets), (std::vector<double>{0.0, 2.0}));
  const grpar& g0 = data[0].receivers[0];
  EXPECT_EQ(g0.offsetAM, 0);
  EXPECT_EQ(g0.offsetBM, 0);
  EXPECT_EQ(g0.offsetAN, 1);
  EXPECT_EQ(g0.offsetBN, 1);
  const grpar& g1 = data[0].receivers[1];
  EXPECT_EQ(g1.offsetAM, 1);
  EXPECT_EQ(g1.offsetBM, 1);
  // Without N there is no offset to look up, and the index is 0, the same as for an electrode in
  // line.
  EXPECT_EQ(g1.offsetAN, 0);  // no N
  EXPECT_EQ(g1.offsetBN, 0);

  // Pairs (r, offset): AM (1, 0), AN (2, 2), BM (3, 0), BN (2, 2); the second receiver's
  // AM and BM (2, 2.000005) agree with (2, 2) within 1e-4. Ascending by distance.
  EXPECT_EQ(Values(t.DistanceTable), (std::vector<double>{1.0, 2.0, 3.0}));
  EXPECT_EQ(Values(t.DistanceOffsets), (std::vector<double>{0.0, 2.0, 0.0}));
}

// The same survey is built twice, and the second build replaces the receivers' indexes. The loop
// must therefore read them against the turned tables, with no other build in between.
TEST(DistanceTables, StrikeTurnsTheLineOffTheSection) {
  fixtures::FlatLineOptions o;
  o.electrodeCount = 8;
  o.arrays = {fixtures::ArrayType::DipoleDipole};
  fixtures::FlatLineSurvey survey = fixtures::BuildFlatLineSurvey(o);

  const DistanceTables straight = BuildDistanceTables(survey.data, survey.electrodes, 0.0);
  EXPECT_FALSE(straight.OffLineElectrodes);
  EXPECT_EQ(Values(straight.StrikeOffsets), std::vector<double>{0.0});

  // At 30 degrees every pair is |dx| sin 30 apart along the strike.
  const DistanceTables turned = BuildDistanceTables(survey.data, survey.electrodes, 30.0);
  EXPECT_TRUE(turned.OffLineElectrodes);
  for (const source& s : survey.data) {
    for (int j = 0; j < ReceiverCount(s); ++j) {
      const double dx = survey.electrodes[s.mIndex[j]].x - survey.electrodes[s.aIndex].x;
      // sin 30 is 0.5, so electrodes 2 apart in x have an offset of 1. The lookup goes through
      // offsetAM, which tests the index and the table together.
      EXPECT_NEAR(turned.StrikeOffsets[s.receivers[j].offsetAM], std::abs(dx) * 0.5, 1e-9);
    }
  }
  // The two lists are read as pairs and must stay equally long.
  EXPECT_EQ(turned.DistanceTable.Length(), turned.DistanceOffsets.Length());
}

}  // namespace
}  // namespace qv
