/*
 * Pins down the value grid of a model section: what SetMesh builds and resets, how cell writes are
 * clamped and layered, and how values become colours. The TEST_F cases start from a section that
 * already has a mesh, a halfspace of 100 and one history state, so they check changes against that
 * state. The halfspace does double duty: it fills new cells, and in an overlay it marks a cell as
 * empty, so reading, merging and changing the halfspace all depend on comparing cells with it. The
 * remaining tests build bare sections or layers, where the defaults or hand-set limits matter.
 */
#include <cmath>
#include <vector>

#include "sections/model_section_data.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// Every cell of layer `layer` equals `value`.
bool LayerHolds(const ModelSectionData& s, int layer, double value) {
  // The comparison is exact, so a fill that went through rounding would fail. A layer without
  // columns passes, which is why the first test asserts the lengths before relying on this.
  for (const arofdoubleM& column : s.ValueLayers[layer])
    for (double v : column)
      if (v != value) return false;
  return true;
}

// A flat 4 × 3 cell mesh (x 0..40, depth 0..30) with halfspace 100.
struct MeshFixture : ::testing::Test {
  MeshFixture() {
    // The handlers go in before SetMesh so that the events of the first mesh are counted too. The
    // counters are never reset; later tests compare them with a count taken just before the call.
    s.OnAfterChangingParameter = [this](ModelSectionData&) { ++parameterEvents; };
    s.OnChangingGrid = [this](ModelSectionData&) { ++gridEvents; };
    s.SetMesh({0, 10, 20, 30, 40}, {0, 10, 20, 30}, {}, 100);
  }
  ModelSectionData s;
  int parameterEvents = 0;
  int gridEvents = 0;
};

TEST_F(MeshFixture, FirstMeshSetsTheScaleAroundTheHalfspaceAndFillsTheModel) {
  // One decade to either side of the halfspace: 100 / 10 and 100 · 10.
  EXPECT_EQ(s.ScaleMin, 10);
  EXPECT_EQ(s.ScaleMax, 1000);
  EXPECT_EQ(s.HalfspaceValue, 100);
  EXPECT_EQ(s.CursorValue, 100);
  EXPECT_EQ(s.LastColumn, 3);
  EXPECT_EQ(s.LastRow, 2);
  EXPECT_EQ(s.CellCount, 4 * 3);
  ASSERT_EQ(s.ValueLayers.Length(), 1);
  ASSERT_EQ(s.ValueLayers[0].Length(), 4);
  ASSERT_EQ(s.ValueLayers[0][0].Length(), 3);
  EXPECT_TRUE(LayerHolds(s, 0, 100));
  EXPECT_EQ(s.CurrentLayer, 0);
  ASSERT_EQ(s.LayerOrder.Length(), 1);
  EXPECT_EQ(s.LayerOrder[0], 0);
  EXPECT_EQ(s.Selected.Length(), 4);
  EXPECT_EQ(s.Fixed[3].Length(), 3);
  // The last cell is looked at to show that the ranges cover the whole mesh. A range is a complex
  // number, re the lower end and im the upper.
  EXPECT_EQ(s.Bounds[3][2].im, 0);
  // Flags belong to nodes, not cells: four columns have five x nodes.
  EXPECT_EQ(s.XNodeFixed.Length(), 5);
  EXPECT_EQ(s.XMin, 0);
  EXPECT_EQ(s.XMax, 40);
  EXPECT_EQ(s.ZMin, 0);
  EXPECT_EQ(s.ZMax, 30);
  EXPECT_EQ(s.XRange, 40);
  EXPECT_EQ(s.ZRange, 30);
  EXPECT_EQ(s.SignedLogZone, 1);  // 10^(max(3, 1) - 3)
  // The first history state is stored, and both kinds of event have fired.
  EXPECT_EQ(s.History.Current, 1);
  // Lower bounds only, so SetMesh may fire more often without breaking the test.
  EXPECT_GE(gridEvents, 2);
  EXPECT_GE(parameterEvents, 1);
}

TEST_F(MeshFixture, EmptyXNodesChangeNothingNotEvenTheHistory) {
  // 500 differs from both halfspaces, 100 and 7, so a refill would show. The extra state brings
  // the history to 2, where a restarted one would stand at 1.
  s.SetCellValue(1, 1, 500);
  s.SaveHistoryState();
  const int events = gridEvents + parameterEvents;
  s.SetMesh({}, {0, 5}, {}, 7);
  EXPECT_EQ(s.History.Current, 2);
  EXPECT_EQ(s.XNodes.Length(), 5);
  EXPECT_EQ(s.CellValue(1, 1), 500);
  EXPECT_EQ(s.HalfspaceValue, 100);
  EXPECT_EQ(gridEvents + parameterEvents, events);
}

