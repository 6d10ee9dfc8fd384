#include <algorithm>
#include <cmath>

#include "engine/res_forward_invers.h"
#include "engine/sensitivity_section.h"
#include "numeric/array_helpers.h"

// From per-parameter values (or a cell grid the window prepared) to the node grid the
// window displays: parameter areas, the edge correction, the cell grid without the
// water rows, the geometric node means and their 3 x 3 smoothing, the extremes and the
// surface value.
namespace qv {
namespace {

// Only larger sections have edge parameters worth extrapolating.
constexpr int kEdgeCorrectionParameters = 30;
constexpr int kEdgeCorrectionColumns = 4;
// Elements at or below this size (collapsed water elements) add no area.
constexpr double kSmallestElement = 1e-6;
// Start of the running node extremes.
constexpr double kExtremeStart = 1e19;

bool PositiveFinite(double v) {
  return v > 0.0 && std::isfinite(v);
}

// A cell as the node means read it: not finite, or below 0, counts as 0.
double CellReading(double v) {
  return std::isfinite(v) && v > 0.0 ? v : 0.0;
}

// Every entry that is not a finite number above 0 takes the smallest such entry (1 when
// there is none): a parameter without area or sensitivity, a cell without parameter,
// counts as the least resolved part, and the logarithms stay finite.
void FloorToSmallestPositive(arofdoubleM& values) {
  double smallest = 0.0;
  for (const double v : values)
    if (PositiveFinite(v) && (smallest == 0.0 || v < smallest)) smallest = v;
  if (smallest == 0.0) smallest = 1.0;
  for (double& v : values)
    if (!PositiveFinite(v)) v = smallest;
}

void FloorToSmallestPositive(ararofdoubleM& grid) {
  double smallest = 0.0;
  for (const arofdoubleM& column : grid)
    for (const double v : column)
      if (PositiveFinite(v) && (smallest == 0.0 || v < smallest)) smallest = v;
  if (smallest == 0.0) smallest = 1.0;
  for (arofdoubleM& column : grid)
    for (double& v : column)
      if (!PositiveFinite(v)) v = smallest;
}

int ShortestColumn(const ararofdoubleM& grid) {
  int rows = grid.IsEmpty() ? 0 : grid[0].Length();
  for (const arofdoubleM& column : grid) rows = std::min(rows, column.Length());
  return rows;
}

// The mesh area of every parameter from its elements.
arofdoubleM ParameterAreas(const ResForwardInvers& engine, int parameters) {
  const ararofintM& map = engine.cellMap.cellParameter;
  arofdoubleM area(parameters);
  for (const MeshElement& e : engine.elements) {
    if (!(e.size > kSmallestElement)) continue;
    if (e.cellRow < 0 || e.cellRow >= map.Length()) continue;
    const arofintM& row = map[e.cellRow];
    if (e.cellColumn < 0 || e.cellColumn >= row.Length()) continue;
    const int p = row[e.cellColumn];
    if (p >= 0 && p < parameters) area[p] += e.size;
  }
  return area;
}

// Steps of modes 0 and 1: the value of every parameter and the cell grid from them.
void FillParameterCellGrid(ResForwardInvers& engine, int mode, const arofdoubleM* values) {
  sensrecord& record = engine.sensRecord;
  const CellParameterMap& map = engine.cellMap;
  const int P = std::max(0, std::min<int>(engine.parameterCount, map.parameterCells.Length()));
  const arofdoubleM area = ParameterAreas(engine, P);
  const bool given = values != nullptr && !values->IsEmpty();
  arofdoubleM value(P);
  for (int p = 0; p < P; ++p) {
    if (given)
      value[p] = p < values->Length() ? std::sqrt((*values)[p]) / area[p] : 0.0;
    else
      value[p] = p < engine.columnNorms.Length() ? std::sqrt(engine.columnNorms[p]) : 0.0;
  }
  FloorToSmallestPositive(value);
  CorrectEdgeValues(map.cellParameter, P, value);
  record.parameterValues[mode] = value;

  if (engine.waterLevel == NoValue) engine.waterRows = 0;
  const int water = std::max(0, engine.waterRows);
  const int mapRows = map.cellParameter.Length();
  const int columns = mapRows > 0 ? map.cellParameter[0].Length() : 0;
  const int rows = std::max(0, mapRows - water);
  ararofdoubleM cells = MakeMatrix<arofdoubleM>(columns, rows);
  for (const int p : map.usedParameters) {
    if (p < 0 || p >= P) continue;
    for (const IntPoint& cell : map.parameterCells[p])
      if (cell.y >= water && cell.y - water < rows && cell.x >= 0 && cell.x < columns)
        cells[cell.x][cell.y - water] = value[p];
  }
  FloorToSmallestPositive(cells);
  record.cellGrids[mode] = cells;
}

}  // namespace

void SectionLastNodes(ResForwardInvers& engine, int& xNode, int& zNode) {
  if (engine.Host().SectionLastNodes(xNode, zNode)) return;
  const bool waterInGrid = engine.waterLevel != NoValue && engine.waterRows > 0 &&
                           !engine.gridDepth.IsEmpty() && engine.gridDepth[0] < 0.0;
  xNode = engine.gridX.Length() - 1;
  zNode = engine.gridDepth.Length() - 1 - (waterInGrid ? engine.waterRows : 0);
}

void CorrectEdgeValues(const ararofintM& map, int parameterCount, arofdoubleM& values) {
  const int rows = map.Length();
  const int columns = rows > 0 ? map[0].Length() : 0;
  if (parameterCount <= kEdgeCorrectionParameters || columns <= kEdgeCorrectionColumns) return;
  auto extrapolate = [&](int w, int b, int c) {
    if (w < 0 || b < 0 || c < 0) return;
    if (w >= values.Length() || b >= values.Length() || c >= values.Length()) return;
    if (!(values[c] > 0.0)) return;
    values[w] = values[b] * values[b] / values[c];
  };

  // The left and right ends of every row but the last whose ends differ.
  for (int r = 0; r + 1 < rows; ++r) {
    const arofintM& row = map[r];
    const int n = row.Length();
    if (n == 0 || row[n - 1] == row[0]) continue;
    int i = 0;
    while (row[i] == row[0]) ++i;
    int k = i;
    while (k < n && row[k] == row[i]) ++k;
    if (k < n) extrapolate(row[0], row[i], row[k]);
  }
  for (int r = 0; r + 1 < rows; ++r) {
    const arofintM& row = map[r];
    const int n = row.Length();
    if (n == 0 || row[n - 1] == row[0]) continue;
    int i = n - 1;
    while (row[i] == row[n - 1]) --i;
    int k = i;
    while (k >= 0 && row[k] == row[i]) --k;
    extrapolate(row[n - 1], row[i], k >= 0 ? row[k] : row[0]);
  }
  // The bottom of every column.
  for (int c = 0; c < columns; ++c) {
    auto at = [&](int r) { return c < map[r].Length() ? map[r][c] : NoParameter; };
    const int w = at(rows - 1);
    int i = rows - 1;
    while (i >= 0 && at(i) == w) --i;
    const int b = i >= 0 ? at(i) : at(0);
    int k = i;
    while (k >= 0 && at(k) == b) --k;
    extrapolate(w, b, k >= 0 ? at(k) : at(0));
  }
}

ararofdoubleM NodeGridFromCells(const ararofdoubleM& cells, bool logScale) {
  const int columns = cells.Length(), rows = ShortestColumn(cells);
  if (columns == 0 || rows == 0) return {};
  ararofdoubleM nodes = MakeMatrix<arofdoubleM>(columns + 1, rows + 1);
  auto cell = [&](int i, int j) {
    return CellReading(cells[std::clamp(i, 0, columns - 1)][std::clamp(j, 0, rows - 1)]);
  };
  for (int i = 0; i <= columns; ++i)
    for (int j = 0; j <= rows; ++j)
      nodes[i][j] = std::exp(0.25 * (std::log(cell(i, j)) + std::log(cell(i - 1, j)) +
                                     std::log(cell(i - 1, j - 1)) + std::log(cell(i, j - 1))));

  // One pass of the 3 x 3 mean, from the unsmoothed nodes.
  auto T = [&](double v) { return logScale ? std::log(v) : v; };
  auto inverse = [&](double t) { return logScale ? std::exp(t) : t; };
  ararofdoubleM smoothed = MakeMatrix<arofdoubleM>(columns + 1, rows + 1);
  for (int i = 0; i <= columns; ++i)
    for (int j = 0; j <= rows; ++j) {
      double sum = 0.0;
      for (int di = -1; di <= 1; ++di)
        for (int dj = -1; dj <= 1; ++dj)
          sum += T(nodes[std::clamp(i + di, 0, columns)][std::clamp(j + dj, 0, rows)]);
      smoothed[i][j] = inverse(sum / 9.0);
    }
  return smoothed;
}

double SurfaceValue(const ararofdoubleM& nodes, bool logScale) {
  if (nodes.Length() < 3) return NoValue;
  arofdoubleM top;
  for (int i = 1; i + 1 < nodes.Length(); ++i)
    if (!nodes[i].IsEmpty()) top.Append(logScale ? std::log(nodes[i][0]) : nodes[i][0]);
  const double mean = TrimmedMeanValid(top);
  if (mean == NoValue) return NoValue;
  return logScale ? std::exp(mean) : mean;
}

void CalcDOIIndexes(ResForwardInvers& engine, int mode, const arofdoubleM* values) {
  if (mode < 0 || mode >= static_cast<int>(engine.sensRecord.nodeGrids.size())) return;
  sensrecord& record = engine.sensRecord;
  SectionLastNodes(engine, record.seenXNodes, record.seenZNodes);
  const int water = engine.waterLevel == NoValue ? 0 : std::max(0, engine.waterRows);
  record.modelCopy = ararofdoubleM(engine.model.Length());
  for (int c = 0; c < engine.model.Length(); ++c) {
    const arofdoubleM& column = engine.model[c];
    record.modelCopy[c] = arofdoubleM(std::max(0, column.Length() - water));
    for (int r = water; r < column.Length(); ++r) record.modelCopy[c][r - water] = column[r];
  }

  const bool logScale = mode <= kQualityMode;
  if (logScale) FillParameterCellGrid(engine, mode, values);
  record.nodeGrids[mode] = NodeGridFromCells(record.cellGrids[mode], logScale);
  if (mode >= static_cast<int>(record.nodeMinimum.size())) return;

  double lo = kExtremeStart, hi = -kExtremeStart;
  for (const arofdoubleM& column : record.nodeGrids[mode])
    for (const double v : column) {
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  record.nodeMinimum[mode] = lo;
  record.nodeMaximum[mode] = hi;
  record.surfaceValues[mode] = SurfaceValue(record.nodeGrids[mode], logScale);
}

}  // namespace qv
