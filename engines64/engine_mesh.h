#pragma once

#include "engines64/engine_state.h"

// The engine's finite-element mesh under the topography: the model grid of the task
// padded by 9 columns on each side and 9 rows below (spacings growing by 1.15, 1.15^2
// more, ...), its nodes, its cells with their element matrices, and the interpolation
// weights of points in a cell. Node (column i, row j) has index i * MeshNZ + j, row 0 at
// the surface; cell (i, j) has index i * (MeshNZ - 1) + j.
namespace qv::engine64 {

inline constexpr std::int32_t kMeshPadCells = 9;
inline constexpr double kMeshPadGrowth = 1.15;

// MeshX, MeshZ, MeshTopo, the counts, StrikeCos and MaxTopo; PadX, PadZ, GrowX and GrowZ
// take their fixed values whatever the task carried. Sizes the band matrices, the
// worker vectors, the right side, primary potential and solution vectors and every
// record's potential sums; sets DataCount.
void BuildPaddedGrid(EngineState& st);

// Nodes, cells and their element matrices, the centre of the current electrodes, and
// the electrodes' node weights (AssignElectrodeNodes). Requires BuildPaddedGrid.
void BuildNodesAndElements(EngineState& st);

// z of mesh node (column, row).
double NodeDepth(const EngineState& st, int column, int row);
// z of a point at `depth` under model column `column` (the rule of NodeDepth on the
// model's own surface).
double ModelDepthAt(const EngineState& st, int column, double depth);

// Stiffness, mass and area of cell `cell` from its corner nodes. Mass and area: the mean
// of the two diagonal splits into linear triangles. Stiffness: the same splits in the
// surface row, the bilinear isoparametric quadrilateral (4 x 4 Gauss points, Jacobian at
// the centre) in every row below.
void BuildElementMatrices(EngineState& st, int cell);

// Singularity removal: every electrode's NearElements, and over ground that is not flat
// the surface segments with every surface electrode's NearSegments and SpaceAngle (the
// rules of engine/secondary_geometry.h). Without singularity removal all stay empty (and
// the angles 2 pi).
void BuildSecondaryData(EngineState& st);

// Clears `list` and appends (re = node index, im = weight) for the corners of cell
// `cell` whose interpolation weight at (x, z) exceeds 0.001 in magnitude (weights of the
// split triangles that hold the point, divided by their sum). x is a profile x, compared
// with the unscaled column positions. Empty when no triangle holds the point.
void PointNodeWeights(const EngineState& st, arofcomplexM& list, int cell, double x, double z);

}  // namespace qv::engine64
