#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engines64/calc_file_reader.h"
#include "engines64/engine_parameters.h"

// The check of a task after reading: the engine's phases index the grids, the electrode
// list and the wavenumber table with the task's own numbers, so every such number is
// tested here once, before the first phase runs.
namespace qv::engine64 {

namespace {

[[noreturn]] void Refuse(const std::string& what) {
  throw TaskError("The task is not consistent: " + what + ".");
}

std::string Text(long long v) {
  return std::to_string(v);
}

// A real as the shortest text that reads back to it.
std::string Number(double v) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, result.ptr);
}

// Reals the engine divides by or takes the logarithm or root of.
void CheckPositive(double value, const std::string& what) {
  if (!(value > 0.0 && std::isfinite(value)))
    Refuse(what + " is " + Number(value) + ", not a positive number");
}

void CheckRange(std::int32_t value, std::int32_t low, std::int32_t high, const std::string& what) {
  if (value < low || value > high)
    Refuse(what + " is " + Text(value) + ", outside " + Text(low) + " .. " + Text(high));
}

// Columns of equal length; returns the row count (0 for no columns).
template <class Grid>
int CheckRectangular(const Grid& grid, const std::string& what) {
  const int rows = grid.IsEmpty() ? 0 : grid[0].Length();
  for (int c = 0; c < grid.Length(); ++c)
    if (grid[c].Length() != rows)
      Refuse(what + ": column " + Text(c + 1) + " has " + Text(grid[c].Length()) +
             " values where the first has " + Text(rows));
  return rows;
}

// Empty, or of the model grid's shape.
template <class Grid>
void CheckSameShapeOrEmpty(const Grid& grid, int columns, int rows, const std::string& what) {
  if (grid.IsEmpty()) return;
  if (grid.Length() != columns)
    Refuse(what + " has " + Text(grid.Length()) + " columns, the model " + Text(columns));
  if (CheckRectangular(grid, what) != rows)
    Refuse(what + " has " + Text(grid[0].Length()) + " rows, the model " + Text(rows));
}

void CheckModel(const EngineState& st) {
  const int columns = st.ParamGrid.Length();
  const int rows = CheckRectangular(st.ParamGrid, "the model grid");
  if (columns < 1 || rows < 1) Refuse("the model grid has no cells");
  if (st.ModelX.Length() < 2 || st.ModelZ.Length() < 2)
    Refuse("the model grid needs at least two x and two depth nodes");
  if (st.ModelTopo.Length() != st.ModelX.Length())
    Refuse("the surface has " + Text(st.ModelTopo.Length()) + " values for " +
           Text(st.ModelX.Length()) + " x nodes");
  const int nodeColumns = st.ModelX.Length() - 1, nodeRows = st.ModelZ.Length() - 1;
  // With the padding cells inverted the grid may already hold the extension cells.
  const bool fits = st.PadParameters ? columns >= nodeColumns && rows >= nodeRows
                                     : columns == nodeColumns && rows == nodeRows;
  if (!fits)
    Refuse("the model grid of " + Text(columns) + " x " + Text(rows) + " cells does not fit " +
           Text(st.ModelX.Length()) + " x nodes and " + Text(st.ModelZ.Length()) + " depth nodes");

  // The cell-parameter map is [row][column].
  if (st.CellParam.Length() != rows)
    Refuse("the cell-parameter map has " + Text(st.CellParam.Length()) + " rows, the model " +
           Text(rows));
  for (int r = 0; r < rows; ++r) {
    if (st.CellParam[r].Length() != columns)
      Refuse("row " + Text(r + 1) + " of the cell-parameter map has " +
             Text(st.CellParam[r].Length()) + " cells, the model " + Text(columns));
    for (int c = 0; c < columns; ++c)
      if (st.CellParam[r][c] < -1)
        Refuse("the cell parameter of column " + Text(c + 1) + ", row " + Text(r + 1) + " is " +
               Text(st.CellParam[r][c]));
  }
  CheckSameShapeOrEmpty(st.CellFlags, columns, rows, "the fixed-cell flags");
  CheckSameShapeOrEmpty(st.CellBounds, columns, rows, "the cell limits");
  // The other parameter's grid is read cell by cell in IP mode and for the focusing
  // weights.
  if (OtherGridRead(st)) {
    if (st.IPResistivity.IsEmpty()) Refuse("the grid of the other parameter is missing");
    CheckSameShapeOrEmpty(st.IPResistivity, columns, rows, "the grid of the other parameter");
  }
  // Resistivities are divided by (conductivity 1 / rho) and, as the inverted parameter,
  // taken the logarithm of.
  const ararofdoubleM& resistivities = st.IPMode == 1 ? st.IPResistivity : st.ParamGrid;
  for (int c = 0; c < resistivities.Length(); ++c)
    for (int r = 0; r < resistivities[c].Length(); ++r) {
      const std::string where = "model column " + Text(c + 1) + ", row " + Text(r + 1);
      CheckPositive(resistivities[c][r], "the resistivity of " + where);
    }
  // The water rows are the top rows of every column; without a water level the count is
  // not read.
  if (st.WaterLevels[0] != NoValue)
    CheckRange(st.WaterSublayers, 0, rows, "the number of water rows");
  for (int i = 0; i < st.AprioriLines.Length(); ++i)
    if (st.AprioriLines[i].Length() < 2)
      Refuse("a-priori boundary line " + Text(i + 1) + " has fewer than two points");
}

