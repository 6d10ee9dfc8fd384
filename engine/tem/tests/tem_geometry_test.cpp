/*
 * Checks how a source and receiver layout is turned into shared distances, weight rows, need flags
 * and loop filters. Small builders make a 100 m square loop with one receiver item, and the tests
 * pass it to TEMPrepareGeometry, which returns an empty string on success and a message otherwise.
 * Expected values come from plain geometry or closed-form fields. Several tests prepare more than
 * one configuration on the same tables, so the order of those calls decides the indices and counts
 * they expect.
 */
#include "engine/tem/tem_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace qv::tem {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A closed outline of five points, counterclockwise from the lower left, with the first corner
// repeated at the end as source loops have it here.
arofcomplexM Square(double side, double cx = 0.0, double cy = 0.0) {
  const double h = side / 2.0;
  return {MakeComplex(cx - h, cy - h), MakeComplex(cx + h, cy - h), MakeComplex(cx + h, cy + h),
          MakeComplex(cx - h, cy + h), MakeComplex(cx - h, cy - h)};
}

// SourceHeight keeps its default, so a test that needs a raised loop sets it afterwards.
multireceiver LoopConfig(int receiverKind, arofcomplexM receiverPoints) {
  multireceiver c;
  c.SourceKind = kLoopSource;
  c.SourceCode = kLoopSource;
  c.SourceVertices = Square(100.0);
  ABCDMNOPrecords item;
  item.ReceiverKind = receiverKind;
  item.ReceiverPoints = receiverPoints;
  c.Items = {item};
  return c;
}

// Receiver loops are given as four corners without the repeated closing point, so the fifth point
// of Square is dropped.
arofcomplexM Corners(const arofcomplexM& closed) {
  return {closed[0], closed[1], closed[2], closed[3]};
}

TEST(TEMGeometry, CentralLoopSharesThreeDistances) {
  TEMTables tables;
  multireceiver c = LoopConfig(kVerticalMagneticReceiver, {MakeComplex(0, 0)});
  TEMSourceSizes(c);
  // The size of a loop is its area, 100 m x 100 m.
  EXPECT_DOUBLE_EQ(c.Items[0].SourceSize, 10000.0);
  // ASSERT rather than EXPECT, since the lines below index arrays that are filled only on success.
  ASSERT_EQ(TEMPrepareGeometry(tables, c, true, "S1"), "");
  const ABCDMNOPrecords& item = c.Items[0];
  ASSERT_EQ(item.SegmentLengths.Length(), 4);
  for (double l : item.SegmentLengths) EXPECT_DOUBLE_EQ(l, 100.0);
  std::vector<double> used;
  for (int d : c.UsedDistances) used.push_back(tables.TEMDistances[d]);
  // Sorted because the test does not depend on the order in which distances were found.
  std::sort(used.begin(), used.end());
  ASSERT_EQ(used.size(), 3u);
  // Four sides with five Gauss points make 20 points but only three distances: along a side they
  // lie 0, 26.92 and 45.31 m from its middle, and √(50² + 26.92²) = 56.79, √(50² + 45.31²) =
  // 67.48.
  EXPECT_NEAR(used[0], 50.0, 1e-9);
  EXPECT_NEAR(used[1], 56.78797, 1e-5);
  EXPECT_NEAR(used[2], 67.47522, 1e-5);
  // The flags run parallel to UsedDistances, one entry per distance.
  for (int p = 0; p < 3; ++p) {
    EXPECT_TRUE(c.NeedMagneticVertical[p]);
    EXPECT_TRUE(c.AlongSegment[p]);
    EXPECT_FALSE(c.NeedElectricAlong[p] || c.AtSegmentEnd[p]);
  }
  EXPECT_FALSE(c.NeedTM);
  // The tables started empty, so they hold one row for each of the three distances.
  EXPECT_EQ(tables.TEMWeightsJ0.Length(), 3);
  EXPECT_EQ(tables.TEMWeightsJ1.Length(), 3);
  EXPECT_EQ(tables.TEMLambdas.Length(), kTEMWavenumberCount);
  EXPECT_DOUBLE_EQ(tables.TEMLambdas[0], 1e-12);

  // Loop to vertical point: a loop filter whose primary is the Biot-Savart field at the
  // centre of a square, 2√2 / (π L).
  ASSERT_TRUE(item.UsesLoopFilter);
  EXPECT_TRUE(c.AllLoopFiltered && c.AnyLoopFiltered);
  // (to the accuracy of five Gauss points on a side)
  const double centre = 2.0 * std::sqrt(2.0) / (kPi * 100.0);
  // Only the size is compared, not the sign. The expected value is 2.8284 / 314.16, about 0.0090.
  EXPECT_NEAR(std::abs(tables.TEMLoopFilters[item.LoopFilterIndex].Primary), centre, 1e-3 * centre);
}

