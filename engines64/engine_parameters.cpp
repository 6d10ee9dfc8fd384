/*
 * Carries the resistivity or chargeability model between its cell grid and the single-precision
 * parameter vector that the solvers work on. PadParameterGrids first widens the grids and the cell
 * map, and NumberParameters then fills ParamCells, through which the averaging, the model vector,
 * the reference models and the updates reach the grid, so the two calls must come in this order.
 * AverageParameterCells makes a parameter's cells equal, which lets one cell stand for the whole
 * parameter afterwards. Results go the other way: a step is added to the starting grid in
 * transformed units, limited, and cut back to the model's own cells for output.
 */
#include "engines64/engine_parameters.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/cell_parameters.h"
#include "engine/pseudo_log.h"
#include "engines64/engine_host.h"
#include "engines64/resp_file_writer.h"
#include "engines64/single_vectors.h"
#include "engines64/vector_kernels.h"

namespace qv::engine64 {
namespace {

// Every cell of the padded grid takes the value of the old grid's cell under it. A grid
// wider than the model's cells already holds side columns of its own (the window's
// whole-model extension, as many on each side): the padding adds only the rest, so that
// each grid is read with indexes of its own shape.
template <class Grid>
Grid PadGrid(const Grid& old, int modelColumns, int columns, int rows, int padX) {
  Grid out = MakeMatrix<typename std::remove_reference_t<decltype(old[0])>>(columns, rows);
  if (old.IsEmpty()) return out;
  // With 10 model columns and a grid of 14, ownSide is 2; at padX 9, output column 9 then reads
  // old column 2, the first model column, and output column 0 is clamped to old column 0.
  const int ownSide = std::max((old.Length() - modelColumns) / 2, 0);
  for (int i = 0; i < columns; ++i) {
    const auto& column = old[std::clamp(i - padX + ownSide, 0, old.High())];
    if (column.IsEmpty()) continue;
    for (int j = 0; j < rows; ++j) out[i][j] = column[std::clamp(j, 0, column.High())];
  }
  return out;
}

// The cell-parameter map [row][column] goes with the padded grid: every cell keeps the
// entry of the map cell under it (a map that already holds the window's whole-model side
// columns keeps them); a cell beyond the map is a parameter of its own, or fixed where the
// map cell it repeats is fixed.
ararofintM PadCellMap(const ararofintM& old, int modelColumns, int columns, int rows, int padX) {
  // The map is indexed [row][column], the reverse of the grids, hence the swapped sizes.
  ararofintM out = MakeMatrix<arofintM>(rows, columns);
  const int oldRows = old.Length();
  const int oldColumns = oldRows > 0 ? old[0].Length() : 0;
  if (oldColumns == 0) return out;
  const int ownSide = std::max((oldColumns - modelColumns) / 2, 0);
  // The task's entries are -1 or above: numbers below -1 are new, and are renumbered with
  // all others.
  std::int32_t next = -2;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const int from = c - padX + ownSide;
      if (r < oldRows && from >= 0 && from < old[r].Length()) {
        out[r][c] = old[r][from];
        continue;
      }
      const arofintM& row = old[std::min(r, oldRows - 1)];
      // Counting down gives every free padding cell a number no other cell has (-2, -3, ...), so
      // padding cells do not merge with each other or with a task parameter. The clamped lookup
      // only decides whether the cell is fixed.
      out[r][c] = row[std::clamp(from, 0, row.High())] == -1 ? -1 : next--;
    }
  return out;
}

// Resistivities must be above 0 here, because they go through a plain natural logarithm;
// chargeabilities may have either sign or be 0.
double Transformed(const EngineState& st, double v) {
  return st.IPMode == 1 ? SignedLog(v, st.IPScale) : std::log(v);
}

// The first cell speaks for its parameter, so each parameter needs at least one cell. An empty
// FilterParam means the identity.
const IntPoint& RepresentativeCell(const EngineState& st, int k) {
  return st.ParamCells[st.FilterParam.IsEmpty() ? k : st.FilterParam[k]][0];
}

bool HasWater(const EngineState& st) {
  return st.WaterLevels[0] != NoValue;
}

ararofdoubleM ResultGridOf(const EngineState& st, const ararofdoubleM& grid) {
  return HasWater(st) ? CropResultGrid(st, StripWaterRows(st, grid)) : CropResultGrid(st, grid);
}

}  // namespace

