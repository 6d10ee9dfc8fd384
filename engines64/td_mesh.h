#pragma once

#include "engines64/td_state.h"

// The preparation of a time-domain run: the inversion grid from the cell map, the mesh
// with its node depths and element integrals, and the crops of the result grids.
namespace qv::engine64::td {

// Renumbers CellParam by first appearance and fills ParamCount, ParamGroups, CellOrder.
void PrepareInversionGridTD(StateTD& st);

// Depth of the node of mesh column i and row j under the topography.
double NodeDepthTD(const StateTD& st, int i, int j);

// The stiffness, mass and area of the quadrilateral with corners 0 (x0, z0) .. 3 (the
// mesh order: (i, j), (i, j+1), (i+1, j), (i+1, j+1)): mass and area from both diagonal
// splits, the stiffness too in the surface row, below it that of the bilinear
// quadrilateral (the program's own elements).
void ElementIntegralsTD(const double x[4], const double z[4], MeshElement& e,
                        bool surfaceRow = true);

// Nodes (positions and kinds), elements with their integrals, MaxTopo and the source
// centre. Needs a checked task.
void BuildMeshTD(StateTD& st);

// Padding columns on each side in whole-model mode.
int PadColumnsTD(const StateTD& st);

// Copies for the result file: without WholeModel an unchanged copy; with it
// PadColumns columns off each side and BottomRowsCut rows off the bottom.
ararofdoubleM CropGridTD(const StateTD& st, const ararofdoubleM& grid);
// A copy without the first TopRowsCut rows of each column.
ararofdoubleM CropTopRowsTD(const StateTD& st, const ararofdoubleM& grid);

}  // namespace qv::engine64::td