// The loop filter weights are J1 weight rows: on S = e^{-λ dh}/2 (the direct wave) they
// give the free-space field y / (2 R³) summed like the primary.
TEST(TEMGeometry, LoopFilterWeightsGiveTheFreeSpaceField) {
  TEMTables tables;
  // A receiver away from the centre breaks the symmetry, so the sides contribute unequal distances
  // and factors.
  multireceiver c = LoopConfig(kVerticalMagneticReceiver, {MakeComplex(10, 5)});
  c.SourceHeight = 10.0;
  ASSERT_EQ(TEMPrepareGeometry(tables, c, true, "S1"), "");
  const loopoptfilt& f = tables.TEMLoopFilters[c.Items[0].LoopFilterIndex];
  double sum = 0.0;
  for (int k = 0; k < tables.TEMLambdas.Length(); ++k) {
    const double lambda = tables.TEMLambdas[k];
    // Since ∫ λ e^{-λz} J1(λr) dλ = r/R³, the factor y/r inside the weights turns half of it into
    // y/(2R³). The 10.0 here repeats SourceHeight above, so the two must change together.
    sum += lambda * f.Weights[k] * std::exp(-lambda * 10.0) / 2.0;
  }
  EXPECT_NEAR(sum, f.Primary, 2e-3 * std::abs(f.Primary));
}

TEST(TEMGeometry, LoopFiltersAreSharedOnlyByEqualGeometry) {
  TEMTables tables;
  const arofcomplexM receiver = Corners(Square(10.0));
  multireceiver a = LoopConfig(kReceiverLoop, receiver);
  multireceiver b = LoopConfig(kReceiverLoop, receiver);
  multireceiver higher = LoopConfig(kReceiverLoop, receiver);
  // Even a nanometre of height must give a filter of its own, so heights are not matched with a
  // tolerance that wide.
  higher.SourceHeight = 1e-9;
  ASSERT_EQ(TEMPrepareGeometry(tables, a, true, "A"), "");
  // The area of the 10 m receiver loop. TEMSourceSizes was not called, so the preparation sets the
  // size itself.
  EXPECT_DOUBLE_EQ(a.Items[0].ReceiverSize, 100.0);
  EXPECT_EQ(a.Items[0].ReceiverGaussPoints, 5);
  ASSERT_EQ(tables.TEMLoopFilters.Length(), 1);
  const int distances = tables.TEMDistances.Length();
  ASSERT_EQ(TEMPrepareGeometry(tables, b, true, "B"), "");
  // The second, equal configuration must find the stored filter instead of adding one.
  EXPECT_EQ(b.Items[0].LoopFilterIndex, a.Items[0].LoopFilterIndex);
  EXPECT_EQ(tables.TEMDistances.Length(), distances);  // no new rows either
  ASSERT_EQ(TEMPrepareGeometry(tables, higher, true, "C"), "");
  EXPECT_EQ(tables.TEMLoopFilters.Length(), 2);
  // The new filter is appended, so the index held by the first two configurations stays valid.
  EXPECT_EQ(higher.Items[0].LoopFilterIndex, 1);
}