void CheckWavenumbers(const EngineState& st) {
  const int waves = st.Wavenumbers.Length();
  CheckRange(st.WavenumberCount, 1, waves, "the number of wavenumbers");
  if (st.WavenumberWeights.IsEmpty()) Refuse("the wavenumber weights are missing");
  for (int i = 0; i < st.WavenumberWeights.Length(); ++i)
    if (st.WavenumberWeights[i].Length() != waves)
      Refuse("row " + Text(i + 1) + " of the wavenumber weights has " +
             Text(st.WavenumberWeights[i].Length()) + " weights for " + Text(waves) +
             " wavenumbers");
}

void CheckSources(const EngineState& st) {
  const int electrodes = st.ElectrodeList.Length();
  const int classes = st.WavenumberWeights.Length();
  int data = 0;
  for (int i = 0; i < st.SourceList.Length(); ++i) {
    const Source& s = st.SourceList[i];
    const std::string where = "record " + Text(i + 1);
    CheckRange(s.AElectrode, 0, electrodes - 1, "electrode A of " + where);
    CheckRange(s.BElectrode, -1, electrodes - 1, "electrode B of " + where);
    const int m = ReceiverCount(s);
    if (s.NElectrodes.Length() != m)
      Refuse(where + " has " + Text(s.NElectrodes.Length()) + " N electrodes for " + Text(m) +
             " M electrodes");
    for (int j = 0; j < m; ++j) {
      const std::string receiver = where + ", receiver " + Text(j + 1);
      CheckRange(s.MElectrodes[j], 0, electrodes - 1, "electrode M of " + receiver);
      CheckRange(s.NElectrodes[j], -1, electrodes - 1, "electrode N of " + receiver);
      const grpar& g = s.Receivers[j];
      if (st.WeightsByDistance)
        for (std::int32_t row : {g.RowAM, g.RowAN, g.RowBM, g.RowBN})
          CheckRange(row, 0, classes - 1, "a distance class of " + receiver);
    }
    // The data of the inverted parameter are always there; those of the other one only
    // when the data carry IP, and then the IP calculation needs them.
    const bool dcNeeded = st.IPMode == 1;
    const struct {
      const arofdoubleM& a;
      bool always;
      const char* name;
    } arrays[] = {{s.ObsPotentialDC, dcNeeded, "observed resistances of the other parameter"},
                  {s.CalcPotentialDC, dcNeeded, "calculated resistances of the other parameter"},
                  {s.ObsPotential, true, "observed resistances"},
                  {s.CalcPotential, true, "calculated resistances"},
                  {s.ObsApparentDC, dcNeeded, "observed values of the other parameter"},
                  {s.CalcApparentDC, dcNeeded, "calculated values of the other parameter"},
                  {s.ObsApparent, true, "observed values"},
                  {s.CalcApparent, true, "calculated values"},
                  {s.Weights, true, "weights"}};
    for (const auto& a : arrays)
      if (a.a.Length() != m && (a.always || !a.a.IsEmpty()))
        Refuse(where + " has " + Text(a.a.Length()) + " " + a.name + " for " + Text(m) +
               " receivers");
    data += m;
  }
  if (st.ActiveData.Length() != data)
    Refuse("the task holds " + Text(st.ActiveData.Length()) + " data flags for " + Text(data) +
           " data");
  // The forward solution solves once per listed electrode, and its sums of one electrode
  // are written by one work item alone: an electrode listed twice would be counted twice
  // (and written by two threads at once), one missing would leave its records half summed.
  std::vector<bool> listed(static_cast<std::size_t>(electrodes), false);
  for (int i = 0; i < st.CurrentElectrodes.Length(); ++i) {
    const std::int32_t e = st.CurrentElectrodes[i];
    CheckRange(e, 0, electrodes - 1, "current electrode " + Text(i + 1) + " of the list");
    if (listed[static_cast<std::size_t>(e)])
      Refuse("current electrode " + Text(i + 1) + " of the list repeats electrode " + Text(e + 1));
    listed[static_cast<std::size_t>(e)] = true;
  }
  for (int i = 0; i < st.SourceList.Length(); ++i) {
    const Source& s = st.SourceList[i];
    for (std::int32_t e : {s.AElectrode, s.BElectrode})
      if (e >= 0 && !listed[static_cast<std::size_t>(e)])
        Refuse("electrode " + Text(e + 1) + " of record " + Text(i + 1) +
               " is missing from the list of current electrodes");
  }
}

