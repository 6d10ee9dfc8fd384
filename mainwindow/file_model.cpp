/*
 * Checks a model grid that came with the data and, if it is usable, builds the section's mesh and
 * cells from it. Every test that can refuse the model runs before the first write to the section.
 * The mesh is then laid with a uniform start value, the file's cells are written over it, and the
 * model is marked as changed last.
 */
#include "mainwindow/file_model.h"

#include "dataio/raw_import.h"
#include "numeric/array_helpers.h"
#include "sections/model_section_data.h"
#include "state/main_state.h"

namespace qv {

namespace {

// Equal neighbours fail too, which rules out cells of no width. Arrays of fewer than two nodes
// pass, so the caller tests the counts first.
bool Ascending(const arofdoubleM& v) {
  for (int k = 1; k < v.Length(); ++k)
    if (!(v[k] > v[k - 1])) return false;
  return true;
}

// Checks every column's length, so that the later [c][r] accesses stay in range.
template <typename T>
bool Fits(const DynArray<DynArray<T>>& grid, int columns, int rows) {
  if (grid.Length() != columns) return false;
  for (const DynArray<T>& column : grid)
    if (column.Length() != rows) return false;
  return true;
}

double Given(double value, double fallback) {
  return value != NoValue ? value : fallback;
}

}  // namespace

bool TakeFileModel(const RawImport& raw, MainState& state, ModelSectionData& section) {
  const arofdoubleM& x = raw.FileModelXNodes;
  const arofdoubleM& z = raw.FileModelZNodes;
  // Nodes bound cells: 5 x nodes and 4 depth nodes need a grid of 4 columns with 3 rows.
  const int columns = x.Length() - 1, rows = z.Length() - 1;
  if (columns < 1 || rows < 1 || !Ascending(x) || !Ascending(z)) return false;
  if (!Fits(raw.FileModelRho, columns, rows)) return false;
  // Only the resistivity grid is compulsory; a polarizability or fixed-flag grid of the wrong size
  // is left out and the model is still taken.
  const bool ip = raw.HasIP && Fits(raw.FileModelEta, columns, rows);
  const bool fixedGiven = Fits(raw.FileModelFixed, columns, rows);

  section.XNodeFixed = raw.FileModelFlags.Length() == x.Length() ? CopyBools(raw.FileModelFlags)
                                                                 : arofboolM(x.Length(), false);
  const double eta = Given(raw.StartPolarizability, state.startModel.StartChargeability);
  if (ip) {
    section.HasOtherParameter = true;
    section.OtherDefault = eta;
  }
  // The own format's block carries the topography coefficient; a Res2dInv model none.
  if (raw.ModelFromFile) section.TopoDecay = raw.FileModelTopoDecay;
  section.SetMesh(CopyDoubles(x), CopyDoubles(z), state.raw.TopoPoints,
                  Given(raw.StartResistivity, state.startModel.StartResistivity));
  section.ClearHistory();
  for (int c = 0; c < columns; ++c)
    for (int r = 0; r < rows; ++r) {
      section.ValueLayers[0][c][r] = ClampParameter(raw.FileModelRho[c][r]);
      section.Fixed[c][r] = fixedGiven && raw.FileModelFixed[c][r];
    }
  // The fallback limits come from the file's own cells, before ClampParameter.
  section.ScaleMin = Given(raw.MinResistivity, MatrixMinValid(raw.FileModelRho, 0));
  section.ScaleMax = Given(raw.MaxResistivity, MatrixMaxValid(raw.FileModelRho, 0));
  if (ip) {
    section.OtherValues = CopyDoubleMatrix(raw.FileModelEta);
    section.OtherDefault = eta;
  }
  state.flags.ModelChanged = true;
  return true;
}

}  // namespace qv
