/*
 * Checks SensitivityNodeGrid on a small flat model with four surface electrodes. The fixture
 * supplies the electrodes and the mesh, and Record builds a measurement whose indices point into
 * the electrode list. The tests cover reciprocity, agreement with HalfSpaceSensitivity, the
 * filling of nodes that lie on electrodes, and the empty grid returned for unusable records.
 */
#include "modeltools/field_display_grid.h"

#include <gtest/gtest.h>

#include "presentation/half_space_sensitivity.h"
#include "sections/model_section_data.h"

namespace qv {
namespace {

// Electrodes every 10 m at the surface of a flat model whose nodes fall on them.
struct SensitivityGrid : ::testing::Test {
  SensitivityGrid() {
    for (int e = 0; e < 4; ++e) {
      elecrec el;
      el.x = 10.0 * e;
      electrodes.Append(el);
    }
    arofdoubleM x;
    // The nodes run from -5 to 35 in steps of 5, so electrode e at x = 10e is node 2e + 1;
    // electrode 1 is node 3.
    for (int i = 0; i <= 8; ++i) x.Append(-5.0 + 5.0 * i);
    model.SetMesh(x, arofdoubleM{0, 2, 5, 9}, {}, 10.0);
  }
  static source Record(int a, int b, int m, int n) {
    source s;
    s.aIndex = a;
    s.bIndex = b;
    s.mIndex = arofintM{m};
    s.nIndex = arofintM{n};
    // One receiver makes 0 the only valid receiver index.
    s.receivers = DynArray<grpar>(1);
    return s;
  }
  elecarray electrodes;
  ModelSectionData model;
};

TEST_F(SensitivityGrid, SwappingCurrentAndPotentialElectrodesGivesTheSameField) {
  const ararofdoubleM forward = SensitivityNodeGrid(electrodes, Record(0, 1, 2, 3), 0, model);
  const ararofdoubleM reciprocal = SensitivityNodeGrid(electrodes, Record(2, 3, 0, 1), 0, model);
  ASSERT_EQ(forward.Length(), model.XNodes.Length());
  ASSERT_EQ(forward[0].Length(), model.ZNodes.Length());
  for (int i = 0; i < forward.Length(); ++i)
    for (int j = 0; j < forward[i].Length(); ++j)
      EXPECT_NEAR(forward[i][j], reciprocal[i][j], 1e-9 * (1 + std::abs(forward[i][j])));
  // Away from the electrodes the nodes take the half-space value itself.
  EXPECT_DOUBLE_EQ(forward[3][2], HalfSpaceSensitivity({20, 0}, {30, 0}, {0, 0}, {10, 0},
                                                        model.XNodes[3], model.NodeZ(3, 2)));
}

TEST_F(SensitivityGrid, NodesOnTheElectrodesAreFilledFromTheirNeighbours) {
  // Electrode 1 at x = 10 is node (3, 0); a pole-pole record.
  const ararofdoubleM grid =
      SensitivityNodeGrid(electrodes, Record(1, NoElectrode, 2, NoElectrode), 0, model);
  // An empty grid would pass the loops below without a check and then be indexed out of range.
  ASSERT_FALSE(grid.IsEmpty());
  for (const arofdoubleM& column : grid)
    for (const double v : column) ASSERT_NE(v, NoValue);
  // A surface node has no neighbour above, so the mean is taken over three.
  const double left = grid[2][0], right = grid[4][0], below = grid[3][1];
  EXPECT_NEAR(grid[3][0], (left + right + below) / 3.0, 1e-9 * std::abs(left + right + below));
}

TEST_F(SensitivityGrid, AnElectrodeOutsideTheListOrAMissingReceiverGivesNoGrid) {
  EXPECT_TRUE(SensitivityNodeGrid(electrodes, Record(0, 9, 2, 3), 0, model).IsEmpty());
  EXPECT_TRUE(SensitivityNodeGrid(electrodes, Record(0, 1, 2, 3), 1, model).IsEmpty());
  // NoElectrode is accepted for the second electrode of a pair, as in the pole-pole record above,
  // but not for the first current electrode.
  EXPECT_TRUE(SensitivityNodeGrid(electrodes, Record(NoElectrode, 1, 2, 3), 0, model).IsEmpty());
}

}  // namespace
}  // namespace qv