TEST(TEMGeometry, WireToLineItemNeedsEndPointAndTMRows) {
  TEMTables tables;
  multireceiver c;
  c.SourceKind = c.SourceCode = kGroundedWireSource;
  c.SourceVertices = {MakeComplex(0, 0), MakeComplex(100, 0)};
  ABCDMNOPrecords item;
  item.ReceiverKind = kReceiverLine;
  item.ReceiverPoints = {MakeComplex(150, 20), MakeComplex(170, 20)};
  c.Items = {item};
  TEMSourceSizes(c);
  // For a wire and a receiver line the size is the length, not an area.
  EXPECT_DOUBLE_EQ(c.Items[0].SourceSize, 100.0);
  EXPECT_DOUBLE_EQ(c.Items[0].ReceiverSize, 20.0);
  ASSERT_EQ(TEMPrepareGeometry(tables, c, true, "W"), "");
  EXPECT_TRUE(c.NeedTM);
  EXPECT_FALSE(c.AnyLoopFiltered);
  const ABCDMNOPrecords& p = c.Items[0];
  // Segment frame: reference at the wire's middle, along x.
  EXPECT_DOUBLE_EQ(p.SegmentEnds[0][0].re, -50.0);
  // The wire from x = 0 to 100 has its middle at 50, so its ends become -50 and 50.
  EXPECT_DOUBLE_EQ(p.SegmentEnds[0][1].re, 50.0);
  EXPECT_DOUBLE_EQ(p.ReceiverDirections[0].re, 1.0);
  EXPECT_EQ(p.Offsets[0].Length(), 5);
  EXPECT_EQ(p.Offsets[0][0][0].Length(), 5);
  // Measured from the wire's start at the origin: the first of five Gauss points lies 0.04691 of
  // the way along the 20 m line, at x = 150.938.
  EXPECT_NEAR(p.OffsetsFromStart[0][0].re, 150.0 + 20 * 0.04691, 1e-9);
  EXPECT_NEAR(p.OffsetsFromEnd[0][0].im, 20.0, 1e-9);
  bool anyEnd = false, anyAcross = false;
  for (int i = 0; i < c.UsedDistances.Length(); ++i) {
    anyEnd = anyEnd || c.AtSegmentEnd[i];
    anyAcross = anyAcross || c.NeedElectricAcross[i];
    EXPECT_TRUE(c.NeedElectricAlong[i]);
  }
  // A grounded wire also acts through its end points, so some distances must be marked as measured
  // from an end.
  EXPECT_TRUE(anyEnd);
  EXPECT_FALSE(anyAcross);  // the line runs along the wire
}

TEST(TEMGeometry, RepeatedVertexIsLeftOutAndCloseDistancesShare) {
  TEMTables tables;
  multireceiver c = LoopConfig(kVerticalMagneticReceiver, {MakeComplex(0, 0)});
  arofcomplexM v = Square(100.0);
  // The second corner appears twice, which would make a side of zero length. Four sides and the
  // three distances of the plain square must remain.
  c.SourceVertices = {v[0], v[1], v[1], v[2], v[3], v[4]};
  ASSERT_EQ(TEMPrepareGeometry(tables, c, true, "S"), "");
  EXPECT_EQ(c.Items[0].SegmentLengths.Length(), 4);
  EXPECT_EQ(tables.TEMDistances.Length(), 3);

  arofdoubleM list{100.0};
  // The two calls bracket the relative tolerance: 5e-14 still counts as the same distance, while
  // 2e-13 is appended as a new one.
  EXPECT_EQ(FindOrAddDistance(list, 100.0 * (1 + 5e-14)), 0);
  EXPECT_EQ(FindOrAddDistance(list, 100.0 * (1 + 2e-13)), 1);
  arofintM ints{3, 7};
  // Integers are matched exactly: 7 is found at position 1, and 4 goes to the end although the
  // list was in ascending order.
  EXPECT_EQ(FindOrAddIndex(ints, 7), 1);
  EXPECT_EQ(FindOrAddIndex(ints, 4), 2);
  EXPECT_DOUBLE_EQ(TEMTriangleArea(MakeComplex(0, 0), MakeComplex(4, 0), MakeComplex(0, 3)), 6.0);
}

