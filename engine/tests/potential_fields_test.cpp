#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/res_forward_invers.h"
#include "engine/testing/flat_line_survey.h"
#include "engine/tests/forward_test_support.h"

namespace qv {
namespace {

// The potential of every current electrode on the mesh of a 100 ohm-m half-space: at
// the surface rho / (2 pi r); on the model grid lines the field of A, or of A minus B.
TEST(PotentialFields, HalfSpaceFieldsOnTheMeshAndTheGrid) {
  fixtures::FlatLineOptions o;
  o.electrodeCount = 12;
  o.spacing = 2.0;
  o.maxLevel = 2;
  const fixtures::FlatLineSurvey survey = fixtures::BuildFlatLineSurvey(o);
  ResForwardInvers calc(1);
  calc.secondaryScheme = true;
  testing_support::LoadFlatLine(calc, survey, 2.0, 100.0);
  ASSERT_TRUE(calc.SetupWavenumbers(true));  // the fields reuse the wavenumbers
  ararofdoubleM fields;
  ASSERT_TRUE(calc.CalcPotentialFields(fields));
  ASSERT_EQ(fields.Length(), calc.sourceElectrodes.Length());
  ASSERT_EQ(fields[0].Length(), calc.nodeCount);

  // Within the distances the wavenumbers were fitted to.
  const double rMin = *std::min_element(calc.distanceTable.begin(), calc.distanceTable.end());
  const double rMax = *std::max_element(calc.distanceTable.begin(), calc.distanceTable.end());
  const int j = 3, a = calc.sourceElectrodes[j];
  const double xa = calc.electrodes[a].x;
  for (int col = calc.padColumns; col < calc.columnCount - calc.padColumns; ++col) {
    const double r = std::abs(calc.nodeX[col] - xa);
    if (r < rMin || r > rMax) continue;
    const double exact = 100.0 / (2.0 * std::numbers::pi * r);
    EXPECT_NEAR(fields[j][col * calc.rowCount] / exact, 1.0, 0.01) << "x=" << calc.nodeX[col];
  }

  ararofdoubleM grid;
  ASSERT_TRUE(calc.GetSourcePotentialGrid(fields, a, grid));  // a pole: A's field
  ASSERT_EQ(grid.Length(), calc.gridX.Length());
  ASSERT_EQ(grid[0].Length(), calc.gridDepth.Length());
  const int b = calc.sourceElectrodes[j + 1];
  ararofdoubleM pair;
  ASSERT_TRUE(calc.GetSourcePotentialGrid(fields, a, pair, b));
  for (int i : {0, 5, calc.gridX.High()}) {
    for (int r : {0, 4, calc.gridDepth.High()}) {
      const int node = r + (i + calc.padColumns) * calc.rowCount;
      EXPECT_EQ(grid[i][r], fields[j][node]);
      EXPECT_EQ(pair[i][r], fields[j][node] - fields[j + 1][node]);
    }
  }

  // An electrode that is no current electrode has no field: a grid of zeros.
  const int notSource = calc.electrodes.Length();
  EXPECT_FALSE(calc.GetSourcePotentialGrid(fields, notSource, grid, a));
  ASSERT_EQ(grid.Length(), calc.gridX.Length());
  for (const arofdoubleM& column : grid)
    for (double v : column) EXPECT_EQ(v, 0.0);
  EXPECT_FALSE(calc.GetSourcePotentialGrid(fields, -1, grid));
}

}  // namespace
}  // namespace qv
