/*
 * Checks the node coordinates that BuildHorizontalNodes and BuildVerticalNodes derive from a
 * MeshConstructorState. Horizontal nodes combine the electrodes, the typed ends, a snapping step
 * and a refinement of wide gaps, with a parallel list of flags telling which nodes are electrodes.
 * Vertical nodes come from growing layers, from buried electrodes or from imposed depths. Extreme
 * steps and counts must still give lists of bounded size. Computed coordinates are mostly compared
 * within 1e-12, because they carry rounding errors.
 */
#include "modeltools/mesh_nodes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace qv {
namespace {

using ::testing::DoubleNear;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::Pointwise;

// The ends are passed as text because the state keeps them as typed in the fields. The last
// argument is the number of extra nodes wanted in each electrode interval.
MeshConstructorState Horizontal(std::vector<double> electrodes, const char* min, const char* max,
                                   int intermediate) {
  MeshConstructorState s;
  s.ElectrodeX = std::move(electrodes);
  s.MinimumText = min;
  s.MaximumText = max;
  s.MinCellsBetweenElectrodes = intermediate;
  s.RegularHorizontal = true;
  return s;
}

std::vector<double> Range(double from, double to, double step) {
  std::vector<double> v;
  // The slack of 1e-9 keeps the end value when the repeated additions land slightly above it.
  for (double x = from; x <= to + 1e-9; x += step) v.push_back(x);
  return v;
}

TEST(MeshHorizontalNodes, FollowTheElectrodesAndTheFieldEnds) {
  const std::vector<double> e{0, 1, 2, 3, 4};
  {  // the fields show the electrode ends: every interval halved
    const HorizontalNodes h = BuildHorizontalNodes(Horizontal(e, "0", "4", 1), e, false);
    EXPECT_THAT(h.XNodes, Pointwise(DoubleNear(1e-12), Range(0, 4, 0.5)));
  }
  {  // typed ends become nodes, the electrode outside is dropped, the gap 4..6 refined
    const HorizontalNodes h = BuildHorizontalNodes(Horizontal(e, "1", "6", 0), e, false);
    EXPECT_THAT(h.XNodes, Pointwise(DoubleNear(1e-12), Range(1, 6, 1)));
    // Node 1 is a typed end and also an electrode, so it is flagged; 5 comes from the refinement
    // and 6 from the typed end, so they are not.
    EXPECT_THAT(h.ElectrodeNodeFlags, ElementsAre(true, true, true, true, false, false));
  }
  {  // a gap of twice the median spacing gets one node
    const std::vector<double> gap{0, 1, 3, 4};
    // The spacings are 1, 2 and 1 with a median of 1, so the middle gap is cut into two parts.
    const HorizontalNodes h = BuildHorizontalNodes(Horizontal(gap, "0", "4", 0), gap, false);
    EXPECT_THAT(h.XNodes, Pointwise(DoubleNear(1e-12), Range(0, 4, 1)));
  }
  {  // the refinement is bounded by the additional-number limit
    const std::vector<double> wide{0, 1, 2, 7};
    MeshConstructorState s = Horizontal(wide, "0", "7", 0);
    // The limit counts parts, not nodes: the gap of 5 would take five parts at the median spacing
    // of 1 but gets two, which adds the single node 2 + 5 / 2 = 4.5.
    s.MaxAdditionalNumber = 2;
    EXPECT_THAT(BuildHorizontalNodes(s, wide, false).XNodes,
                Pointwise(DoubleNear(1e-12), std::vector<double>{0, 1, 2, 4.5, 7}));
  }
}

TEST(MeshHorizontalNodes, SnapToTheStep) {
  const std::vector<double> e{0, 1.2, 2.9, 5};
  MeshConstructorState s = Horizontal(e, "0", "5", 0);
  // 1.2 is 0.6 steps and 2.9 is 1.45 steps, so both round to one step, at 2. The end stays at 5
  // although that is no multiple of 2.
  s.XStep = 2;
  const HorizontalNodes h = BuildHorizontalNodes(s, e, false);
  // 0, 2 (from 1.2), 2.9 snaps to 2 again and is dropped, 5; the step then cuts 2..5
  // into round(1.5) = 2 parts.
  EXPECT_THAT(h.XNodes, Pointwise(DoubleNear(1e-12), std::vector<double>{0, 2, 3.5, 5}));
  // A snapped electrode keeps its flag at its new place, while the inserted 3.5 has none.
  EXPECT_THAT(h.ElectrodeNodeFlags, ElementsAre(true, true, false, true));
}

TEST(MeshHorizontalNodes, RegularGridByCount) {
  const std::vector<double> e{0, 1, 2, 3, 4};
  // The typed ends are reversed and lie outside the electrodes; the grid runs over the electrode
  // range 0 to 4 instead.
  MeshConstructorState s = Horizontal(e, "10", "5", 0);
  s.RegularByCount = true;
  s.RegularNodeCount = 5;
  HorizontalNodes h = BuildHorizontalNodes(s, e, false);
  EXPECT_THAT(h.XNodes, Pointwise(DoubleNear(1e-12), Range(0, 4, 1)));
  // No node is flagged, even though they all coincide with electrodes: a grid made by count is not
  // tied to them.
  EXPECT_THAT(h.ElectrodeNodeFlags, ElementsAre(false, false, false, false, false));
  // A count of one from outside would divide by zero: two nodes at least.
  s.RegularNodeCount = 1;
  h = BuildHorizontalNodes(s, e, false);
  EXPECT_THAT(h.XNodes, ElementsAre(0.0, 4.0));
}

TEST(MeshHorizontalNodes, ExtendedNodesReachOneSpacingBeyond) {
  const std::vector<double> e{0, 1, 2};
  // The typed ends 0.5 and 1.5 have no effect on the extended nodes, which run from 0 - 1 to 2 +
  // 1.
  const HorizontalNodes h = BuildHorizontalNodes(Horizontal(e, "0.5", "1.5", 0), e, true);
  EXPECT_THAT(h.XNodes, Pointwise(DoubleNear(1e-12), Range(-1, 3, 1)));
  EXPECT_THAT(h.ElectrodeNodeFlags, ElementsAre(false, true, true, true, false));
}

TEST(MeshHorizontalNodes, HostileSettingsStayBounded) {
  const std::vector<double> e{0, 1, 2, 3, 4};
  MeshConstructorState s = Horizontal(e, "0", "4", 1000000000);
  s.MaxAdditionalNumber = 1000000000;
  s.XStep = 1e-9;
  const HorizontalNodes h = BuildHorizontalNodes(s, e, false);
  // The bound is 2205 nodes, however large the requested counts or small the step.
  EXPECT_LE(h.XNodes.size(), 5u * 21u * 21u);
  EXPECT_TRUE(BuildHorizontalNodes(s, {}, false).XNodes.empty());
}

TEST(MeshVerticalNodes, LayeredGrowAndBoreholesSetTheNodes) {
  MeshConstructorState s;
  s.LayerCount = 3;
  s.FirstLayerHeight = 1;
  s.ThicknessFactor = 1.1;
  // The layers are 1, 1.1 and 1.21 thick, which puts the nodes at 1, 2.1 and 3.31.
  EXPECT_THAT(BuildVerticalNodes(s, {}, false),
              Pointwise(DoubleNear(1e-12), std::vector<double>{0, 1, 2.1, 3.31}));
  EXPECT_NEAR(LayeredBottomDepth(3, 1, 1.1), 3.31, 1e-12);

  s.InElec = true;
  s.RegularVertical = true;
  s.VerticalIntermediateNodes = 1;
  // The depths may come unsorted and repeated. With the surface they give 0, 2 and 6, and the
  // regular mesh uses one step throughout: 1, half of the gap from 0 to 2.
  EXPECT_THAT(BuildVerticalNodes(s, {6, 2, 2}, false),
              Pointwise(DoubleNear(1e-12), Range(0, 6, 1)));
  // The last argument adds one more step below the deepest electrode, here at 7.
  EXPECT_THAT(BuildVerticalNodes(s, {2, 6}, true), Pointwise(DoubleNear(1e-12), Range(0, 7, 1)));

  // No buried electrode: "In elec" and the regular mesh switch off, layered nodes.
  EXPECT_EQ(BuildVerticalNodes(s, {}, false).size(), 4u);
  // The builder writes to the state it is given, so a caller finds both switches cleared after the
  // call.
  EXPECT_FALSE(s.InElec);
  EXPECT_FALSE(s.RegularVertical);
}

TEST(MeshVerticalNodes, TinyStepIsBounded) {
  MeshConstructorState s;
  s.InElec = true;
  // Down to a depth of 6 this step alone would ask for six billion nodes.
  s.ZStep = 1e-9;
  EXPECT_LE(BuildVerticalNodes(s, {2, 6}, false).size(), 100000u);
}

TEST(MeshVerticalNodes, ChosenFileImposesTheDepths) {
  MeshConstructorState s;
  s.LayerCount = 3;
  // Imposed depths are sorted and replace the layers when both lists have the same length. With
  // two entries against three, below, they are ignored and the three layers give four nodes.
  EXPECT_THAT(BuildVerticalNodes(s, {}, false, {0, 1, 2}, {5, 0, 2}), ElementsAre(0, 2, 5));
  EXPECT_EQ(BuildVerticalNodes(s, {}, false, {0, 1}, {5, 0, 2}).size(), 4u);
}

}  // namespace
}  // namespace qv
