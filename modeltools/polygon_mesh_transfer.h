#pragma once

#include "modeltools/polygon_model_file.h"
#include "numeric/arrays.h"

// Values between the polygon model and the model section's cells. Every cell (i, j) is
// sampled at nine points: x = x_i + (x_(i+1) - x_i)·a/4, depth z_j + (z_(j+1) - z_j)·b/4
// for a, b = 1..3 (a outer), the depth taken to the mesh z by the section's topography.
// A sample belongs to the first polygon (groups, then polygons, in order; the frame
// skipped) whose ring holds it, else to the background (the frame).
//
// `paramMode` is the parameter shown: 0 resistivity (parameter 12, averaged through
// logarithms, so cells and polygons get geometric means), 1 polarizability (parameter
// 13, plain means). A resistivity at or below zero has no logarithm: such a sample
// counts for nothing.
namespace qv {

class ModelSectionData;

// Paints the polygons into the section's model grid (layer 0): each cell the mean of
// its nine samples. Outside every polygon the frame's value counts, or the section's
// halfspace value while the frame's is unset. A cell without one valid sample keeps
// its value.
void FillMeshFromPolygons(const PolygonChartModel& model, int paramMode, ModelSectionData& section);

// Averages the section's model grid back into every polygon, the frame included (which
// gathers the samples no polygon holds); parameter 19 gets the polygon's sample count. A
// polygon that holds no valid sample keeps its value.
void PolygonValuesFromMesh(PolygonChartModel& model, int paramMode,
                           const ModelSectionData& section);

// The polygons numbered 1, 2, ... (groups, then polygons; the frame not counted) over
// the cells, for an inversion of one value per polygon.
struct PolygonRaster {
  ararofintM numbers;     // [row][column]: the polygon most of the cell's samples lie in, 0 none
  ararofcomplexM bounds;  // [column][row]: that polygon's (lower, upper) bounds; (0, 0) none
  int count = 0;          // the largest number given to a cell
};

// The bounds are those of the shown parameter (20/21 resistivity, 22/23 polarizability),
// a bound of absolute value 123456789 being unset. A cell's number is the most frequent of
// its nine samples' numbers; between equally frequent ones the centre sample's wins, else
// the first sampled.
PolygonRaster RasterizePolygonsToMesh(const PolygonChartModel& model, int paramMode,
                                      const ModelSectionData& section);

}  // namespace qv
