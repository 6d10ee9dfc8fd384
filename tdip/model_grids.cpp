/*
 * Carries the Cole-Cole model between its two forms: grids of cell values, and the flat vector the
 * inversion steps on. ParamOffsets and ParamCount tie the methods together, so the layout has to
 * be set before the bounds, the vector or the reference are built. Bounds and vector read a single
 * cell per group, which stands for the whole group once the groups have been averaged.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "numeric/array_helpers.h"
#include "tdip/res_forward_invers_td.h"

namespace qv {

namespace {

// Resistivity and time constant average on a log scale.
bool GeometricMeanKind(int kind) {
  return kind == KindResistivity || kind == KindTau;
}

}  // namespace

// Goes from parameter number to group number to cell; a group number outside the cell lists counts
// as having no cell.
bool ResForwardInversTD::FirstCellOfParam(int i, IntPoint& cell) const {
  if (i < 0 || i >= ParamGroup.Length()) return false;
  const int g = ParamGroup[i];
  if (g < 0 || g >= ParamCells.Length() || ParamCells[g].IsEmpty()) return false;
  cell = ParamCells[g][0];
  return cell.x >= 0 && cell.y >= 0;
}

void ResForwardInversTD::LayoutModelVector() {
  ParamCount = 0;
  for (int kind = 0; kind < kColeColeKinds; ++kind) {
    // The running count is the next free entry, so a kind that is not inverted gets the offset of
    // the block after it; check InvertsKind before using one. With 40 groups and kinds 0 and 2
    // inverted, the offsets are 0, 40, 40, 80 and the count is 80.
    ParamOffsets[kind] = ParamCount;
    if (!InvertsKind(kind)) continue;
    ParamCount += kind == KindChargeability && TDSingleCharge ? 1 : CellsPerParam;
  }
}

td::boundpair ResForwardInversTD::LimitBoundsAround(int kind, double start) const {
  const td::boundpair& lim = ParamLimits[kind];
  const double percent = kind == KindChargeability ? 100.0 : 1.0;
  td::boundpair b;
  // The sign of a limit selects its meaning: from 0 up it is the bound itself (chargeability in
  // percent, so 90 becomes 0.9), below 0 a percentage of the start value. A start of 50 with
  // limits -20 and -20 gives 40 to 60.
  b.Lower = lim.Lower >= 0.0 ? lim.Lower / percent
                             : std::max(start - std::fabs(lim.Lower) * start / 100.0, 0.0);
  b.Upper = lim.Upper >= 0.0 ? lim.Upper / percent : start + std::fabs(lim.Upper) * start / 100.0;
  return b;
}

void ResForwardInversTD::BuildParamBounds() {
  TDParamBounds = td::amrec(ParamCount);
  for (int kind = 0; kind < kColeColeKinds; ++kind) {
    if (!InvertsKind(kind)) continue;
    const int o = ParamOffsets[kind];
    if (kind == KindChargeability && TDSingleCharge) {
      // This one entry is a scale that starts at 1, not a chargeability, so the percent limits do
      // not apply to it.
      if (o < ParamCount) TDParamBounds[o] = td::boundpair{0.1, 10.0};
      continue;
    }
    const ararofdoubleM& grid = GridOfKind(kind);
    for (int i = 0; i < CellsPerParam && o + i < ParamCount; ++i) {
      IntPoint c;
      if (!FirstCellOfParam(i, c) || c.x >= grid.Length() || c.y >= grid[c.x].Length()) continue;
      TDParamBounds[o + i] = LimitBoundsAround(kind, grid[c.x][c.y]);
    }
  }
}

void ResForwardInversTD::ModelToVector() {
  ModelVector = arofdoubleM(ParamCount);
  if (TDSingleCharge) TDChargeValues = arofdoubleM(CellsPerParam);
  for (int i = 0; i < CellsPerParam; ++i) {
    IntPoint c;
    if (!FirstCellOfParam(i, c)) continue;
    for (int kind = 0; kind < kColeColeKinds; ++kind) {
      if (!InvertsKind(kind)) continue;
      const ararofdoubleM& grid = GridOfKind(kind);
      if (c.x >= grid.Length() || c.y >= grid[c.x].Length()) continue;
      const int o = ParamOffsets[kind];
      if (kind == KindChargeability && TDSingleCharge) {
        if (o < ParamCount) ModelVector[o] = 1.0;
        TDChargeValues[i] = ToModelParam(kind, grid[c.x][c.y]);
      } else if (o + i < ParamCount) {
        ModelVector[o + i] = ToModelParam(kind, grid[c.x][c.y]);
      }
    }
  }
}

void ResForwardInversTD::AverageGroups() {
  for (int kind = 0; kind < kColeColeKinds; ++kind) {
    if (!InvertsKind(kind) || (kind == KindChargeability && TDSingleCharge)) continue;
    ararofdoubleM& grid = GridOfKind(kind);
    const bool geometric = GeometricMeanKind(kind);
    const auto inside = [&](IntPoint c) {
      return c.x >= 0 && c.x < grid.Length() && c.y >= 0 && c.y < grid[c.x].Length();
    };
    for (int g = 0; g < ParamCells.Length(); ++g) {
      const Points& cells = ParamCells[g];
      double sum = 0.0, weight = 0.0;
      for (const IntPoint c : cells) {
        if (!inside(c)) continue;
        const double v = grid[c.x][c.y];
        sum += geometric ? std::log(v) : v;
        weight += 1.0;
      }
      if (weight == 0.0) continue;
      // Cells of 10 and 1000 ohm m average to 100, not 505; the logarithm needs values above 0.
      const double mean = geometric ? std::exp(sum / weight) : sum / weight;
      for (const IntPoint c : cells)
        if (inside(c)) grid[c.x][c.y] = mean;
    }
  }
  if (ReferenceKind == 2) {
    ModelToVector();
    ReferenceModel = CopyDoubles(ModelVector);
  }
}

arofdoubleM ResForwardInversTD::MedianReference() const {
  if (window_.StartModelAsApriori != 0) {
    if (IterationStartModel.Length() == ParamCount) return CopyDoubles(IterationStartModel);
    return arofdoubleM(ParamCount);
  }
  arofdoubleM reference(ParamCount);
  for (int kind = 0; kind < kColeColeKinds; ++kind) {
    if (!InvertsKind(kind)) continue;
    const int o = ParamOffsets[kind];
    if (kind == KindChargeability && TDSingleCharge) {
      if (o < ParamCount) reference[o] = 1.0;
      continue;
    }
    // The block ends where the layout or the model vector ends, whichever is first; an empty
    // vector gives 0 and the block is skipped.
    const int n =
        std::max(0, std::min(CellsPerParam, std::min(ParamCount, ModelVector.Length()) - o));
    if (n == 0) continue;
    arofdoubleM block(n);
    for (int i = 0; i < n; ++i) block[i] = ModelVector[o + i];
    const double mean = TrimmedMeanValid(block);
    for (int i = 0; i < n; ++i) reference[o + i] = mean;
  }
  return reference;
}

void ResForwardInversTD::ExtendToWholeModel() {
  const int columns = ColumnBounds.Length() - 1;
  const int rows = RowBounds.Length() - 1;
  if (columns < 1 || rows < 1 || ResGrid.IsEmpty() || ResGrid[0].IsEmpty()) return;
  const int pad = std::abs(window_.EnginePadColumns);
  // Read before the loop, because the loop replaces ResGrid itself and the row from which all
  // kinds repeat would move.
  const int lastRow = ResGrid[0].High();
  for (int kind = 0; kind < kColeColeKinds; ++kind) {
    ararofdoubleM& grid = GridOfKind(kind);
    if (grid.IsEmpty()) continue;
    ararofdoubleM whole = MakeMatrix<arofdoubleM>(columns, rows);
    for (int i = 0; i < columns; ++i) {
      // With 2 pad columns and 5 old ones, columns 0 to 2 take old column 0, column 6 and those
      // after it old column 4.
      const arofdoubleM& old = grid[std::min(std::max(i - pad, 0), grid.High())];
      for (int j = 0; j < rows; ++j) {
        const int r = std::min(std::min(j, lastRow), old.High());
        whole[i][j] = r >= 0 ? old[r] : 0.0;
      }
    }
    grid = whole;
  }
}

}  // namespace qv