double SignedLog(double a, double s) {
  return PseudoLog(s, a);
}

double InverseSignedLog(double y, double s) {
  return PseudoLogInverse(s, y);
}

// A largest value of 40 gives the scale 2; a largest value of 0.01 would give 0.0005 and is raised
// to 0.001.
double ChargeabilityScale(const EngineState& st) {
  double largest = 0.0;
  for (const Source& s : st.SourceList)
    for (const double m : s.ObsApparent)
      if (m != NoValue && std::isfinite(m)) largest = std::max(largest, std::abs(m));
  return std::max(0.05 * largest, kSmallestIPScale);
}

bool OtherGridRead(const EngineState& st) {
  return st.IPMode == 1 || (st.InversionStyle == 4 && st.IRLSUseModel != 0);
}

void PadParameterGrids(EngineState& st) {
  // ModelX holds column edges, one more than there are cells: 31 edges and PadX 9 give 30 + 18 =
  // 48 columns.
  const int modelColumns = st.ModelX.Length() - 1;
  const int columns = modelColumns + 2 * st.PadX;
  const int rows = st.ModelZ.Length() - 1 + st.PadZ;
  if (columns <= 0 || rows <= 0) return;
  auto pad = [&](const auto& grid) { return PadGrid(grid, modelColumns, columns, rows, st.PadX); };
  st.ParamGrid = pad(st.ParamGrid);
  st.CellFlags = pad(st.CellFlags);
  st.CellBounds = pad(st.CellBounds);
  st.CellParam = PadCellMap(st.CellParam, modelColumns, columns, rows, st.PadX);
  // The parameters are numbered on the padded grid, and the other parameter is looked up
  // by their cells.
  if (OtherGridRead(st)) st.IPResistivity = pad(st.IPResistivity);
  if (!st.LayerGroups.IsEmpty())
    for (int k = 0; k < st.PadZ; ++k) {
      // Every added row keeps x and raises y by one: after a last entry (3, 7), a PadZ of 2
      // appends (3, 8) and (3, 9).
      const IntPoint last = st.LayerGroups.back();
      st.LayerGroups.Append({last.x, last.y + 1});
    }
  // CropResultGrid takes the side width from ParamPadX, because PadX is 0 from here on. A second
  // call would overwrite ParamPadX with that 0, so the padding is done once.
  st.ParamPadX = st.PadX;
  st.PadX = 0;
}

void NumberParameters(EngineState& st) {
  const int columns = st.ParamGrid.Length();
  const int rows = columns > 0 ? st.ParamGrid[0].Length() : 0;
  // The map must have the shape of ParamGrid before numbering, since the cells in ParamCells are
  // later used directly as grid indexes (x the column, y the row).
  st.CellParam.SetLength(rows);
  for (arofintM& row : st.CellParam) row.SetLength(columns);
  // Numbered by rows first; a second numbering by columns depends only on the pattern
  // of the map, so it is done directly.
  st.ParamCells = NumberCellParameters(st.CellParam, st.Preconditioned != 0);
  st.ParamCount = st.ParamCells.Length();
  st.FilterParam = arofintM(st.ParamCount);
  st.ParamFilterRow = arofintM(st.ParamCount);
  for (int k = 0; k < st.ParamCount; ++k) st.FilterParam[k] = st.ParamFilterRow[k] = k;
}

void AverageParameterCells(EngineState& st) {
  const bool ip = st.IPMode == 1;
  for (const Points& cells : st.ParamCells) {
    if (cells.IsEmpty()) continue;
    double sum = 0.0;
    for (const IntPoint& c : cells) {
      const double v = st.ParamGrid[c.x][c.y];
      sum += ip ? v : std::log(v);
    }
    // Cells of 10 and 1000 become 100 as resistivities but 505 as chargeabilities, whose mean is
    // taken of the plain values and not of their signed logarithms.
    const double mean = ip ? sum / cells.Length() : std::exp(sum / cells.Length());
    for (const IntPoint& c : cells) st.ParamGrid[c.x][c.y] = mean;
  }
  if (st.ReferenceKind != 2) return;
  GridToModelVector(st);
  // The clone keeps the reference at the starting model while ModelVector moves on with the
  // iterations.
  st.ReferenceVector = st.ModelVector.Clone();
  if (st.ReferenceVectorGiven.IsEmpty()) return;
  if (st.ReferenceVectorGiven.Length() != st.ParamCount)
    throw std::runtime_error("The given reference model has " +
                             std::to_string(st.ReferenceVectorGiven.Length()) + " values for " +
                             std::to_string(st.ParamCount) + " parameters.");
  st.ReferenceVector = st.ReferenceVectorGiven.Clone();
}