// Configurations that cannot be computed: a message naming the station, nothing of the
// tables or the configuration changed.
TEST(TEMGeometry, FaultyConfigurationsAreRefused) {
  struct Case {
    const char* what;
    int sourceKind;
    arofcomplexM source;
    int receiverKind;
    arofcomplexM receiver;
  };
  const arofcomplexM wire{MakeComplex(0, 0), MakeComplex(100, 0)};
  // A dipole is given as its position and then its vector, so (100, 0), (10, 0) sits on the wire's
  // end at x = 100 and points along the wire.
  const std::vector<Case> cases = {
      {"loop of three points",
       kLoopSource,
       {MakeComplex(0, 0), MakeComplex(1, 0), MakeComplex(0, 0)},
       kVerticalMagneticReceiver,
       {MakeComplex(5, 5)}},
      {"receiver loop of three corners",
       kLoopSource,
       Square(100.0),
       kReceiverLoop,
       {MakeComplex(0, 0), MakeComplex(1, 0), MakeComplex(1, 1)}},
      {"wire of one point",
       kGroundedWireSource,
       {MakeComplex(0, 0)},
       kReceiverLine,
       {MakeComplex(10, 0), MakeComplex(20, 0)}},
      {"wire with equal ends",
       kGroundedWireSource,
       {MakeComplex(5, 0), MakeComplex(5, 0)},
       kReceiverLine,
       {MakeComplex(10, 0), MakeComplex(20, 0)}},
      {"receiver line of one point",
       kGroundedWireSource,
       wire,
       kReceiverLine,
       {MakeComplex(10, 0)}},
      {"dipole on the wire end",
       kGroundedWireSource,
       wire,
       kElectricDipoleReceiver,
       {MakeComplex(100, 0), MakeComplex(10, 0)}},
      {"receiver on the dipole",
       kVerticalDipoleSource,
       {MakeComplex(3, 4), MakeComplex(3, 4)},
       kVerticalMagneticReceiver,
       {MakeComplex(3, 4)}},
      {"no receiver point",
       kVerticalDipoleSource,
       {MakeComplex(0, 0), MakeComplex(0, 0)},
       kVerticalMagneticReceiver,
       {}},
      {"zero dipole vector",
       kCurrentElementSource,
       {MakeComplex(0, 0), MakeComplex(0, 0)},
       kElectricDipoleReceiver,
       {MakeComplex(50, 0), MakeComplex(1, 0)}},
      {"unknown receiver kind", kLoopSource, Square(100.0), 7, {MakeComplex(0, 0)}},
      {"not a number",
       kLoopSource,
       Square(100.0),
       kVerticalMagneticReceiver,
       {MakeComplex(std::nan(""), 0)}},
  };
  TEMTables tables;
  // A good configuration goes first, so that the tables hold entries whose count a refused one
  // could disturb.
  multireceiver good = LoopConfig(kVerticalMagneticReceiver, {MakeComplex(0, 0)});
  ASSERT_EQ(TEMPrepareGeometry(tables, good, true, "good"), "");
  const int distances = tables.TEMDistances.Length();
  for (const Case& k : cases) {
    multireceiver c;
    c.SourceKind = c.SourceCode = k.sourceKind;
    c.SourceVertices = k.source;
    // The valid item comes before the one under test and its receiver is far away. Were items
    // stored one by one, its new distances and segment lengths would show up in the checks below.
    ABCDMNOPrecords okItem;
    okItem.ReceiverKind = kVerticalMagneticReceiver;
    okItem.ReceiverPoints = {MakeComplex(1000, 1000)};
    ABCDMNOPrecords item;
    item.ReceiverKind = k.receiverKind;
    item.ReceiverPoints = k.receiver;
    c.Items = {okItem, item};
    const std::string message = TEMPrepareGeometry(tables, c, true, "Hill 7");
    // Position 0 means that the message begins with the station's name.
    EXPECT_EQ(message.find("TEM station \"Hill 7\""), 0u) << k.what << ": " << message;
    EXPECT_EQ(tables.TEMDistances.Length(), distances) << k.what;
    EXPECT_EQ(tables.TEMWeightsJ1.Length(), distances) << k.what;
    EXPECT_TRUE(c.Items[0].SegmentLengths.IsEmpty()) << k.what;
    EXPECT_TRUE(c.UsedDistances.IsEmpty()) << k.what;
    TEMSourceSizes(c);  // sizes of a faulty item stay 1
    EXPECT_DOUBLE_EQ(c.Items[1].ReceiverSize, 1.0) << k.what;
  }
}

}  // namespace
}  // namespace qv::tem