TEST_F(MeshFixture, LaterMeshesKeepTheScaleAndAZeroHalfspaceKeepsTheOldOne) {
  // Cell (0, 0) exists in the old and the new mesh, so a selection carried over would be seen
  // below.
  s.Selected[0][0] = true;
  s.SetMesh({0, 5, 10}, {0, 2}, {}, 50);
  EXPECT_EQ(s.ScaleMin, 10);
  EXPECT_EQ(s.ScaleMax, 1000);
  EXPECT_EQ(s.HalfspaceValue, 50);
  EXPECT_EQ(s.CursorValue, 50);
  EXPECT_EQ(s.CellCount, 2);
  EXPECT_TRUE(LayerHolds(s, 0, 50));
  EXPECT_FALSE(s.Selected[0][0]);
  EXPECT_EQ(s.History.Current, 1);  // a fresh history

  s.SetMesh({0, 5, 10, 15}, {0, 2, 4}, {}, 0);
  EXPECT_EQ(s.HalfspaceValue, 50);
  EXPECT_EQ(s.CellCount, 6);
  EXPECT_TRUE(LayerHolds(s, 0, 50));
}

TEST(ModelSectionData, FirstMeshWithoutAHalfspaceKeepsTheDefaultsAndAnUnsetScale) {
  ModelSectionData s;
  s.SetMesh({0, 1, 2}, {0, 1}, {}, 0);
  EXPECT_EQ(s.HalfspaceValue, 1);
  EXPECT_EQ(s.ScaleMin, 0);
  EXPECT_EQ(s.ScaleMax, 0);
  EXPECT_TRUE(LayerHolds(s, 0, 1));
}

TEST(ModelSectionData, SecondParameterGridFollowsTheMesh) {
  ModelSectionData s;
  s.HasOtherParameter = true;
  // Both settings must precede SetMesh, which sizes the second grid to 3 × 2 cells and fills it
  // with this default.
  s.OtherDefault = 3;
  s.SetMesh({0, 1, 2, 3}, {0, 1, 2}, {}, 100);
  ASSERT_EQ(s.OtherValues.Length(), 3);
  ASSERT_EQ(s.OtherValues[2].Length(), 2);
  EXPECT_EQ(s.OtherValues[2][1], 3);
  EXPECT_EQ(s.OtherBounds.Length(), 3);
}

TEST_F(MeshFixture, CellValuesAreClampedToTheParameterLimits) {
  struct Case {
    double written;
    double stored;
  } cases[] = {{0, 1e-6}, {-5, 1e-6}, {2e9, 1e9}, {42, 42}};
  for (const Case& c : cases) {
    s.SetCellValue(0, 0, c.written);
    EXPECT_EQ(s.ValueLayers[0][0][0], c.stored) << c.written;
  }
  // Other limits apply to every section alike.
  const double lower = ParameterLowerLimit, upper = ParameterUpperLimit;
  // EXPECT_EQ lets the test run on after a failure, so the limits are put back even then. An
  // ASSERT here could leave 100 in force for later tests.
  ParameterUpperLimit = 100;
  s.SetCellValue(0, 0, 150);
  EXPECT_EQ(s.CellValue(0, 0), 100);
  ParameterLowerLimit = lower;
  ParameterUpperLimit = upper;
}

TEST_F(MeshFixture, SetCellValueReportsAChangeAndWidensTheRangeOfAFixedCell) {
  // The result tells whether the stored value changed, not whether the write was accepted: the
  // cell already holds the halfspace 100.
  EXPECT_FALSE(s.SetCellValue(2, 1, 100));
  EXPECT_TRUE(s.SetCellValue(2, 1, 30));
  EXPECT_FALSE(s.SetCellValue(2, 1, 30));
  s.Fixed[2][1] = true;
  s.Bounds[2][1] = {10, 20};
  // The cell holds 30 already, yet its range 10..20 still grows to 10..30: widening does not
  // depend on a change of value. Writing 5 next moves only the lower end.
  s.SetCellValue(2, 1, 30);
  EXPECT_EQ(s.Bounds[2][1].re, 10);
  EXPECT_EQ(s.Bounds[2][1].im, 30);
  s.SetCellValue(2, 1, 5);
  EXPECT_EQ(s.Bounds[2][1].re, 5);
  EXPECT_EQ(s.Bounds[2][1].im, 30);
  // An unfixed cell keeps its range.
  s.Bounds[3][1] = {10, 20};
  s.SetCellValue(3, 1, 30);
  EXPECT_EQ(s.Bounds[3][1].im, 20);
  // A cell outside the grid is refused, not written.
  EXPECT_FALSE(s.SetCellValue(4, 0, 1));
  // Reading outside the grid gives 0, a value that clamping to the lower limit 1e-6 keeps out of
  // written cells.
  EXPECT_EQ(s.CellValue(4, 0), 0);
}