void GridToModelVector(EngineState& st) {
  st.ModelVector = arofsingleM(st.ParamCount);
  for (int k = 0; k < st.ParamCount; ++k) {
    const IntPoint& c = RepresentativeCell(st, k);
    st.ModelVector[k] = static_cast<float>(Transformed(st, st.ParamGrid[c.x][c.y]));
  }
}

// In resistivity mode kind 0 gives ln |a|; other kinds use the datum's own scale. With scale 1, a
// = -9 becomes -1 when KeepSign is set and 1 otherwise.
double DataTransform(const EngineState& st, int i, double a, double b) {
  if (st.IPMode == 1) return SignedLog(b, st.IPScale);
  if (st.DataTransformKind[i] == 0) return std::log(std::abs(a));
  return SignedLog(st.KeepSign ? a : std::abs(a), st.DataScale[i]);
}

// ReferenceKind 1 takes precedence over the window means, and the median is used when neither
// applies. ParamCells and ModelVector must be up to date for the latter two.
arofsingleM BuildReferenceModel(const EngineState& st) {
  const int n = st.ParamCount;
  arofsingleM ref(n);
  if (st.ReferenceKind == 1) {
    for (int k = 0; k < std::min(n, st.IterationStartModel.Length()); ++k)
      ref[k] = st.IterationStartModel[k];
    return ref;
  }
  if (st.WindowReference) {
    const int columns = st.ParamGrid.Length();
    const int rows = columns > 0 ? st.ParamGrid[0].Length() : 0;
    const bool water = HasWater(st);
    const int wr = st.WaterSublayers;
    for (int k = 0; k < n; ++k) {
      double sum = 0.0;
      int count = 0;
      for (const IntPoint& c : st.ParamCells[k]) {
        // With water, one end of the window is moved to the water bottom, so that a cell's window
        // stays on its own side of it. With WaterSublayers 3 and a half height of 2, a cell in row
        // 1 reaches down to row 2 and a cell in row 6 averages rows 3 to 8.
        int r0 = c.y - st.WindowHalfRows, r1 = c.y + st.WindowHalfRows;
        if (water) {
          if (c.y < wr) {
            r1 = wr - 1;
          } else {
            r0 = wr;
          }
        }
        for (int i = c.x - st.WindowHalfColumns; i <= c.x + st.WindowHalfColumns; ++i)
          for (int j = r0; j <= r1; ++j) {
            if (i < 0 || i >= columns || j < 0 || j >= rows) continue;
            // The windows of a parameter's cells may overlap; a grid cell lying in several of them
            // is added once for each and weighs more in the mean.
            sum += Transformed(st, st.ParamGrid[i][j]);
            ++count;
          }
      }
      if (count > 0) ref[k] = static_cast<float>(sum / count);
    }
    return ref;
  }
  const float median = static_cast<float>(MedianOfSingles(st.ModelVector, n));
  for (float& v : ref) v = median;
  return ref;
}

void PrepareFocusingReference(EngineState& st) {
  if (st.InversionStyle != 4 || st.IRLSUseModel == 0) return;
  double scale = 0.0;
  // The scale is needed only when the other grid holds chargeabilities; in IP mode that grid holds
  // resistivities and ln is taken instead.
  if (st.IPMode != 1) {
    double largest = 0.0;
    for (const arofdoubleM& column : st.IPResistivity)
      for (const double m : column)
        if (m != NoValue && std::isfinite(m)) largest = std::max(largest, std::abs(m));
    scale = std::max(0.05 * largest, kSmallestIPScale);
  }
  st.IRLSModel = arofdoubleM(st.ParamCount);
  for (int k = 0; k < st.ParamCount; ++k) {
    // The other grid is read with cell indexes of ParamGrid, so it must have been padded along
    // with it (OtherGridRead decides that).
    const IntPoint& c = RepresentativeCell(st, k);
    const double v = st.IPResistivity[c.x][c.y];
    st.IRLSModel[k] = st.IPMode == 1 ? std::log(v) : SignedLog(v, scale);
  }
}

