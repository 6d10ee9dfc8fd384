#pragma once

#include <cstdint>

#include "numeric/arrays.h"

// Which model cells share one inversion parameter and which are not inverted: the
// cell-parameter map and the lists that lead from parameters to cells and back
// (ResForwardInvers::AssignCellsFromPolygons builds them).
namespace qv {

// The parameter of a cell that is not inverted.
inline constexpr std::int32_t NoParameter = -1;

struct CellParameterMap {
  // The parameter of every cell, [row][column] (rows from the top), NoParameter for a
  // cell that is not inverted. Parameters are 0 .. P-1 in order of first appearance,
  // walking the rows from the top and each row from the left.
  ararofintM cellParameter;
  // Per parameter its cells as (column, row) pairs (x = column, y = row), in the order
  // the cells were met. The first cell carries the parameter's value.
  arPoints parameterCells;
  // The parameters whose cell list is not empty, ascending.
  arofintM usedParameters;
  // Per parameter its position in usedParameters, -1 when its cell list is empty.
  arofintM parameterPositions;
  // The cut mask, [row][column]: the cell's block lies inside the cut polygon. Rebuilt
  // only when the cut step runs; keeps its contents otherwise.
  ararofboolM insideCut;
};

// The run of equal parameters through a cell of the map: upward and downward along its
// column, leftward and rightward along its row, each stopping at the first different
// parameter or at the edge.
struct BlockBounds {
  int firstRow = 0;
  int lastRow = 0;
  int firstColumn = 0;
  int lastColumn = 0;
};
BlockBounds BlockExtent(const ararofintM& map, int row, int column);

// Renumbers the parameters of a [row][column] map 0 .. P-1 in order of first
// appearance, NoParameter entries left alone: rows from the top, each from the left, or
// with columnMajor columns from the left, each from the top. Returns per parameter its
// cells as (column, row) pairs in row-by-row order, so no list is empty.
arPoints NumberCellParameters(ararofintM& map, bool columnMajor = false);

// Position of key in list, appending it when absent.
int IndexOfOrAppend(arofintM& list, std::int32_t key);

// Whether (x, z) lies in the closed ring `polygon` ((x, z) in (re, im)) by ray crossing;
// a point within 1e-10 of a vertex counts as inside, and so does any point when the
// ring has fewer than two points.
bool InsideCutPolygon(const arofcomplexM& polygon, double x, double z);

}  // namespace qv