TEST_F(MeshFixture, OverlayShowsTheModelWhereItHoldsTheHalfspaceAndMergesIntoLayerZero) {
  s.SetCellValue(0, 0, 300);
  s.SetCellValue(1, 0, 400);
  // The overlay starts full of the halfspace, goes to the front of the order and becomes the
  // current layer, so the following writes land in it and not in the model.
  s.AddValueLayer();
  ASSERT_EQ(s.ValueLayers.Length(), 2);
  EXPECT_EQ(s.CurrentLayer, 1);
  ASSERT_EQ(s.LayerOrder.Length(), 2);
  EXPECT_EQ(s.LayerOrder[0], 1);
  EXPECT_EQ(s.LayerOrder[1], 0);
  EXPECT_TRUE(LayerHolds(s, 1, 100));
  EXPECT_EQ(s.CellValue(0, 0), 300);  // transparent overlay
  s.SetCellValue(1, 0, 50);           // the overlay covers the model here
  EXPECT_EQ(s.CellValue(1, 0), 50);
  EXPECT_EQ(s.ValueLayers[0][1][0], 400);

  const int events = parameterEvents;
  // Overlay cells that differ from the halfspace win: 50 replaces 400 at (1, 0). At (0, 0) the
  // overlay holds 100, so the model's 300 stays.
  s.MergeValueLayers();
  EXPECT_EQ(parameterEvents, events + 1);
  ASSERT_EQ(s.ValueLayers.Length(), 1);
  EXPECT_EQ(s.CurrentLayer, 0);
  ASSERT_EQ(s.LayerOrder.Length(), 1);
  EXPECT_EQ(s.LayerOrder[0], 0);
  EXPECT_EQ(s.ValueLayers[0][0][0], 300);
  EXPECT_EQ(s.ValueLayers[0][1][0], 50);
  EXPECT_EQ(s.ValueLayers[0][2][0], 100);
}

TEST_F(MeshFixture, NewHalfspaceReplacesOnlyCellsHoldingTheOldOneInEveryLayer) {
  s.SetCellValue(0, 0, 300);
  s.AddValueLayer();
  s.SetCellValue(1, 1, 20);
  const int events = parameterEvents;
  // The overlay's cells must change along with the model's. Left at 100 they would no longer equal
  // the halfspace and would hide the 300 beneath.
  s.SetHalfspaceValue(5000);
  EXPECT_EQ(parameterEvents, events + 1);
  EXPECT_EQ(s.HalfspaceValue, 5000);
  EXPECT_EQ(s.ValueLayers[0][0][0], 300);
  EXPECT_EQ(s.ValueLayers[0][3][2], 5000);
  EXPECT_EQ(s.ValueLayers[1][1][1], 20);
  EXPECT_EQ(s.ValueLayers[1][0][0], 5000);  // still the overlay's empty mark
  EXPECT_EQ(s.CellValue(0, 0), 300);
  // The scale only widens to take in the new halfspace: 5000 lifts the maximum from 1000 and
  // leaves the minimum alone.
  EXPECT_EQ(s.ScaleMin, 10);
  EXPECT_EQ(s.ScaleMax, 5000);

  s.SetHalfspaceValue(0);  // clamped to the lower limit first
  EXPECT_EQ(s.HalfspaceValue, 1e-6);
  EXPECT_EQ(s.ScaleMin, 1e-6);
  EXPECT_EQ(s.ValueLayers[0][3][2], 1e-6);

  s.ReadOnly = true;
  s.SetHalfspaceValue(77);
  EXPECT_EQ(s.HalfspaceValue, 1e-6);
  EXPECT_EQ(s.ValueLayers[0][3][2], 1e-6);
}

