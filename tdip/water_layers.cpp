/*
 * Adds rows for the water on top of the model grids and takes them off again. AddWaterLayers()
 * stores the number of rows in WaterSublayers, and StripWaterRows() relies on that number, so the
 * two belong together. On request the first also builds new cell bounds that hold the water cells
 * at or near their starting values.
 */
#include <algorithm>

#include "numeric/array_helpers.h"
#include "tdip/res_forward_invers_td.h"

namespace qv {

namespace {

// grid with `rows` new rows on top of every column, filled with value.
ararofdoubleM WithTopRows(const ararofdoubleM& grid, int rows, double value) {
  ararofdoubleM out(grid.Length());
  for (int i = 0; i < grid.Length(); ++i) {
    const arofdoubleM& old = grid[i];
    // With 2 new rows a column of 3 becomes 5 long, and old[0] moves to index 2.
    arofdoubleM column(old.Length() + rows);
    for (int j = 0; j < rows; ++j) column[j] = value;
    for (int j = 0; j < old.Length(); ++j) column[rows + j] = old[j];
    out[i] = column;
  }
  return out;
}

}  // namespace

// A negative count is taken as 0. Each call puts rows on top of the present grids, so a second
// call without stripping would stack them. invertWater matters only with setBounds.
void ResForwardInversTD::AddWaterLayers(bool setBounds, bool invertWater) {
  WaterSublayers = std::max(0, window_.WaterSublayers);
  const int w = WaterSublayers;
  ResGrid = WithTopRows(ResGrid, w, WaterResistivity);
  ChargeGrid = WithTopRows(ChargeGrid, w, 0.0);
  TauGrid = WithTopRows(TauGrid, w, 0.5);
  ExpGrid = WithTopRows(ExpGrid, w, 0.5);
  if (!setBounds) return;

  // With invertWater a resistivity of 30 may move between 10 and 90, and one of 0.6 between 0.3
  // and 1.8. Otherwise both ends are equal, which pins the cell.
  const td::boundpair resBounds = invertWater
                                      ? td::boundpair{std::max(WaterResistivity / 3.0, 0.3),
                                                      std::min(3.0 * WaterResistivity, 300.0)}
                                      : td::boundpair{WaterResistivity, WaterResistivity};
  const td::boundpair chargeBounds =
      invertWater ? td::boundpair{0.0, 0.0001} : td::boundpair{0.0, 0.0};
  // A surface value above the water surface at either node of the column.
  const auto aboveWater = [&](int node) {
    return node < NodeSurface.Length() && NodeSurface[node] > WaterSurface;
  };
  // Sized from ResGrid after its rows were added, so the bounds match the extended grid. Earlier
  // bounds are replaced.
  ResCellBounds = DynArray<td::amrec>(ResGrid.Length());
  ChargeCellBounds = DynArray<td::amrec>(ResGrid.Length());
  for (int i = 0; i < ResGrid.Length(); ++i) {
    ResCellBounds[i] = td::amrec(ResGrid[i].Length());
    ChargeCellBounds[i] = td::amrec(ResGrid[i].Length());
    // Column i lies between nodes i and i + 1. A column that fails at both keeps default bounds.
    if (!aboveWater(i) && !aboveWater(i + 1)) continue;
    for (int j = 0; j < std::min(w, ResGrid[i].Length()); ++j) {
      ResCellBounds[i][j] = resBounds;
      ChargeCellBounds[i][j] = chargeBounds;
    }
  }
}

ararofdoubleM ResForwardInversTD::StripWaterRows(const ararofdoubleM& grid) const {
  const int w = std::max(0, WaterSublayers);
  ararofdoubleM out(grid.Length());
  for (int i = 0; i < grid.Length(); ++i) {
    const arofdoubleM& old = grid[i];
    // A column of 5 with 2 water rows returns old[2] to old[4]. One shorter than the water rows
    // comes back empty.
    arofdoubleM column(std::max(0, old.Length() - w));
    for (int j = 0; j < column.Length(); ++j) column[j] = old[w + j];
    out[i] = column;
  }
  return out;
}

}  // namespace qv
