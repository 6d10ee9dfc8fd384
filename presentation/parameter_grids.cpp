/*
 * Maps a parameter to one of two stores in the section: the working one (ValueLayers, Bounds) or
 * the other one (OtherValues, OtherBounds). Working makes that choice for reading and writing
 * alike, and Fits runs before either setter writes, so a grid of the wrong shape leaves the
 * section as it was.
 */
#include "presentation/parameter_grids.h"

#include "sections/model_section_data.h"

namespace qv {

namespace {

template <typename T>
bool Fits(const DynArray<DynArray<T>>& grid, const ModelSectionData& s) {
  if (s.LastColumn < 0 || grid.Length() != s.LastColumn + 1) return false;
  for (const DynArray<T>& column : grid)
    if (column.Length() != s.LastRow + 1) return false;
  return true;
}

// True for polarizability in mode 1 and for resistivity in any other mode.
bool Working(int paramMode, int parameter) {
  return (paramMode == 1) == (parameter == kPolarizability);
}

}  // namespace

ararofdoubleM ParameterGrid(const ModelSectionData& s, int paramMode, int parameter) {
  const bool working = Working(paramMode, parameter);
  ararofdoubleM grid(s.LastColumn + 1);
  for (int c = 0; c <= s.LastColumn; ++c) {
    grid[c].SetLength(s.LastRow + 1);
    for (int r = 0; r <= s.LastRow; ++r) {
      // OtherValues may be empty or smaller than the section; cells it does not cover read as
      // OtherDefault.
      const bool stored = c < s.OtherValues.Length() && r < s.OtherValues[c].Length();
      grid[c][r] = working ? s.CellValue(c, r) : (stored ? s.OtherValues[c][r] : s.OtherDefault);
    }
  }
  return grid;
}

bool SetParameterGrid(ModelSectionData& s, int paramMode, int parameter,
                      const ararofdoubleM& grid) {
  if (!Fits(grid, s)) return false;
  if (Working(paramMode, parameter)) {
    if (s.ValueLayers.IsEmpty()) return false;
    s.MergeValueLayers();
    for (int c = 0; c <= s.LastColumn; ++c)
      for (int r = 0; r <= s.LastRow; ++r) s.ValueLayers[0][c][r] = ClampParameter(grid[c][r]);
  } else {
    // Unlike the working grid, the stored one takes its values unclamped.
    s.OtherValues = CopyDoubleMatrix(grid);
  }
  return true;
}

bool SetParameterLimits(ModelSectionData& s, int paramMode, int parameter,
                        const ararofcomplexM& limits) {
  if (!Fits(limits, s)) return false;
  (Working(paramMode, parameter) ? s.Bounds : s.OtherBounds) = CopyComplexMatrix(limits);
  return true;
}

}  // namespace qv