TEST_F(MeshFixture, ScaleAroundTheHalfspace) {
  struct Case {
    // Mode 0 works from the factor, 100 / 4 = 25 and 100 · 4 = 400, while mode 1 takes the given
    // limits. The inputs list the maximum before the minimum, as the call does; the expected pair
    // is the other way round.
    int mode;
    std::uint8_t scaleMode;
    double factor, max, min;
    double expectMin, expectMax;
  } cases[] = {
      {0, 1, 4, 0, 0, 25, 400},       // halfspace / factor .. halfspace · factor
      {0, 1, 0, 0, 0, 10, 1000},      // no factor: unchanged
      {1, 1, 0, 300, 3, 3, 300},      // the given limits
      {1, 1, 0, 3, 300, 10, 1000},    // minimum above maximum: unchanged
      {1, 1, 0, 300, 0, 10, 1000},    // logarithmic scale through 0: unchanged
      {1, 0, 0, 300, -5, 1e-6, 300},  // linear: taken, then clamped
      {1, 0, 0, 5e9, 1, 1, 1e9},      // clamped at the top
  };
  for (const Case& c : cases) {
    // Reset for each case, since the rows marked unchanged expect exactly these limits.
    s.ScaleMin = 10;
    s.ScaleMax = 1000;
    s.ScaleMode = c.scaleMode;
    s.SetScaleAroundHalfspace(c.mode, c.factor, c.max, c.min);
    EXPECT_EQ(s.ScaleMin, c.expectMin) << c.mode << " " << c.factor << " " << c.min;
    EXPECT_EQ(s.ScaleMax, c.expectMax) << c.mode << " " << c.factor << " " << c.max;
  }
}

TEST(ModelSectionData, LayerCopiesShareNoArrays) {
  alayers layers(2);
  layers[0].Values[1] = arofdoubleM{1, 2, 3};
  layers[0].ValueFixed[1] = arofboolM{true, false, true};
  layers[1].Boundary = arofcomplexM{{0, 5}, {10, 6}};
  layers[1].BoundaryFixed = arofboolM{false, true};
  layers[1].ParLimits[5].im = 7;
  layers[1].Thickness = 9;
  const alayers copy = CopyLayers(layers);
  // The originals are changed in place after the copy, so an array shared between the two would
  // show the new element. ParLimits and Thickness are left alone and only show that they were
  // copied.
  layers[0].Values[1][0] = -1;
  layers[0].ValueFixed[1][0] = false;
  layers[1].Boundary[1].im = -1;
  layers[1].BoundaryFixed[1] = false;
  ASSERT_EQ(copy.Length(), 2);
  EXPECT_EQ(copy[0].Values[1][0], 1);
  EXPECT_TRUE(copy[0].ValueFixed[1][0]);
  EXPECT_EQ(copy[1].Boundary[1].im, 6);
  EXPECT_TRUE(copy[1].BoundaryFixed[1]);
  EXPECT_EQ(copy[1].ParLimits[5].im, 7);
  EXPECT_EQ(copy[1].Thickness, 9);
}

TEST(ModelColorScale, ValuesPickTheirEntryOfTheColourTable) {
  ModelSectionData s;
  s.Palette.ColorTable = arofintM(1024);
  // Each entry holds its own index, so the colour returned is the position in the table.
  for (int i = 0; i < 1024; ++i) s.Palette.ColorTable[i] = i;
  s.ScaleMin = 1;
  s.ScaleMax = 1000;
  s.ScaleMode = 1;
  // log10(10) / log10(1000) = 1/3, and a third of the 1023 steps is 341.
  EXPECT_EQ(s.ColorOfValue(10), 341);  // a third of the decades
  EXPECT_EQ(s.ColorOfValue(0.5), 0);   // beyond the ends: the nearer end
  EXPECT_EQ(s.ColorOfValue(5000), 1023);
  s.ScaleMode = 0;
  s.ScaleMin = 0;
  s.ScaleMax = 1023;
  EXPECT_EQ(s.ColorOfValue(511.5), 512);  // half to even
  EXPECT_EQ(s.ColorOfValue(100), 100);
  // Equal limits have no fraction: the low end.
  s.ScaleMax = 0;
  // 3 lies above both limits, so going to the nearer end would give 1023; equal limits take
  // precedence.
  EXPECT_EQ(s.ColorOfValue(3), 0);
}

TEST(ModelColorScale, SignedLogZoneFollowsTheLargerDecadeOfTheLimits) {
  ModelSectionData s;
  struct Case {
    // The zone is 10^(d - 3), d being the larger exponent rounded up. For 2000, 3.3 becomes 4 and
    // the zone 10; for 0.5, -0.3 becomes 0 and the zone 1e-3. With both limits 0 the exponent is
    // taken as -100, which keeps the zone above 0.
    double min, max, zone;
  } cases[] = {{-50, 2000, 10}, {10, 1000, 1}, {0, 0.5, 1e-3}, {0, 0, 1e-103}};
  for (const Case& c : cases) {
    s.ScaleMin = c.min;
    s.ScaleMax = c.max;
    s.UpdateSignedLogZone();
    EXPECT_DOUBLE_EQ(s.SignedLogZone, c.zone) << c.min << " " << c.max;
  }
}

}  // namespace
}  // namespace qv
