#include <gtest/gtest.h>

#include "tdip/res_forward_invers_td.h"

namespace qv {
namespace {

// Three columns of two ground rows; node columns 0 and 1 lie under water (surface z
// below the water surface at 0), the others on land.
void Shore(ResForwardInversTD& td) {
  td.ResGrid = {{100.0, 200.0}, {101.0, 201.0}, {102.0, 202.0}};
  td.ChargeGrid = ararofdoubleM(3, arofdoubleM{0.1, 0.2});
  td.TauGrid = ararofdoubleM(3, arofdoubleM{1.0, 2.0});
  td.ExpGrid = ararofdoubleM(3, arofdoubleM{0.3, 0.4});
  td.NodeSurface = {2.0, 1.0, -1.0, -1.0};
  td.WaterSurface = 0.0;
  td.WaterResistivity = 20.0;
  TDWindowSettings window;
  window.WaterSublayers = 2;
  td.ApplyWindowSettings(window);
}

TEST(WaterLayers, PutWaterRowsOnTopWithBoundsUnderWater) {
  ResForwardInversTD td(1);
  Shore(td);
  const ararofdoubleM before = td.ResGrid;
  td.AddWaterLayers(true, true);
  ASSERT_EQ(td.WaterSublayers, 2);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(td.ResGrid[i].Length(), 4);
    for (int j = 0; j < 2; ++j) {
      EXPECT_EQ(td.ResGrid[i][j], 20.0);
      EXPECT_EQ(td.ChargeGrid[i][j], 0.0);
      EXPECT_EQ(td.TauGrid[i][j], 0.5);
      EXPECT_EQ(td.ExpGrid[i][j], 0.5);
    }
    EXPECT_EQ(td.ResGrid[i][2], 100.0 + i);  // the ground moved down
    EXPECT_EQ(td.ExpGrid[i][3], 0.4);
  }
  // Columns 0 and 1 touch a node under water; column 2 lies on land.
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      EXPECT_NEAR(td.ResCellBounds[i][j].Lower, 20.0 / 3.0, 1e-12);
      EXPECT_EQ(td.ResCellBounds[i][j].Upper, 60.0);
      EXPECT_EQ(td.ChargeCellBounds[i][j].Lower, 0.0);
      EXPECT_EQ(td.ChargeCellBounds[i][j].Upper, 0.0001);
    }
  EXPECT_EQ(td.ResCellBounds[2][0].Upper, 0.0);
  EXPECT_EQ(td.ResCellBounds[0][2].Upper, 0.0);  // ground cells have no bounds of their own

  // Stripping the water rows gives the grid back, as a copy.
  const ararofdoubleM stripped = td.StripWaterRows(td.ResGrid);
  ASSERT_EQ(stripped.Length(), 3);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(stripped[i].Length(), 2);
    EXPECT_EQ(stripped[i][0], before[i][0]);
    EXPECT_EQ(stripped[i][1], before[i][1]);
  }
  stripped[0][0] = -1.0;
  EXPECT_EQ(td.ResGrid[0][2], 100.0);
}

TEST(WaterLayers, FixedWaterAndAClampedResistivityRange) {
  ResForwardInversTD td(1);
  Shore(td);
  td.AddWaterLayers(true, false);
  EXPECT_EQ(td.ResCellBounds[1][1].Lower, 20.0);
  EXPECT_EQ(td.ResCellBounds[1][1].Upper, 20.0);
  EXPECT_EQ(td.ChargeCellBounds[1][1].Upper, 0.0);

  ResForwardInversTD sea(1);
  Shore(sea);
  sea.WaterResistivity = 0.3;  // sea water: the range is held above 0.3 and below 300
  sea.AddWaterLayers(true, true);
  EXPECT_EQ(sea.ResCellBounds[0][0].Lower, 0.3);
  EXPECT_NEAR(sea.ResCellBounds[0][0].Upper, 0.9, 1e-15);
  ResForwardInversTD fresh(1);
  Shore(fresh);
  fresh.WaterResistivity = 200.0;
  fresh.AddWaterLayers(true, true);
  EXPECT_EQ(fresh.ResCellBounds[0][0].Upper, 300.0);
}

TEST(WaterLayers, AShortSurfaceListMarksNoColumnBeyondIt) {
  ResForwardInversTD td(1);
  Shore(td);
  // One surface value per cell column only: the last column has no right-hand node.
  td.NodeSurface = {-1.0, -1.0, 3.0};
  td.AddWaterLayers(true, true);
  EXPECT_EQ(td.ResCellBounds[0][0].Upper, 0.0);
  EXPECT_EQ(td.ResCellBounds[1][0].Upper, 60.0);  // its right node is under water
  EXPECT_EQ(td.ResCellBounds[2][0].Upper, 60.0);
  td.NodeSurface = arofdoubleM();
  td.AddWaterLayers(true, true);
  EXPECT_EQ(td.ResCellBounds[2][0].Upper, 0.0);
}

}  // namespace
}  // namespace qv
