#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "numeric/array_helpers.h"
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

// Four parameter groups on the flat mesh: the block below x = 6 .. 8, 0.5 .. 2 m deep
// (group 0), the cells beside it on either side (1, 2) and the rest (3), with the
// flatness filter joining the block to its sides.
inline void SetBlockGroups(ResForwardInversTD& td) {
  const int c0 = ColumnAt(td, 6.0), c1 = ColumnAt(td, 8.0);
  const int cl = ColumnAt(td, 4.0), cr = ColumnAt(td, 10.0);
  const int r0 = RowBelow(td, 0.5), r1 = RowBelow(td, 2.0);
  SetGroups(td, [&](int col, int row) {
    if (row < r0 || row >= r1 || col < cl || col >= cr) return 3;
    if (col >= c0 && col < c1) return 0;
    return col < c0 ? 1 : 2;
  });
  td.FlatnessFilter = td::arfilt(4);
  for (int g : {1, 2}) {
    td.FlatnessFilter[0].Append(td::filtrec{g, 1, 1.0, 1.0});
    td.FlatnessFilter[g].Append(td::filtrec{0, 1, 1.0, 1.0});
  }
}

inline const std::vector<Quadrupole> kLine = {
    {2, 5, 3, 4},   {3, 6, 4, 5}, {4, 7, 5, 6}, {5, 8, 6, 7},  {6, 9, 7, 8},   {7, 10, 8, 9},
    {8, 11, 9, 10}, {2, 3, 5, 6}, {4, 5, 7, 8}, {6, 7, 9, 10}, {8, 9, 11, 12}, {3, 9, 5, 7}};

// A 100 ohm m half-space with a chargeable block (m 0.2, tau 0.1 s) below x = 6 .. 8;
// groups: the block, the cells beside it on either side and the rest.
struct InversionRun {
  ResForwardInversTD td;
  Asource sources;
  int steps = 0, refreshes = 0, ends = 0;
  explicit InversionRun(bool ipOnly = true) : td(3) {
    tdtest::BuildFlatMesh(td);
    const double halfSpace[4] = {100.0, 0.0, 0.1, 0.5};
    tdtest::SetModel(td, halfSpace);
    SetBlockGroups(td);
    td.Times = arofdoubleM{0.01, 0.03, 0.1, 0.3};
    td.FilterFreqCount = 6;
    td.FilterFreqLow = 1e-2;
    td.FilterFreqHigh = 1e4;
    TDWindowSettings w;
    w.ChannelKinds = arofintM{2, 2, 2, 2, 2};
    td.ApplyWindowSettings(w);
    tdtest::SetSurvey(td, kLine, 4, sources);
    td.MainSources = &sources;
    td.InvertParam = {false, true, false, false};
    td.InvertResistivity = false;
    td.InvertIP = true;
    if (!ipOnly) {
      td.InvertParam = {true, false, false, false};
      td.InvertResistivity = true;
      td.InvertIP = false;
    }
    td.DataKind = 1;
    td.ModelNorm = 1;
    td.MaxIterations = 3;
    td.RobustDataWeights = false;
    TDEngineSettings e;
    e.OptimiseSmoothing = false;
    td.ApplyEngineSettings(e);
    td.OnAfterCalcStep = [this](ResForwardInversTD&) { ++steps; };
    td.OnRefreshModel = [this](ResForwardInversTD&) { ++refreshes; };
    td.OnAfterCalc = [this](ResForwardInversTD&) { ++ends; };
  }
  // The synthetic data of the block become the observed values; the model goes back to
  // the homogeneous start (m 0.05 everywhere).
  void ObserveBlockAndRestart() {
    const double block[4] = {100.0, 0.2, 0.1, 0.5};
    tdtest::SetGroupValues(td, 0, block);
    ASSERT_TRUE(td.BuildTDTimeFilter());
    ASSERT_TRUE(td.CalcForward(true));
    for (td::source& r : td.Data) {
      r.DCObs = CopyDoubles(r.DCCalc);
      r.ChannelObs = ararofdoubleM{CopyDoubles(r.ChannelCalc[0])};
    }
    for (arofdoubleM& col : td.ChargeGrid)
      for (double& v : col) v = 0.05;
    steps = refreshes = ends = 0;
  }
  double BlockChargeability() const {
    const IntPoint c = td.ParamCells[0][0];
    return td.ChargeGrid[c.x][c.y];
  }
};

}  // namespace qv::tdtest
