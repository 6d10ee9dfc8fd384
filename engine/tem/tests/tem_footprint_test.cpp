#include "engine/tem/tem_footprint.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv::tem {
namespace {

TEST(TEMFootprint, EdgesByUnitsAndStations) {
  TEMConeSettings cone;
  // One station, mesh 40 m deep: ±L/8 at the top, ±L/4 at the bottom.
  TEMFootprintEdges e = TEMFootprint(cone, {50.0}, 0, 40.0);
  EXPECT_DOUBLE_EQ(e.leftTop, 45.0);
  EXPECT_DOUBLE_EQ(e.rightTop, 55.0);
  EXPECT_DOUBLE_EQ(e.leftBottom, 40.0);
  EXPECT_DOUBLE_EQ(e.rightBottom, 60.0);
  // Fractions of the distances to the neighbours; the ends mirror their one neighbour.
  const arofdoubleM xs{0.0, 20.0, 60.0};
  e = TEMFootprint(cone, xs, 1, 40.0);
  EXPECT_DOUBLE_EQ(e.leftTop, 20.0 - 0.5 * 20 / 2);
  EXPECT_DOUBLE_EQ(e.rightBottom, 20.0 + 2.0 * 40 / 2);
  e = TEMFootprint(cone, xs, 0, 40.0);
  EXPECT_DOUBLE_EQ(e.leftTop, -5.0);
  EXPECT_DOUBLE_EQ(e.rightTop, 5.0);
  cone.TEMConeInMeters = true;
  cone.TEMConeTop = 10;
  cone.TEMConeBottom = 30;
  e = TEMFootprint(cone, xs, 2, 40.0);
  EXPECT_DOUBLE_EQ(e.leftTop, 55.0);
  EXPECT_DOUBLE_EQ(e.rightBottom, 75.0);
}

TEST(TEMFootprint, LayerCellsWidenWithDepthAndSumToOne) {
  arofdoubleM modelX;
  for (int k = 0; k <= 20; ++k) modelX.Append(5.0 * k);
  const TEMFootprintEdges e = TEMFootprint({}, {50.0}, 0, 40.0);
  const auto cells = TEMLayerCells(e, 50.0, modelX, 3);
  ASSERT_EQ(cells.Length(), 3);
  // Top [45, 55]: the columns centred at 47.5 and 52.5; bottom [40, 60]: four.
  EXPECT_EQ(cells[0].Length(), 2);
  EXPECT_EQ(cells[2].Length(), 4);
  for (const auto& layer : cells) {
    double sum = 0;
    for (const TEMLayerCell& c : layer) sum += c.weight;
    EXPECT_NEAR(sum, 1.0, 1e-12);
  }
  // Symmetric about the station; the inner columns weigh more than the outer ones.
  EXPECT_NEAR(cells[2][1].weight, cells[2][2].weight, 1e-12);
  EXPECT_GT(cells[2][1].weight, cells[2][0].weight);
  // Two stations at one place: no width, the column under the station alone.
  const auto same = TEMLayerCells(TEMFootprint({}, {50.0, 50.0}, 0, 40.0), 50.0, modelX, 2);
  for (const auto& layer : same) {
    ASSERT_EQ(layer.Length(), 1);
    EXPECT_EQ(layer[0].column, 9);
    EXPECT_DOUBLE_EQ(layer[0].weight, 1.0);
    EXPECT_FALSE(std::isnan(layer[0].weight));
  }
}

}  // namespace
}  // namespace qv::tem