void CheckCodes(const EngineState& st) {
  CheckRange(st.IPMode, 0, 1, "the parameter mode");
  CheckRange(st.SolverMode, 0, 3, "the solver mode");
  CheckRange(st.InversionStyle, 0, 4, "the inversion style");
  CheckRange(st.ReferenceKind, 0, 2, "the reference model kind");
  CheckRange(st.ResolutionLevel, 0, 4, "the resolution level");
  // Counts that only bound loops or windows (a window wider than the grid is clipped).
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  CheckRange(st.InnerIterations, 0, kMax, "the number of inner iterations");
  CheckRange(st.IterationLimit, 0, kMax, "the iteration limit");
  CheckRange(st.TopRows, 0, kMax, "the number of surface rows");
  CheckRange(st.WindowHalfColumns, 0, kMax, "the averaging window's width");
  CheckRange(st.WindowHalfRows, 0, kMax, "the averaging window's height");
  // The progress of the truncated conjugate gradients is a share of this count.
  if (st.SolverMode == 1) CheckRange(st.InnerIterations, 1, kMax, "the number of inner iterations");
}

// The reals that divide, or go under a root or a logarithm, where the run uses them.
void CheckDivisors(const EngineState& st) {
  // The smoothing factor is divided by it after every iteration that does not optimise it
  // (the matrix-free modes never optimise it).
  if (!st.OptimizeSmoothing || st.SolverMode > 0)
    CheckPositive(st.SmoothingDecrease, "the decrease of the smoothing factor");
  // The flatness filter weighs its couplings by its root and the root of its inverse.
  const bool smoothness = st.InversionStyle != 2 && st.InversionStyle != 3;
  if (smoothness) CheckPositive(st.FlatnessRatio, "the ratio of the flatness filter");
  // The focusing weights are eps / (d^2 + eps) to a power.
  if (st.InversionStyle == 4) CheckPositive(st.IRLSEpsilon, "the focusing parameter");
}

// The start of the smoothing factor and the parameter limits: a value that is not a
// number, a negative factor or crossed limits would run the whole inversion on NaN or
// clamp every cell to one limit, and end as if it had worked.
void CheckSmoothingAndLimits(const EngineState& st) {
  if (!(st.DampingFactor >= 0.0 && std::isfinite(st.DampingFactor)))
    Refuse("the start of the smoothing factor (\"DampingFac\") is " + Number(st.DampingFactor) +
           ", not a number of 0 or more");
  // In IP mode the run clips the limits to 0 .. 99 first.
  const bool ip = st.IPMode == 1;
  const double low = ip ? std::max(st.ParamMin, 0.0) : st.ParamMin;
  const double high = ip ? std::min(st.ParamMax, 99.0) : st.ParamMax;
  if (!(low <= high))
    Refuse("the parameter limits are " + Number(low) + " .. " + Number(high) +
           ": the lower limit must be a number not above the upper one");
}

}  // namespace

void CheckTask(const EngineState& st) {
  CheckCodes(st);
  CheckDivisors(st);
  CheckSmoothingAndLimits(st);
  CheckModel(st);
  CheckWavenumbers(st);
  CheckSources(st);
}

}  // namespace qv::engine64
