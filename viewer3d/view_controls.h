#pragma once

#include <string>
#include <vector>

#include "numeric/arrays.h"
#include "numeric/interpolation.h"
#include "viewer3d/viewer_rows.h"

// The 3D view's controls that need no window: X:Y:Z scale factors and their text, typed
// colour limits, the histograms of the palette and opacity dialogs, the rows a change of
// the Z axis's scale rebuilds, and the opacity-curve edits.

namespace qv {

struct ScaleFactors {
  double X = 1.0, Y = 1.0, Z = 1.0;
};

// The factor of a scale track bar at `position` (0 .. 100): 10^(position / 50 - 1).
double ScaleFactorFromTrackBar(int position);
// The factors as the scale box shows them, e.g. "0.1:1:1".
std::string ScaleText(const ScaleFactors& f);
// Reads "x:y:z" into `f`: the numbers given replace the first, second and third factor,
// each at least 0.01; non-numbers are skipped.
void ReadScaleText(const std::string& text, ScaleFactors& f);

// A typed colour limit of the active parameter (already divided by the chargeability
// scale). Refused, leaving the limits as they were, when it would leave no range
// (minimum >= maximum) or, for a logarithmic parameter, is not above 0.
bool ApplyTypedColorLimit(ViewerScene& scene, bool isMaximum, double value);

// The palette dialog's histogram: 50 bins over the colour limits (logarithms when
// logarithmic) of the nodes of rows 1 to the last. Empty when the range is unusable.
std::vector<int> PaletteHistogram(const ViewerScene& scene);

// The opacity dialog's histogram: 20 bins, t clamped to 0..1, bin = round(19 t), over the
// nodes of every drawn row (the slice included). The curve's positions become the bin
// centres. Empty, and the curve untouched, when the range is unusable.
std::vector<int> OpacityHistogram(const ViewerScene& scene, arofXYPairM& curve);

// The rows that a change of the Z axis between linear and logarithmic must rebuild: those
// with topography (a surface value other than 0).
std::vector<int> RowsWithTopography(const ViewerScene& scene);

// Dragging point `index` of the opacity curve to `opacity` (clamped to 0 .. 100); with
// Ctrl the value also goes to every point after it (index above (count - 1) / 2) or before
// it. Index -1 or out of range does nothing.
void DragOpacityPoint(arofXYPairM& curve, int index, double opacity, bool ctrl);
// A right click at `opacity`: without Shift every point takes it (clamped); with Shift
// nothing changes.
void FlattenOpacityCurve(arofXYPairM& curve, double opacity, bool shift);

}  // namespace qv
