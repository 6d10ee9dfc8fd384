#include "modeltools/start_model_layers.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// Three layers: tops 0, 2, 5 over a mesh down to 10 m, the middle one without limits.
StartModelTable ThreeLayers() {
  StartModelTable t;
  t.ModelDepths = {0, 1, 2, 4, 7, 10};
  t.LayerTops = {0, 2, 5};
  t.LayerValue = {10, 100, 1000};
  t.LayerLower = {5, NoValue, 500};
  t.LayerUpper = {20, NoValue, 2000};
  ThicknessesFromDepths(t);
  t.TableLayerCount = 3;
  return t;
}

TEST(StartModelLayers, AddingCopiesTheSelectedLayerBehindItAndRemovingHandsOnItsTop) {
  StartModelTable t = ThreeLayers();
  // Behind layer 0: a copy of it with limits from the field (25 %), top midway to 2.
  ASSERT_TRUE(ChangeLayerCount(t, 4, 0, 25));
  EXPECT_EQ(t.LayerTops, (std::vector<double>{0, 1, 2, 5}));
  EXPECT_EQ(t.LayerValue, (std::vector<double>{10, 10, 100, 1000}));
  EXPECT_DOUBLE_EQ(t.LayerLower[1], 8);
  EXPECT_DOUBLE_EQ(t.LayerUpper[1], 12.5);
  EXPECT_EQ(t.LayerThickness, (std::vector<double>{1, 1, 3}));
  EXPECT_EQ(t.TableLayerCount, 4);

  // A count typed two above adds one layer: behind the last, midway to the bottom.
  ASSERT_TRUE(ChangeLayerCount(t, 6, 3, NoValue));
  EXPECT_EQ(t.LayerTops.back(), 7.5);
  EXPECT_EQ(t.LayerLower.back(), 500);  // copied: the field is no number
  EXPECT_EQ(t.TableLayerCount, 5);

  // Removing layer 1: layer 2 keeps its value and takes over the top of layer 1.
  ASSERT_TRUE(ChangeLayerCount(t, 4, 1, NoValue));
  EXPECT_EQ(t.LayerTops, (std::vector<double>{0, 1, 5, 7.5}));
  EXPECT_EQ(t.LayerValue, (std::vector<double>{10, 100, 1000, 1000}));

  // One layer is never asked for.
  EXPECT_FALSE(ChangeLayerCount(t, 1, 0, NoValue));
  EXPECT_EQ(t.LayerValue.size(), 4u);

  // From one layer to two: the new top lies in the middle of the model's depths.
  StartModelTable one;
  one.ModelDepths = {0, 4, 12};
  one.LayerTops = {0};
  one.LayerValue = {50};
  one.LayerLower = one.LayerUpper = {NoValue};
  one.TableLayerCount = 1;
  ASSERT_TRUE(ChangeLayerCount(one, 2, 0, NoValue));
  EXPECT_EQ(one.LayerTops, (std::vector<double>{0, 6}));
}

