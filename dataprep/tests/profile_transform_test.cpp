/*
 * Checks that mirroring, shifting and scaling a survey line carry electrodes, sources, model grid
 * and topography along together. The fixture lays dipole-dipole readings over a prepared mesh;
 * each test transforms that shared state and reads it back. ShiftLine and ScaleLine take their
 * number from the scripted message handler, so the answer has to be queued with InputNext before
 * the call. Refused input and a section without nodes must leave the positions as they were.
 */
#include "dataprep/profile_transform.h"

#include <gtest/gtest.h>

#include "dataprep/tests/data_edit_test_support.h"
#include "dataprep/topography_operations.h"
#include "platform/messages.h"

namespace qv::testing {
namespace {

// Dipole-dipole readings on electrodes 10 .. 90 over a mesh with nodes 0 .. 100.
class ProfileTransformTest : public DataEditTest {
 protected:
  ProfileTransformTest() {
    for (double a = 10; a <= 50; a += 10) Add(a, a + 10, a + 20, a + 30, 100);
    st.raw.TopoPoints = arofcomplexM{{0, 5}, {50, 8}, {100, 2}};
    PrepareWithMesh(0, 100, 10);
  }
  std::vector<double> ElectrodeX() const {
    std::vector<double> x;
    for (const elecrec& e : st.data.Electrodes) x.push_back(e.x);
    return x;
  }
  // Members are built in declaration order, so the script exists before the scoped handler takes
  // hold of it and outlives it on the way out.
  platform::ScriptedMessages messages;
  platform::ScopedMessageHandler scoped{messages};
};

TEST_F(ProfileTransformTest, ReverseMirrorsPositionsAndGridsAndTwiceRestoresThem) {
  const ararofdoubleM before = CopyDoubleMatrix(section.ValueLayers[0]);
  const std::vector<double> x = ElectrodeX();
  // The fixed flag has to travel with its column, so it is set on one side only.
  section.Fixed[0][1] = true;
  ASSERT_DOUBLE_EQ(x[0], 10);

  Revshiftd(st, edit, true, 0, 1);
  // Mirroring about the extent maps x to 0 + 100 - x: 10 becomes 90 and the electrode keeps its
  // index. The nodes still rise from 0 to 100; the grid columns are exchanged instead.
  EXPECT_DOUBLE_EQ(st.data.Electrodes[0].x, 90);
  EXPECT_DOUBLE_EQ(section.XNodes[0], 0);
  EXPECT_DOUBLE_EQ(section.XNodes[section.XNodes.High()], 100);
  EXPECT_EQ(section.ValueLayers[0][section.LastColumn][0], before[0][0]);
  EXPECT_EQ(section.ValueLayers[0][0][2], before[section.LastColumn][2]);
  EXPECT_TRUE(section.Fixed[section.LastColumn][1]);
  // The point (100, 2) lands at x = 0 and now comes first.
  EXPECT_DOUBLE_EQ(st.raw.TopoPoints[0].re, 0);
  EXPECT_DOUBLE_EQ(st.raw.TopoPoints[0].im, 2);
  EXPECT_DOUBLE_EQ(st.data.Sources[0].aX, 90);
  EXPECT_GE(edit.Count("RefreshModelView"), 1);

  Revshiftd(st, edit, true, 0, 1);
  for (int c = 0; c <= section.LastColumn; ++c)
    for (int r = 0; r <= section.LastRow; ++r)
      EXPECT_EQ(section.ValueLayers[0][c][r], before[c][r]);
  EXPECT_TRUE(section.Fixed[0][1]);
  const std::vector<double> back = ElectrodeX();
  for (std::size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(back[i], x[i], 1e-9);
}

TEST_F(ProfileTransformTest, ShiftMovesEverythingIncludingTheModelExtent) {
  messages.InputNext("5");
  ShiftLine(st, edit);
  EXPECT_DOUBLE_EQ(st.data.Electrodes[0].x, 15);
  EXPECT_DOUBLE_EQ(section.XNodes[0], 5);
  EXPECT_DOUBLE_EQ(section.XMin, 5);
  EXPECT_DOUBLE_EQ(section.XMax, 105);
  EXPECT_EQ(section.ValueLayers[0][0][0], 1);
}

TEST_F(ProfileTransformTest, FactorTwoDoublesPositionsAndTheGeometricFactor) {
  // On flat ground the factor of a dipole-dipole reading grows with its length.
  st.raw.TopoPoints = arofcomplexM();
  PrepareWithMesh(0, 100, 10);
  const double k = st.data.Sources[0].receivers[0].geomFactor;
  ASSERT_NEAR(std::abs(k), std::abs(FlatFactor(10, 20, 30, 40)), 1e-9 * std::abs(k));
  messages.InputNext("2");
  ScaleLine(st, edit);
  EXPECT_DOUBLE_EQ(st.data.Electrodes[0].x, 20);
  EXPECT_DOUBLE_EQ(section.XMax, 200);
  // Doubling every distance halves each 1/r term of the factor, so K doubles and keeps its sign.
  EXPECT_NEAR(st.data.Sources[0].receivers[0].geomFactor, 2 * k, 1e-9 * std::abs(k));
  EXPECT_TRUE(st.flags.GeometryChanged);
}

TEST_F(ProfileTransformTest, FactorsThatAreNoPositiveNumberChangeNothing) {
  const std::vector<double> x = ElectrodeX();
  for (const char* typed : {"abc", "0", "-1"}) {
    messages.InputNext(typed);
    ScaleLine(st, edit);
    EXPECT_EQ(ElectrodeX(), x) << typed;
    EXPECT_DOUBLE_EQ(section.XMax, 100) << typed;
  }
  EXPECT_EQ(messages.Messages().size(), 2u);  // "0" and "-1" are refused aloud
  messages.InputNext("abc");
  ShiftLine(st, edit);
  EXPECT_EQ(ElectrodeX(), x);
}

TEST_F(ProfileTransformTest, WithoutModelNodesNothingMoves) {
  ModelSectionData empty;
  edit.section = &empty;
  const std::vector<double> x = ElectrodeX();
  Revshiftd(st, edit, true, 0, 1);
  Revshiftd(st, edit, false, 0, 2);
  EXPECT_EQ(ElectrodeX(), x);
}

}  // namespace
}  // namespace qv::testing
