#pragma once

#include <functional>
#include <vector>

#include "tdip/tests/td_forward_fixture.h"

// A time-domain object on the flat test mesh with Cole-Cole parameter groups, ready for
// the sensitivities and the inversion: cells grouped by a function of the cell's
// column and row, every group homogeneous.
namespace qv::tdtest {

// Gives every cell of the grids the group groupOf(column, row) returns (-1 none) and
// builds ParamCells, ParamGroup, CellParam and CellsPerParam from it.
inline void SetGroups(ResForwardInversTD& td, const std::function<int(int, int)>& groupOf) {
  const int columns = td.ResGrid.Length(), rows = td.ResGrid[0].Length();
  int groups = 0;
  td.CellParam = ararofintM(columns);
  for (int c = 0; c < columns; ++c) {
    td.CellParam[c] = arofintM(rows, -1);
    for (int r = 0; r < rows; ++r) {
      const int g = groupOf(c, r);
      td.CellParam[c][r] = g;
      groups = std::max(groups, g + 1);
    }
  }
  td.CellsPerParam = groups;
  td.ParamCells = arPoints(groups);
  td.ParamGroup = arofintM(groups);
  for (int g = 0; g < groups; ++g) td.ParamGroup[g] = g;
  for (int c = 0; c < columns; ++c)
    for (int r = 0; r < rows; ++r)
      if (td.CellParam[c][r] >= 0) td.ParamCells[td.CellParam[c][r]].Append(IntPoint{c, r});
}

// The column of the cell whose left edge is at x (the mesh has a node at every 0.5 m
// between the electrodes) and the row of the cell starting at depth z.
inline int ColumnAt(const ResForwardInversTD& td, double x) {
  for (int c = 0; c < td.NodeX.Length(); ++c)
    if (std::fabs(td.NodeX[c] - x) < 1e-9) return c;
  return -1;
}
inline int RowBelow(const ResForwardInversTD& td, double z) {
  for (int r = 0; r < td.NodeZ.Length(); ++r)
    if (td.NodeZ[r] >= z - 1e-9) return r;
  return td.NodeZ.Length() - 1;
}

// Sets the values {rho0, m, tau, c} in every cell of group g.
inline void SetGroupValues(ResForwardInversTD& td, int g, const double v[4]) {
  ararofdoubleM* grids[4] = {&td.ResGrid, &td.ChargeGrid, &td.TauGrid, &td.ExpGrid};
  for (const IntPoint c : td.ParamCells[g])
    for (int k = 0; k < 4; ++k) (*grids[k])[c.x][c.y] = v[k];
}

}  // namespace qv::tdtest
