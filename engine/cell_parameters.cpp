#include "engine/cell_parameters.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "engine/res_forward_invers.h"
#include "platform/messages.h"

// The inversion parameters of the model cells: row groups along the layer bands, blocks
// of equal value or polygons, the cut-off cells and the water layer, then the numbering
// without gaps and the lists from parameters to cells.
namespace qv {
namespace {

// Every column of the grid has `rows` cells.
bool IsRectangular(const ararofdoubleM& grid, int rows) {
  return std::all_of(grid.begin(), grid.end(),
                     [&](const arofdoubleM& c) { return c.Length() == rows; });
}

bool MapHasShape(const ararofintM& map, int rows, int columns) {
  return map.Length() == rows && std::all_of(map.begin(), map.end(), [&](const arofintM& r) {
           return r.Length() == columns;
         });
}

void RefuseRun(const std::string& text) {
  platform::ShowMessage(text + ": the inversion parameters were not assigned.",
                        platform::MessageKind::Error);
}

}  // namespace

BlockBounds BlockExtent(const ararofintM& map, int row, int column) {
  BlockBounds b{row, row, column, column};
  const std::int32_t p = map[row][column];
  auto at = [&](int r, int c) {
    return r >= 0 && r < map.Length() && c >= 0 && c < map[r].Length() && map[r][c] == p;
  };
  while (at(b.firstRow - 1, column)) --b.firstRow;
  while (at(b.lastRow + 1, column)) ++b.lastRow;
  while (at(row, b.firstColumn - 1)) --b.firstColumn;
  while (at(row, b.lastColumn + 1)) ++b.lastColumn;
  return b;
}

int IndexOfOrAppend(arofintM& list, std::int32_t key) {
  const auto found = std::find(list.begin(), list.end(), key);
  if (found != list.end()) return static_cast<int>(found - list.begin());
  list.Append(key);
  return list.High();
}

bool ResForwardInvers::AssignCellsFromPolygons() {
  const int columns = model.Length();
  const int rows = columns > 0 ? model[0].Length() : 0;
  if (!IsRectangular(model, rows)) {
    RefuseRun("The columns of the model grid differ in length");
    return false;
  }
  ararofintM& map = cellMap.cellParameter;

  // A windowed inversion hands over its part of the whole line's assignment.
  const bool handedOver = settings_.QuietInversion && !settings_.PrepareOnly;
  if (handedOver) {
    if (!MapHasShape(map, rows, columns)) {
      RefuseRun("The cell-parameter map handed over does not fit the model grid of " +
                std::to_string(columns) + " x " + std::to_string(rows) + " cells");
      return false;
    }
    for (const arofintM& row : map)
      for (const std::int32_t p : row)
        if (p < NoParameter) {
          RefuseRun("The cell-parameter map handed over holds the parameter " + std::to_string(p));
          return false;
        }
  } else {
    if (!groupsGiven || cellGroups.Length() != rows) {
      cellGroups = Points(rows);
      for (int j = 0; j < rows; ++j) cellGroups[j] = {1, j};
    }
    for (int j = 0; j < rows; ++j)
      if (cellGroups[j].x < 1) {
        RefuseRun("The layer group of model row " + std::to_string(j + 1) + " holds " +
                  std::to_string(cellGroups[j].x) + " cells per group");
        return false;
      }
    map = MakeMatrix<arofintM>(rows, columns);
    cellMap.parameterCells = arPoints();
    if (inversionStyle == 3) {
      AssignBlockParameters();
    } else {
      GroupCellsAlongRows();
      if ((settings_.CuttingAngle > 0.0 || settings_.Bondbypseudosection1) && !WholeModel)
        ApplyCutToParameters();
    }
    // Water that is not inverted: with row groups the water band is parameter 0, in the
    // polygon mode the water rows are already out and the background 0 follows them.
    if (waterLevel != NoValue && !settings_.InvertWater)
      for (arofintM& row : map)
        for (std::int32_t& p : row)
          if (p != NoParameter) --p;
  }
  NumberParameters();
  return true;
}

void ResForwardInvers::GroupCellsAlongRows() {
  ararofintM& map = cellMap.cellParameter;
  const int columns = model.Length();
  const int rows = map.Length();
  const bool bounded = !cellFixed.IsEmpty() && cellBounds.Length() == columns;
  std::int32_t total = 0;
  for (int q = 0; q < rows;) {
    int r = q;
    while (r + 1 < rows && cellGroups[r + 1].y == cellGroups[q].y) ++r;
    const int c = cellGroups[q].x;
    for (int i = 0; i < columns; ++i)
      for (int j = q; j <= r; ++j) {
        map[j][i] = i / c + total;
        // A fixed cell keeps its value: its bounds close on it.
        const bool fixed = i < cellFixed.Length() && j < cellFixed[i].Length() && cellFixed[i][j];
        if (bounded && fixed && j < cellBounds[i].Length())
          cellBounds[i][j] = {model[i][j], model[i][j]};
      }
    total += (columns - 1) / c + 1;
    q = r + 1;
  }
}

void ResForwardInvers::AssignBlockParameters() {
  ararofintM& map = cellMap.cellParameter;
  const int rows = map.Length();
  const int columns = model.Length();
  std::int32_t count = 0;
  if (settings_.PolygonChartVisible) {
    // The raster covers the model section, which has no water rows: those come first
    // in the model and are not inverted.
    const ararofintM raster = host_->RasterizePolygonsToMesh();
    const int shift = waterSurface != NoValue ? std::clamp<int>(waterRows, 0, rows) : 0;
    for (int i = 0; i < rows; ++i)
      for (int j = 0; j < columns; ++j) {
        const int k = i - shift;
        std::int32_t p = NoParameter;
        if (k >= 0) p = k < raster.Length() && j < raster[k].Length() ? raster[k][j] : 0;
        map[i][j] = p;
        count = std::max(count, p + 1);
      }
  } else {
    count = LabelBlocks();
  }
  if (busy && count <= 1) platform::ShowMessage("No blocks/polygons assigned!");
}

arPoints NumberCellParameters(ararofintM& map, bool columnMajor) {
  // A table in place of IndexOfOrAppend's search keeps large grids fast; the numbers are
  // the same.
  std::unordered_map<std::int32_t, std::int32_t> numbers;
  auto renumber = [&](std::int32_t& p) {
    if (p == NoParameter) return;
    const auto [it, added] = numbers.try_emplace(p, static_cast<std::int32_t>(numbers.size()));
    p = it->second;
  };
  if (columnMajor) {
    int columns = 0;
    for (const arofintM& row : map) columns = std::max(columns, row.Length());
    for (int j = 0; j < columns; ++j)
      for (arofintM& row : map)
        if (j < row.Length()) renumber(row[j]);
  } else {
    for (arofintM& row : map)
      for (std::int32_t& p : row) renumber(p);
  }
  arPoints cells(static_cast<int>(numbers.size()));
  for (int i = 0; i < map.Length(); ++i)
    for (int j = 0; j < map[i].Length(); ++j)
      if (map[i][j] != NoParameter) cells[map[i][j]].Append({j, i});
  return cells;
}

void ResForwardInvers::NumberParameters() {
  cellMap.parameterCells = NumberCellParameters(cellMap.cellParameter);
  const int count = cellMap.parameterCells.Length();
  cellMap.parameterPositions = arofintM(count);
  cellMap.usedParameters = arofintM();
  for (int p = 0; p < count; ++p) {
    if (cellMap.parameterCells[p].IsEmpty()) {
      cellMap.parameterPositions[p] = -1;
      continue;
    }
    cellMap.parameterPositions[p] = cellMap.usedParameters.Length();
    cellMap.usedParameters.Append(p);
  }
  parameterCount = cellMap.usedParameters.Length();
}

}  // namespace qv
