/*
 * Keeps the cell grids of a section: takes in a mesh or new topography, stacks overlays on layer
 * 0, and reads and writes single cells. Loading puts the nodes and the surface in place first,
 * because the grids take their size from LastColumn and LastRow. Overlays use HalfspaceValue as
 * their empty mark, so filling, reading, merging and changing the halfspace all rely on that
 * number matching exactly.
 */
#include "sections/model_section_data.h"

#include <algorithm>

namespace qv {

double ParameterLowerLimit = 1e-6;
double ParameterUpperLimit = 1e9;

// At the starting limits 0 becomes 1e-6, which keeps its logarithm finite. NaN fails both
// comparisons and comes back unchanged.
double ClampParameter(double value) {
  if (value < ParameterLowerLimit) return ParameterLowerLimit;
  if (value > ParameterUpperLimit) return ParameterUpperLimit;
  return value;
}

namespace {

ModelSectionHost& DefaultHost() {
  static HeadlessModelSectionHost host;
  return host;
}

constexpr std::int32_t Rgb(int r, int g, int b) {
  return r + 256 * g + 65536 * b;
}

// A [column][row] grid of columns × rows entries, every entry `value`.
template <class Row>
DynArray<Row> FilledGrid(int columns, int rows, const typename Row::value_type& value) {
  DynArray<Row> grid(std::max(columns, 0));
  for (int c = 0; c < grid.Length(); ++c) grid[c] = Row(std::max(rows, 0), value);
  return grid;
}

// The column test must come first, because the row limit is read from that very column.
bool InGrid(const auto& grid, int column, int row) {
  return column >= 0 && column < grid.Length() && row >= 0 && row < grid[column].Length();
}

}  // namespace

ModelSectionData::ModelSectionData() {
  // Blue, green, yellow, red, evenly spaced.
  Palette.TickColors = arofintM{Rgb(0, 0, 255), Rgb(0, 128, 0), Rgb(255, 255, 0), Rgb(255, 0, 0)};
  Palette.TickPositions = arofdoubleM{0.0, 100.0 / 3.0, 200.0 / 3.0, 100.0};
  Palette.ColorTable = Palette.BuildColorTable(ColorTableHigh);
}

ModelSectionHost& ModelSectionData::TheHost() const {
  return Host ? *Host : DefaultHost();
}

void ModelSectionData::UpdateCellCount() {
  CellCount = (LastColumn + 1) * (LastRow + 1);
}

void ModelSectionData::SetMesh(const arofdoubleM& xNodes, const arofdoubleM& zNodes,
                               const arofcomplexM& topography, double halfspace) {
  if (xNodes.IsEmpty()) return;
  ClearHistory();
  EditMode = 1;
  HasTopography = false;
  TopoX = arofdoubleM(topography.Length());
  TopoZ = arofdoubleM(topography.Length());
  for (int i = 0; i < topography.Length(); ++i) {
    TopoX[i] = topography[i].re;
    TopoZ[i] = topography[i].im;
  }
  CursorColumn = CursorRow = -1;
  // A halfspace of 100 gives the limits 10 and 1000. With 0 both limits are equal, which
  // SetScaleAroundHalfspace rejects, so the old scale stays.
  if (ValueLayers.IsEmpty()) {
    // The first mesh of this section: the scale spans two decades around the halfspace.
    SetScaleAroundHalfspace(1, 0.0, 10.0 * halfspace, halfspace / 10.0);
    if (halfspace != 0.0) HalfspaceValue = halfspace;
    CursorValue = HalfspaceValue;
  } else {
    ClearSelectionSilently();
  }
  if (XNodeFixed.IsEmpty()) XNodeFixed = arofboolM(xNodes.Length(), false);
  // The old layers go, so that the one AddValueLayer appends below gets index 0 and is the model
  // itself.
  ValueLayers = arararofdoubleM();
  LayerOrder = arofintM();
  CurrentLayer = 0;
  XMin = xNodes[0];
  XMax = xNodes[xNodes.High()];
  ZMin = zNodes.IsEmpty() ? 0.0 : zNodes[0];
  if (halfspace != 0.0) HalfspaceValue = halfspace;
  CursorValue = HalfspaceValue;
  PlaceMeshAndTopography(xNodes, zNodes);

  Selected = FilledGrid<arofboolM>(LastColumn + 1, LastRow + 1, false);
  Fixed = FilledGrid<arofboolM>(LastColumn + 1, LastRow + 1, false);
  Bounds = FilledGrid<arofcomplexM>(LastColumn + 1, LastRow + 1, complex{0.0, 0.0});
  if (HasOtherParameter) {
    OtherValues = FilledGrid<arofdoubleM>(LastColumn + 1, LastRow + 1, OtherDefault);
    OtherBounds = FilledGrid<arofcomplexM>(LastColumn + 1, LastRow + 1, complex{0.0, 0.0});
  }
  AddValueLayer();
  UpdateSignedLogZone();
  CurrentLayer = 0;
  UpdateExtentSeries();
  ResizeImage();
  SaveHistoryState();
}

void ModelSectionData::SetTopography(const arofcomplexM& topography) {
  ClearHistory();
  EditMode = 1;
  HasTopography = false;
  TopoX = arofdoubleM(topography.Length());
  TopoZ = arofdoubleM(topography.Length());
  for (int i = 0; i < topography.Length(); ++i) {
    TopoX[i] = topography[i].re;
    TopoZ[i] = topography[i].im;
  }
  // Without a mesh there is nothing to drape yet; the points wait for SetMesh.
  if (XNodes.IsEmpty()) return;
  CursorColumn = CursorRow = -1;
  ClearSelectionSilently();
  LayerOrder = arofintM();
  CurrentLayer = 0;
  XMin = XNodes[0];
  XMax = XNodes[XNodes.High()];
  ZMin = ZNodes.IsEmpty() ? 0.0 : ZNodes[0];
  CursorValue = HalfspaceValue;
  // The node arrays are replaced by copies of themselves.
  const arofdoubleM x = XNodes, z = ZNodes;
  PlaceMeshAndTopography(x, z);
  AddValueLayer();  // an empty overlay over the kept values
  UpdateSignedLogZone();
  // AddValueLayer made the overlay current; edits go to layer 0 again.
  CurrentLayer = 0;
  UpdateExtentSeries();
  ResizeImage();
  SaveHistoryState();
}

void ModelSectionData::PlaceMeshAndTopography(const arofdoubleM& xNodes,
                                              const arofdoubleM& zNodes) {
  // The order matters: the surface is worked out at the x nodes, and ZMax needs the resulting
  // MaxSurfaceDepth. A last z node at 50 with a MaxSurfaceDepth of 8 gives ZMax 58.
  SetXNodes(xNodes.Length(), &xNodes);
  UpdateTopography();
  ZMax = (zNodes.IsEmpty() ? 0.0 : zNodes[zNodes.High()]) + MaxSurfaceDepth;
  SetZNodes(zNodes.Length(), &zNodes);
}

void ModelSectionData::AddValueLayer() {
  ValueLayers.Append(FilledGrid<arofdoubleM>(LastColumn + 1, LastRow + 1, HalfspaceValue));
  if (HasOtherParameter && OtherValues.IsEmpty()) {
    OtherValues = FilledGrid<arofdoubleM>(LastColumn + 1, LastRow + 1, OtherDefault);
    OtherBounds = FilledGrid<arofcomplexM>(LastColumn + 1, LastRow + 1, complex{0.0, 0.0});
  }
  const int n = LayerOrder.Length();
  LayerOrder.SetLength(n + 1);
  // Shifts from the end so that no entry is overwritten before it is copied: the order 1, 0
  // becomes 2, 1, 0 when layer 2 is added.
  for (int i = n; i > 0; --i) LayerOrder[i] = LayerOrder[i - 1];
  LayerOrder[0] = ValueLayers.High();
  CurrentLayer = ValueLayers.High();
  DrawCells();
  Fire(OnAfterChangingParameter);
}

// CellValue looks through CurrentLayer, so that index may be reset only after the loop. Layer 0
// can be overwritten in place because a cell's result depends on no other cell. Overlays other
// than the current one are dropped unread.
void ModelSectionData::MergeValueLayers() {
  if (ValueLayers.IsEmpty()) return;
  const ararofdoubleM& model = ValueLayers[0];
  for (int c = 0; c < model.Length(); ++c)
    for (int r = 0; r < model[c].Length(); ++r) model[c][r] = CellValue(c, r);
  ValueLayers.SetLength(1);
  CurrentLayer = 0;
  LayerOrder = arofintM{0};
  Fire(OnAfterChangingParameter);
}

// Overlays are changed too, so their empty cells stay empty: going from 100 to 50, an overlay's
// 100 becomes 50 and still shows layer 0. A cell edited to exactly 100 cannot be told from an
// untouched one and changes as well.
void ModelSectionData::SetHalfspaceValue(double value) {
  if (ReadOnly) return;
  value = ClampParameter(value);
  const double old = HalfspaceValue;
  for (const ararofdoubleM& grid : ValueLayers)
    for (const arofdoubleM& column : grid)
      for (double& v : column)
        if (v == old) v = value;
  HalfspaceValue = value;
  ScaleMin = std::min(value, ScaleMin);
  ScaleMax = std::max(value, ScaleMax);
  Fire(OnAfterChangingParameter);
}

void ModelSectionData::SetScaleAroundHalfspace(int mode, double factor, double max, double min) {
  if (mode == 0) {
    // A factor of 0 would give an infinite scale; such a call changes nothing.
    if (!(factor > 0.0)) return;
    ScaleMin = HalfspaceValue / factor;
    ScaleMax = HalfspaceValue * factor;
  } else if (mode == 1) {
    if (min >= max || (ScaleMode == 1 && min <= 0.0)) return;
    ScaleMin = min;
    ScaleMax = max;
  } else {
    return;
  }
  ScaleMin = ClampParameter(ScaleMin);
  ScaleMax = ClampParameter(ScaleMax);
}

double ModelSectionData::CellValue(int column, int row) const {
  if (ValueLayers.IsEmpty() || CurrentLayer < 0 || CurrentLayer >= ValueLayers.Length()) return 0.0;
  const ararofdoubleM& current = ValueLayers[CurrentLayer];
  if (!InGrid(current, column, row)) return 0.0;
  const double v = current[column][row];
  // With a halfspace of 100, an overlay cell of 100 over a model cell of 40 reads 40, while an
  // overlay cell of 70 reads 70. Layer 0 has nothing beneath it, so its value is returned as it
  // is.
  if (v != HalfspaceValue || CurrentLayer == 0) return v;
  const ararofdoubleM& model = ValueLayers[0];
  return InGrid(model, column, row) ? model[column][row] : v;
}

// Redrawing and firing the change event are left to the caller. Writing HalfspaceValue into an
// overlay cell empties it, so layer 0 shows there again.
bool ModelSectionData::SetCellValue(int column, int row, double value) {
  if (ValueLayers.IsEmpty() || CurrentLayer < 0 || CurrentLayer >= ValueLayers.Length())
    return false;
  const ararofdoubleM& current = ValueLayers[CurrentLayer];
  if (!InGrid(current, column, row)) return false;
  value = ClampParameter(value);
  // A fixed cell's value must lie inside its own range: writing 80 where the range is 10 to 50
  // widens it to 10 to 80.
  if (InGrid(Fixed, column, row) && Fixed[column][row] && InGrid(Bounds, column, row)) {
    complex& range = Bounds[column][row];
    if (range.re > value) range.re = value;
    if (range.im < value) range.im = value;
  }
  const bool changed = current[column][row] != value;
  current[column][row] = value;
  return changed;
}

// Resets the flags in place, so Selected keeps its grid size; SetTopography relies on that, as it
// makes no new grid.
void ModelSectionData::ClearSelectionSilently() {
  EditPolygon = pointarray();
  for (const arofboolM& column : Selected)
    for (bool& s : column) s = false;
}

}  // namespace qv