TEST(StartModelLayers, TypedCellsAreTakenOnlyWithinTheirBounds) {
  struct Case {
    int row;
    LayerColumn column;
    const char* text;
    bool taken;
  };
  const Case cases[] = {
      {1, LayerColumn::Top, "1", false},        // the first top stays 0
      {2, LayerColumn::Top, "0.005", false},    // not below the previous top + 0.01
      {2, LayerColumn::Top, "4.995", false},    // not beyond the next top - 0.01
      {2, LayerColumn::Top, "3", true},         //
      {3, LayerColumn::Thickness, "4", false},  // the last layer has none
      {1, LayerColumn::Thickness, "0.001", false},
      {1, LayerColumn::Thickness, "1,5", true},  // a comma is the decimal point
      {2, LayerColumn::Value, "2000000", false},
      {1, LayerColumn::Lower, "15", false},  // above the value
      {1, LayerColumn::Upper, "8", false},   // below the value
      {1, LayerColumn::Lower, "abc", true},  // no number: no limits
  };
  for (const Case& c : cases) {
    StartModelTable t = ThreeLayers();
    const StartModelTable before = t;
    EXPECT_EQ(ValidateLayerCell(t, c.row, c.column, c.text), c.taken) << c.row << " " << c.text;
    if (!c.taken) EXPECT_EQ(t.LayerTops, before.LayerTops);
  }
  StartModelTable t = ThreeLayers();
  ASSERT_TRUE(ValidateLayerCell(t, 1, LayerColumn::Thickness, "1,5"));
  EXPECT_EQ(t.LayerTops, (std::vector<double>{0, 1.5, 4.5}));
  ASSERT_TRUE(ValidateLayerCell(t, 1, LayerColumn::Lower, "abc"));
  EXPECT_EQ(t.LayerLower[0], NoValue);
  EXPECT_EQ(t.LayerUpper[0], NoValue);
  // A value below the lower limit lowers it.
  ASSERT_TRUE(ValidateLayerCell(t, 3, LayerColumn::Value, "400"));
  EXPECT_EQ(t.LayerLower[2], 400);
  EXPECT_EQ(t.LayerUpper[2], 2000);
}

TEST(StartModelLayers, LimitCurvesShowAGapAtLayersWithoutLimits) {
  const StartModelTable t = ThreeLayers();
  const auto values = StaircaseCurve(t, StairCurve::Value);
  ASSERT_EQ(values.size(), 6u);
  EXPECT_EQ(values[1].depth, 2);
  EXPECT_EQ(values[5].depth, 10);  // the last layer reaches the model bottom
  const auto lower = StaircaseCurve(t, StairCurve::Lower);
  const bool visible[] = {true, false, false, false, true, true};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(lower[i].visible, visible[i]) << i;
  EXPECT_EQ(lower[2].value, 100);  // at the layer's value
  EXPECT_EQ(lower[4].value, 500);
}

TEST(StartModelLayers, DragsStayStrictlyWithinTheirBounds) {
  StartModelTable t = ThreeLayers();
  EXPECT_FALSE(DragValue(t, StairCurve::Value, 0, 20));  // onto its upper limit
  EXPECT_TRUE(DragValue(t, StairCurve::Value, 0, 19));
  EXPECT_FALSE(DragValue(t, StairCurve::Lower, 0, 19));  // onto the value
  EXPECT_TRUE(DragValue(t, StairCurve::Upper, 0, 30));
  EXPECT_FALSE(DragBoundary(t, 1, 5, 12));  // onto the next boundary
  EXPECT_TRUE(DragBoundary(t, 1, 4.9, 12));
  EXPECT_DOUBLE_EQ(t.LayerThickness[0], 4.9);
  EXPECT_NEAR(t.LayerThickness[1], 0.1, 1e-12);
  EXPECT_FALSE(DragBoundary(t, 2, 12, 12));  // the deepest: below the axis end
  EXPECT_TRUE(DragBoundary(t, 2, 11.9, 12));
}

TEST(StartModelLayers, LayersFromTheModelRows) {
  StartModelTable t;
  t.ModelGrid = {{10, 100}, {40, 100}};
  t.ModelDepths = {0, 1, 3};
  ASSERT_TRUE(LoadFromModel(t));
  SetFromModelProfile(t, false);
  EXPECT_EQ(t.LayerTops, (std::vector<double>{0, 1}));
  EXPECT_EQ(t.LayerThickness, (std::vector<double>{1}));
  EXPECT_NEAR(t.LayerValue[0], 20, 1e-9);
  EXPECT_EQ(t.LayerLower[0], 10);
  EXPECT_EQ(t.LayerUpper[0], 40);
  EXPECT_EQ(t.TableLayerCount, 2);
  SetFromModelProfile(t, true);
  EXPECT_NEAR(t.LayerLower[0], 10, 1e-9);  // exp(ln 20 - ln 2)
  EXPECT_NEAR(t.LayerUpper[0], 40, 1e-9);
}

}  // namespace
}  // namespace qv
