/*
 * Changes the mesh while keeping its arrays in step: n nodes bound n - 1 columns or rows, in
 * strictly ascending order. Inserting and removing first build the new node array and reshape the
 * grids, then hand the nodes to SetXNodes or SetZNodes, which update the counts and fire
 * OnChangingGrid, so handlers meet grids that already fit. NearestMeshLine turns a position into a
 * line index and kind, matching what the move methods take. The thinning and thickening methods
 * repeat single steps without redrawing and draw once at the end; the menu handlers add the
 * history state.
 */
#include <algorithm>
#include <cmath>
#include <optional>
#include <type_traits>

#include "numeric/array_helpers.h"
#include "numeric/interpolation.h"
#include "numeric/number_text.h"
#include "platform/messages.h"
#include "sections/model_section_data.h"
#include "sections/section_captions.h"

// Reshaping the mesh of a model section: node lines moved, inserted and removed, the
// mesh thinned and thickened. Every per-column (per-row) array follows: the value
// layers, the selection, the locks and ranges and the second parameter.
namespace qv {
namespace {

// The pick radius of a mesh line, in pixels.
constexpr double kPickPixels = 3.0;

// A [column][row] grid with a copy of column i inserted after it.
template <class T>
DynArray<DynArray<T>> InsertColumnCopy(const DynArray<DynArray<T>>& grid, int i) {
  // A grid that lacks this column, such as an empty one, is passed through unchanged.
  if (i < 0 || i >= grid.Length()) return grid;
  DynArray<DynArray<T>> out(grid.Length() + 1);
  for (int k = 0; k <= i; ++k) out[k] = grid[k];
  // The clone keeps the new column separate from column i, so that a later edit of one does not
  // show in the other.
  out[i + 1] = grid[i].Clone();
  for (int k = i + 1; k < grid.Length(); ++k) out[k + 1] = grid[k];
  return out;
}

// A [column][row] grid with a copy of row j inserted after it in every column.
template <class T>
DynArray<DynArray<T>> InsertRowCopy(const DynArray<DynArray<T>>& grid, int j) {
  DynArray<DynArray<T>> out(grid.Length());
  for (int c = 0; c < grid.Length(); ++c) {
    const DynArray<T>& column = grid[c];
    // Tested for each column, since columns may differ in length; one without row j stays as it
    // is.
    if (j < 0 || j >= column.Length()) {
      out[c] = column;
      continue;
    }
    DynArray<T> grown(column.Length() + 1);
    for (int k = 0; k <= j; ++k) grown[k] = column[k];
    grown[j + 1] = column[j];
    for (int k = j + 1; k < column.Length(); ++k) grown[k + 1] = column[k];
    out[c] = grown;
  }
  return out;
}

// A [column][row] grid without column i; with `merge` column i - 1 becomes the mean
// of columns i - 1 and i.
template <class T>
DynArray<DynArray<T>> RemoveColumn(const DynArray<DynArray<T>>& grid, int i, bool merge) {
  // Column 0 has no left neighbour to merge with and is not removed.
  if (i < 1 || i >= grid.Length()) return grid;
  DynArray<DynArray<T>> out(grid.Length() - 1);
  for (int k = 0; k < i; ++k) out[k] = grid[k];
  // A mean is compiled for double grids only; flags and other cell types keep column i - 1 as it
  // was, whatever merge says.
  if constexpr (std::is_same_v<T, double>) {
    // Columns of unequal length cannot be paired row by row; column i is then dropped without a
    // merge.
    if (merge && grid[i - 1].Length() == grid[i].Length()) {
      DynArray<T> mean(grid[i].Length());
      for (int r = 0; r < mean.Length(); ++r) mean[r] = (grid[i - 1][r] + grid[i][r]) / 2.0;
      out[i - 1] = mean;
    }
  }
  for (int k = i + 1; k < grid.Length(); ++k) out[k - 1] = grid[k];
  return out;
}

// A [column][row] grid without row j; with `merge` row j - 1 becomes the mean of rows
// j - 1 and j.
template <class T>
DynArray<DynArray<T>> RemoveRow(const DynArray<DynArray<T>>& grid, int j, bool merge) {
  DynArray<DynArray<T>> out(grid.Length());
  for (int c = 0; c < grid.Length(); ++c) {
    const DynArray<T>& column = grid[c];
    if (j < 1 || j >= column.Length()) {
      out[c] = column;
      continue;
    }
    DynArray<T> shrunk(column.Length() - 1);
    for (int k = 0; k < j; ++k) shrunk[k] = column[k];
    // For example, 10 in row j - 1 and 30 in row j leave 20 in row j - 1.
    if constexpr (std::is_same_v<T, double>)
      if (merge) shrunk[j - 1] = (column[j - 1] + column[j]) / 2.0;
    for (int k = j + 1; k < column.Length(); ++k) shrunk[k - 1] = column[k];
    out[c] = shrunk;
  }
  return out;
}

// The index must lie from 0 to the length, where the length itself appends: 3 at index 2 of 1, 2,
// 4 gives 1, 2, 3, 4.
template <class T>
DynArray<T> InsertAt(const DynArray<T>& a, int index, const T& value) {
  DynArray<T> out(a.Length() + 1);
  for (int k = 0; k < index; ++k) out[k] = a[k];
  out[index] = value;
  for (int k = index; k < a.Length(); ++k) out[k + 1] = a[k];
  return out;
}

// An index outside the array returns it unchanged, which lets arrays shorter than the node list
// pass through.
template <class T>
DynArray<T> DeleteAt(const DynArray<T>& a, int index) {
  if (index < 0 || index >= a.Length()) return a;
  DynArray<T> out(a.Length() - 1);
  for (int k = 0, o = 0; k < a.Length(); ++k)
    if (k != index) out[o++] = a[k];
  return out;
}

}  // namespace

// The node is chosen by distance in x, but the distance handed back is in pixels so that it can be
// compared with a pick radius. It stays NoValue when -1 is returned.
int ModelSectionData::NearestXNode(double x, double& distance) const {
  distance = NoValue;
  int best = -1;
  for (int i = 0; i < XNodes.Length(); ++i)
    if (best < 0 || std::fabs(XNodes[i] - x) < std::fabs(XNodes[best] - x)) best = i;
  if (best < 0) return -1;
  // Electrode nodes are kept: they cannot be removed or dragged.
  if ((EditMode == 8 || EditMode == 9) && best < XNodeFixed.Length() && XNodeFixed[best]) return -1;
  distance = std::fabs(static_cast<double>(XToPixel(XNodes[best]) - XToPixel(x)));
  return best;
}

// Row lines may slant under topography, so each is taken at CursorX between the two nodes of the
// cursor's column: ends at 10 and 14 with the cursor midway give 12.
int ModelSectionData::NearestZNode(double z, double& distance) const {
  distance = NoValue;
  const int c = CursorColumn;
  if (c < 0 || c + 1 >= XNodes.Length() || ZNodes.IsEmpty()) return -1;
  int best = -1;
  double bestZ = 0.0;
  // LastRow + 1 is the bottom node line, as LastRow counts rows and not nodes.
  for (int i = 0; i <= LastRow + 1 && i < ZNodes.Length(); ++i) {
    const double zi = LinInterp(CursorX, XNodes[c], XNodes[c + 1], NodeZ(c, i), NodeZ(c + 1, i));
    if (best < 0 || std::fabs(zi - z) < std::fabs(bestZ - z)) {
      best = i;
      bestZ = zi;
    }
  }
  if (best >= 0) distance = std::fabs(static_cast<double>(ZToPixel(bestZ) - ZToPixel(z)));
  return best;
}

// The nearer line wins, and it must lie within the pick radius. Both comparisons are strict, so at
// equal distances, as near a crossing, neither is picked and kind is -1.
int ModelSectionData::NearestMeshLine(int& kind, double z, double x) const {
  double dx = NoValue, dz = NoValue;
  const int ix = NearestXNode(x, dx);
  const int iz = NearestZNode(z, dz);
  if (ix >= 0 && dx < dz && dx < kPickPixels) {
    kind = 0;
    return ix;
  }
  if (iz >= 0 && dz < dx && dz < kPickPixels) {
    kind = 1;
    return iz;
  }
  kind = -1;
  return -1;
}

bool ModelSectionData::MoveXNode(int i, double x) {
  if (i < 0 || i > LastColumn + 1 || i >= XNodes.Length()) return false;
  // Written as a negated comparison so that a NaN is refused too. With nodes 0, 10 and 20 the
  // middle one may go anywhere between 0 and 20, ends excluded.
  if (i > 0 && !(x > XNodes[i - 1])) return false;
  if (i < XNodes.High() && !(x < XNodes[i + 1])) return false;
  // The node is changed in a fresh copy, so anything still holding the old array keeps the old
  // positions.
  XNodes = CopyDoubles(XNodes);
  XNodes[i] = x;
  // Surface depths are sampled at the x nodes, so they are renewed before anything is redrawn.
  if (HasTopography) UpdateTopography();
  // An inner node touches only the columns beside it; an end node changes the extent of the mesh
  // and takes the full path.
  if (i > 0 && i < XNodes.High()) {
    RedrawColumnsAround(i);
  } else {
    // SetXNodes replaces XNodes before it reads its source, so passing &XNodes would make it read
    // the new array; nodes holds on to the old one.
    const arofdoubleM nodes = XNodes;
    SetXNodes(nodes.Length(), &nodes);
    DrawCells();
  }
  Fire(OnChangingGrid);
  UpdateCellCount();
  return true;
}

bool ModelSectionData::MoveZNode(int i, double z) {
  const int c = CursorColumn;
  // The limit LastRow leaves out the bottom node, whose depth is set through the depth menu, and
  // ensures that node i + 1 exists for the test below.
  if (i < 0 || i > LastRow || i >= ZNodes.Length() || c < 0 || c + 1 >= XNodes.Length())
    return false;
  // ZNodes holds depths on the flat mesh, so the position is converted at both sides of the
  // cursor's column and interpolated between them.
  const double d =
      LinInterp(CursorX, XNodes[c], XNodes[c + 1], DepthFromZ(c, z), DepthFromZ(c + 1, z));
  if (i > 0 && !(d > ZNodes[i - 1])) return false;
  if (!(d < ZNodes[i + 1])) return false;
  ZNodes = CopyDoubles(ZNodes);
  ZNodes[i] = d;
  if (i > 0) {
    RedrawRowsAround(i);
  } else {
    // SetZNodes also replaces its array before reading the source, hence the separate handle.
    const arofdoubleM nodes = ZNodes;
    SetZNodes(nodes.Length(), &nodes);
    DrawCells();
  }
  Fire(OnChangingGrid);
  UpdateCellCount();
  return true;
}

void ModelSectionData::InsertXNode(bool redraw, double x) {
  // Strictly between two nodes: a line on a node would make a column without width.
  int i = -1;
  for (int k = 0; k + 1 < XNodes.Length(); ++k)
    if (XNodes[k] < x && x < XNodes[k + 1]) {
      i = k;
      break;
    }
  // The selection must have one column per mesh column; if it does not, the grids are out of step
  // and nothing is inserted.
  if (i < 0 || Selected.Length() != XNodes.Length() - 1) return;
  const arofdoubleM nodes = InsertAt(XNodes, i + 1, x);
  arofboolM fixedNodes = CopyBools(XNodeFixed);
  // Flags may be fewer than the nodes; they are filled up first so that position i + 1 exists in
  // them.
  if (fixedNodes.Length() < XNodes.Length()) fixedNodes.SetLength(XNodes.Length());
  XNodeFixed = InsertAt(fixedNodes, i + 1, false);
  // Both halves of the split column keep its values: x = 5 in nodes 0, 10, 20 gives 0, 5, 10, 20,
  // where columns 0 and 1 carry what column 0 held.
  for (int L = 0; L < ValueLayers.Length(); ++L)
    ValueLayers[L] = InsertColumnCopy(ValueLayers[L], i);
  Selected = InsertColumnCopy(Selected, i);
  Fixed = InsertColumnCopy(Fixed, i);
  Bounds = InsertColumnCopy(Bounds, i);
  if (HasOtherParameter) {
    OtherValues = InsertColumnCopy(OtherValues, i);
    OtherBounds = InsertColumnCopy(OtherBounds, i);
  }
  SetXNodes(nodes.Length(), &nodes);
  // Must follow SetXNodes, because the surface is sampled at the new nodes.
  UpdateTopography();
  if (redraw) DrawCells();
  Fire(OnAfterChangingParameter);
}

// Takes a depth on the flat mesh, not a drawn z. The surface depends on the x nodes alone, so no
// topography update is needed.
void ModelSectionData::InsertZNode(bool redraw, double depth) {
  int j = -1;
  for (int k = 0; k + 1 < ZNodes.Length(); ++k)
    if (ZNodes[k] < depth && depth < ZNodes[k + 1]) {
      j = k;
      break;
    }
  if (j < 0) return;
  const arofdoubleM nodes = InsertAt(ZNodes, j + 1, depth);
  for (int L = 0; L < ValueLayers.Length(); ++L) ValueLayers[L] = InsertRowCopy(ValueLayers[L], j);
  Selected = InsertRowCopy(Selected, j);
  Fixed = InsertRowCopy(Fixed, j);
  Bounds = InsertRowCopy(Bounds, j);
  if (HasOtherParameter) {
    OtherValues = InsertRowCopy(OtherValues, j);
    OtherBounds = InsertRowCopy(OtherBounds, j);
  }
  SetZNodes(nodes.Length(), &nodes);
  if (redraw) DrawCells();
  Fire(OnAfterChangingParameter);
}

void ModelSectionData::InsertZNodeAtCursor(bool redraw, double z) {
  const int c = CursorColumn;
  if (c < 0 || c + 1 >= XNodes.Length()) return;
  InsertZNode(redraw,
              LinInterp(CursorX, XNodes[c], XNodes[c + 1], DepthFromZ(c, z), DepthFromZ(c + 1, z)));
}

void ModelSectionData::RemoveXNode(int i, bool redraw) {
  // The outer nodes stay, and LastColumn > 1 asks for at least three columns, so two remain after
  // the removal.
  if (!(i > 0 && i < LastColumn + 1 && LastColumn > 1 && i < XNodes.High())) return;
  const arofdoubleM nodes = DeleteAt(XNodes, i);
  XNodeFixed = DeleteAt(XNodeFixed, i);
  // Value layers get the plain mean of the two joined columns, whatever their widths; the arrays
  // below keep the left column's entries.
  for (int L = 0; L < ValueLayers.Length(); ++L)
    ValueLayers[L] = RemoveColumn(ValueLayers[L], i, true);
  Selected = RemoveColumn(Selected, i, false);
  Fixed = RemoveColumn(Fixed, i, false);
  Bounds = RemoveColumn(Bounds, i, false);
  if (HasOtherParameter) {
    OtherValues = RemoveColumn(OtherValues, i, false);
    OtherBounds = RemoveColumn(OtherBounds, i, false);
  }
  // Shortened together with the nodes so that handlers fired by SetXNodes find one surface depth
  // per node; UpdateTopography then computes it anew.
  SurfaceDepth = DeleteAt(SurfaceDepth, i);
  SetXNodes(nodes.Length(), &nodes);
  UpdateTopography();
  if (redraw) DrawCells();
  Fire(OnAfterChangingParameter);
}

void ModelSectionData::RemoveZNode(int j, bool redraw) {
  // As for columns, the top and bottom lines stay and at least two rows remain.
  if (!(j > 0 && j < LastRow + 1 && LastRow > 1 && j < ZNodes.High())) return;
  const arofdoubleM nodes = DeleteAt(ZNodes, j);
  for (int L = 0; L < ValueLayers.Length(); ++L)
    ValueLayers[L] = RemoveRow(ValueLayers[L], j, true);
  Selected = RemoveRow(Selected, j, false);
  Fixed = RemoveRow(Fixed, j, false);
  Bounds = RemoveRow(Bounds, j, false);
  if (HasOtherParameter) {
    OtherValues = RemoveRow(OtherValues, j, false);
    OtherBounds = RemoveRow(OtherBounds, j, false);
  }
  SetZNodes(nodes.Length(), &nodes);
  if (redraw) DrawCells();
  Fire(OnAfterChangingParameter);
}

void ModelSectionData::ThinColumns() {
  // Midpoints come from the nodes as they were, since XNodes grows with each insertion: 0, 10, 20
  // becomes 0, 5, 10, 15, 20.
  const arofdoubleM before = CopyDoubles(XNodes);
  for (int k = 0; k + 1 < before.Length(); ++k) InsertXNode(false, (before[k] + before[k + 1]) / 2);
  UpdateTopography();
  RepaintImage();
  Fire(OnAfterChangingParameter);
}

void ModelSectionData::ThinRows() {
  const arofdoubleM before = CopyDoubles(ZNodes);
  for (int k = 0; k + 1 < before.Length(); ++k) InsertZNode(false, (before[k] + before[k + 1]) / 2);
  if (HasTopography) UpdateTopography();
  RepaintImage();
  Fire(OnAfterChangingParameter);
}

void ModelSectionData::ThickenColumns() {
  // Of the free nodes every second one goes; the first and the last stay.
  for (int i = 0; i < XNodes.High(); ++i)
    if (!(i < XNodeFixed.Length() && XNodeFixed[i])) RemoveXNode(i, false);
  UpdateTopography();
  DrawCells();
  Fire(OnAfterChangingParameter);
}

void ModelSectionData::ThickenRows() {
  // Skips in the same way: nodes 0, 1, 2, 3, 4 become 0, 2, 4. High() is read anew on each pass
  // because the array shrinks.
  for (int i = 1; i < ZNodes.High(); ++i) RemoveZNode(i, false);
  UpdateTopography();
  DrawCells();
  Fire(OnAfterChangingParameter);
}

void ModelSectionData::HandleDepthMeshMenu(MeshMenuCommand command) {
  if (ReadOnly) return;
  // Node indices may change below, so a drag in progress is ended first.
  Dragging = false;
  const int n = ZNodes.Length();
  switch (command) {
    case MeshMenuCommand::SetMaximum: {
      if (n < 2) return;
      const double previous = ZNodes[n - 2];
      double depth = NoValue;
      // Asked again until the depth lies below the node above it; Cancel keeps the mesh.
      for (;;) {
        const std::optional<std::string> answer = platform::InputBox(
            ModelCaption(ModelText::SetMaxDepth),
            std::string(ModelCaption(ModelText::EnterValueAbove)) + FormatValue(previous, 0, true),
            FormatValue(ZNodes[n - 1], 0, true));
        // Leaves before anything is changed, so no history state is saved either.
        if (!answer) return;
        depth = StrToValue(*answer);
        if (depth != NoValue && depth > previous) break;
      }
      arofdoubleM nodes = CopyDoubles(ZNodes);
      nodes[n - 1] = depth;
      // The bottom line lies below the deepest surface point: a depth of 50 with MaxSurfaceDepth 8
      // gives ZMax = 58. It is set before SetZNodes, which derives ZRange from it.
      ZMax = depth + MaxSurfaceDepth;
      ZRange = ZMax - ZMin;
      UpdateExtentSeries();
      SetZNodes(n, &nodes);
      UpdateTopography();
      RepaintImage();
      SaveHistoryState();
      break;
    }
    case MeshMenuCommand::Redivide:
      // Without a source the same number of nodes is spaced evenly, so the value grids still fit
      // and each row keeps its values.
      SetZNodes(n);
      RepaintImage();
      SaveHistoryState();
      break;
    case MeshMenuCommand::ThickMesh:
      ThickenRows();
      SaveHistoryState();
      break;
    case MeshMenuCommand::ThinMesh:
      ThinRows();
      SaveHistoryState();
      break;
  }
}

void ModelSectionData::HandleColumnMeshMenu(MeshMenuCommand command) {
  if (ReadOnly) return;
  Dragging = false;
  switch (command) {
    case MeshMenuCommand::SetMaximum:
      // Returns rather than breaks, so that no history state is saved for a command that did
      // nothing.
      return;  // the column menu has none
    case MeshMenuCommand::Redivide:
      // Without a source the fixed nodes keep their places and the nodes between them are spaced
      // evenly.
      SetXNodes(XNodes.Length());
      UpdateTopography();
      RepaintImage();
      break;
    case MeshMenuCommand::ThickMesh:
      ThickenColumns();
      break;
    case MeshMenuCommand::ThinMesh:
      ThinColumns();
      break;
  }
  SaveHistoryState();
}

}  // namespace qv