ararofdoubleM StripWaterRows(const EngineState& st, const ararofdoubleM& grid) {
  ararofdoubleM out(grid.Length());
  for (int i = 0; i < grid.Length(); ++i) {
    // A column with fewer rows than WaterSublayers comes out empty.
    const int skip = std::clamp(st.WaterSublayers, 0, grid[i].Length());
    out[i] = arofdoubleM(grid[i].Length() - skip);
    std::copy(grid[i].begin() + skip, grid[i].end(), out[i].begin());
  }
  return out;
}

ararofdoubleM CropResultGrid(const EngineState& st, const ararofdoubleM& grid) {
  if (!st.PadParameters) return CopyGrid(grid);
  const int side = std::max(st.ParamPadX, 0);
  // 48 columns with ParamPadX 9 leave the 30 of the model; a grid narrower than its padding gives
  // an empty result.
  const int columns = std::max(grid.Length() - 2 * side, 0);
  ararofdoubleM out(columns);
  for (int i = 0; i < columns; ++i) {
    const arofdoubleM& column = grid[i + side];
    const int rows = std::max(column.Length() - std::max(st.PadZ, 0), 0);
    out[i] = arofdoubleM(rows);
    std::copy_n(column.begin(), rows, out[i].begin());
  }
  return out;
}

void PrepareResultGrid(EngineState& st) {
  st.ResultGrid = ResultGridOf(st, st.ParamGrid);
}

void WriteModelUpdate(EngineState& st, const arofsingleM& step, std::ostream& out) {
  st.StopFlag = StopRequested(st);
  if (st.StopFlag) return;
  const bool ip = st.IPMode == 1;
  // The step is counted from the start of the iteration, not from the previous update. Working on
  // a copy lets a solver call this repeatedly with its growing step without adding earlier ones
  // twice.
  ararofdoubleM grid = CopyGrid(st.IterationStartGrid);
  for (int k = 0; k < std::min(st.ParamCount, step.Length()); ++k) {
    const Points& cells = st.ParamCells[st.FilterParam.IsEmpty() ? k : st.FilterParam[k]];
    const IntPoint& c = cells[0];
    const double v = grid[c.x][c.y];
    // In logarithms the step is a factor for resistivities: 100 with a step of 0.693 becomes about
    // 200.
    double value = ip ? InverseSignedLog(SignedLog(v, st.IPScale) + step[k], st.IPScale)
                      : std::exp(std::log(v) + step[k]);
    double lo = st.ParamMin, hi = st.ParamMax;
    if (c.x < st.CellBounds.Length() && c.y < st.CellBounds[c.x].Length()) {
      const complex b = st.CellBounds[c.x][c.y];
      // A cell's bounds are the pair (re = lower, im = upper), and 0, 0 means none. They can only
      // narrow the general limits: 5 to 20000 within 1 to 10000 gives 5 to 10000.
      if (b.re != 0.0 || b.im != 0.0) {
        lo = std::max(lo, b.re);
        hi = std::min(hi, b.im);
      }
    }
    if (value <= lo) value = lo;
    if (value >= hi) value = hi;
    for (const IntPoint& cell : cells) grid[cell.x][cell.y] = value;
  }
  st.ResultGrid = ResultGridOf(st, grid);
  std::string error;
  // The update line is printed only after the file has been written; a failed write throws before
  // it.
  if (!WriteRespFile(st, st.EngineFolder + kResultFileName, &error))
    throw std::runtime_error(error);
  PrintModelUpdate(out);
}

void SaveCalculatedData(EngineState& st) {
  if (st.SolverMode != 1 && st.SolverMode != 2) return;
  for (Source& s : st.SourceList) {
    s.SavedPotential = s.CalcPotential.Clone();
    s.SavedApparent = s.CalcApparent.Clone();
  }
}

// Requires an earlier SaveCalculatedData. The saved vectors are cloned back, so they stay valid
// for another restore.
void RestoreCalculatedData(EngineState& st) {
  if (st.SolverMode != 1 && st.SolverMode != 2) return;
  for (Source& s : st.SourceList) {
    s.CalcPotential = s.SavedPotential.Clone();
    s.CalcApparent = s.SavedApparent.Clone();
  }
}

}  // namespace qv::engine64
