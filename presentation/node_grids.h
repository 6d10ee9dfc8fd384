#pragma once

#include "numeric/arrays.h"

// Cell values of a model grid turned into values at the mesh nodes, for the contour
// displays: cell (i, j) spans x[i]..x[i+1] and z[j]..z[j+1]; the grids are
// [column][row].

namespace qv {

// The node grid ((columns + 1) × (rows + 1)): each node the mean of the up to four
// cells touching it, weighted by their areas; with `logarithmic` the mean of the
// natural logarithms, exponentiated (cells that have no logarithm are left out). Cells
// holding NoValue are left out; a node without any cell is NoValue. Empty when the
// grid's shape does not fit the node lists.
ararofdoubleM CellsToNodes(const ararofdoubleM& cells, const arofdoubleM& x, const arofdoubleM& z,
                           bool logarithmic);

// The same without area weights: each node the plain mean of the cells touching it.
ararofdoubleM CellsToNodesUnweighted(const ararofdoubleM& cells, bool logarithmic);

// The node grid of the buffer sections: `nodes` gets (columns + 1) × (rows + 1) values,
// each the mean of the four cells around the node with the indexes clamped into the
// grid, so a corner node repeats its corner cell and an edge node is the mean of its
// two cells; `geometric` takes the geometric mean. Empty for a grid that is not
// rectangular.
void CellGridToNodes(const ararofdoubleM& cells, bool geometric, ararofdoubleM& nodes);

// Whether a [column][row] grid has `columns` columns of `rows` rows each.
bool GridHasShape(const ararofdoubleM& grid, int columns, int rows);

// "Alternative smooth" (createlar): a grid of (columns + 2) × (rows + 2) values where
// entry (i, j) is cell (i - 1, j - 1) with both indexes clamped into the grid, so each
// edge cell is repeated once outward; the x list (x0, the column midpoints, x_last),
// the z list (z0, the row midpoints, z_last) and the surface list (surface at x0, the
// midpoints of neighbouring surface values, surface at x_last). False, with the
// outputs untouched, when the shapes do not fit.
bool createlar(const ararofdoubleM& cells, const arofdoubleM& x, const arofdoubleM& z,
               const arofdoubleM& surface, ararofdoubleM& grid, arofdoubleM& surfaceOut,
               arofdoubleM& zOut, arofdoubleM& xOut);

}  // namespace qv
