#pragma once

#include <string_view>
#include <vector>

#include "modeltools/start_model_table.h"

// The edits of the start model's layer table: layer tops and thicknesses kept in step,
// layers added and removed, cells typed or pasted (each taken only within its bounds),
// the layers taken from the model's rows, and the staircase curves of the depth chart.
namespace qv {

// The table's columns: "#", "Z", "H", "P", "min", "max".
enum class LayerColumn { Number = 0, Top = 1, Thickness = 2, Value = 3, Lower = 4, Upper = 5 };

void DepthsFromThicknesses(StartModelTable& table);
void ThicknessesFromDepths(StartModelTable& table);

// One layer per mesh row: the row tops and heights, the lateral means, and as limits
// the band of the mean deviation (spread) or the lateral extremes.
void SetFromModelProfile(StartModelTable& table, bool spread);

// The limits a layer of `value` gets from the limit field p: value / (1 + p/100) ..
// value (1 + p/100) with LogScale, value - p .. value + p without, within the bounds.
std::pair<double, double> LimitsAround(const StartModelTable& table, double value, double p);

// "Number of layers" changed to `count` with layer `selected` chosen: a larger count
// adds one layer behind it (a copy; with limitField a number, its limits from that),
// a smaller one removes it; a count of 1 is ignored. True when the table changed.
bool ChangeLayerCount(StartModelTable& table, int count, int selected, double limitField);

// Whether a cell may be edited (rows from 1): not the first top, not the last
// thickness, not the row numbers.
bool CanEditLayerCell(const StartModelTable& table, int row, LayerColumn column);
// Takes a typed cell when it passes its bounds; false (table unchanged) otherwise.
bool ValidateLayerCell(StartModelTable& table, int row, LayerColumn column, std::string_view text);

// A staircase of two points per layer, (value, top) and (value, next top), the last
// layer reaching max(top + 0.1, model bottom). Points of a limit curve of a layer
// without both limits sit at the layer's value and are hidden, as is the point before
// them, so the curve shows a gap there.
struct StairPoint {
  double value = 0.0;
  double depth = 0.0;
  bool visible = true;
};
enum class StairCurve { Value, Lower, Upper };
std::vector<StairPoint> StaircaseCurve(const StartModelTable& table, StairCurve curve);

// The limits a drag of a curve's layer point must stay strictly inside.
std::pair<double, double> ValueDragBounds(const StartModelTable& table, StairCurve curve,
                                          int layer);
// A dragged value or boundary depth, taken when strictly inside its bounds.
bool DragValue(StartModelTable& table, StairCurve curve, int layer, double value);
bool DragBoundary(StartModelTable& table, int boundary, double depth, double depthAxisMaximum);

}  // namespace qv
