#include "modeltools/start_model_table.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

TEST(StartModelTable, UniformRowGivesOneLayerWithTheFloorLimits) {
  StartModelTable t;
  t.ModelGrid = {{100}, {100}, {100}};
  t.ModelDepths = {0, 2};
  ASSERT_TRUE(LoadFromModel(t));
  EXPECT_EQ(t.LimitFieldText, "20");
  ASSERT_EQ(t.LayerValue.size(), 1u);
  EXPECT_NEAR(t.LayerValue[0], 100, 1e-9);
  EXPECT_NEAR(t.LayerLower[0], 100 / 1.2, 1e-9);
  EXPECT_NEAR(t.LayerUpper[0], 120, 1e-9);

  // Polarizability: no spread gives the default limit.
  StartModelTable ip = t;
  ip.LogScale = false;
  ip.MinLimit = 0;
  ip.MaxLimit = 100;
  ip.DefaultLimit = 10;
  ip.ModelGrid = {{5}, {5}};
  ASSERT_TRUE(LoadFromModel(ip));
  EXPECT_EQ(ip.LimitFieldText, "10");
  EXPECT_EQ(ip.LayerLower[0], 0.0);
  EXPECT_EQ(ip.LayerUpper[0], 15.0);

  StartModelTable empty;
  EXPECT_FALSE(LoadFromModel(empty));
}

TEST(StartModelTable, MappingAveragesSamplesAndClampsToTheLimits) {
  StartModelTable t;
  t.ModelDepths = {0, 1, 2, 4, 8};
  t.LayerTops = {0, 6};
  t.LayerThickness = {6};
  t.LayerValue = {10, 100};
  t.LayerLower = {NoValue, 50};
  t.LayerUpper = {NoValue, 200};
  MapTableToModel(t);
  ASSERT_EQ(t.RowValues.size(), 4u);
  // Rows above 6 m lie in the first layer: no limits.
  EXPECT_NEAR(t.RowValues[0], 10, 1e-12);
  EXPECT_EQ(t.RowLimits[0], std::make_pair(0.0, 0.0));
  // Row 4..8: samples at 5, 6 (the deeper layer wins) and 7: 10^(5/3) = 46.42,
  // clamped to the lower limit 50.
  EXPECT_NEAR(std::exp((std::log(10.0) + 2 * std::log(100.0)) / 3), 46.4159, 1e-4);
  EXPECT_NEAR(t.RowValues[3], 50, 1e-12);
  EXPECT_EQ(t.RowLimits[3], std::make_pair(50.0, 200.0));
  EXPECT_EQ(t.LimitRange, std::make_pair(50.0, 200.0));
}

}  // namespace
}  // namespace qv
