/*
 * Writes cell values, selection marks and fixed marks into the section's grids and keeps the
 * picture in step: the data changes first, then the cells concerned are repainted and the image
 * published. Selection edits and the Insert and Delete keys go through ChangeCell, while lifting
 * and moving write the current layer directly and smoothing writes layer 0. A move relies on an
 * earlier lift, because LiftSelection records the cells and values that MoveSelection puts down at
 * an offset.
 */
#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "numeric/array_helpers.h"
#include "sections/model_section_data.h"

// Editing the cells of a model section: the edit tool's changes, the selection as a
// whole (reset, move, smooth), the cursor frame and the keys.
namespace qv {
namespace {

// The column is tested before grid[column] is touched, and the row against that column's own
// length, so columns of unequal length are handled.
template <class Grid>
bool InGrid(const Grid& grid, int column, int row) {
  return column >= 0 && column < grid.Length() && row >= 0 && row < grid[column].Length();
}

// Flips every channel of a pixel, so the frame shows on any colour and a second
// inversion takes it away.
void InvertPixel(RasterImage& image, int x, int y) {
  if (x < 0 || y < 0 || x >= image.Width || y >= image.Height) return;
  // Three bytes per pixel, row after row: in a picture 10 wide, pixel (2, 1) starts at byte (1·10
  // + 2)·3 = 36. The cast comes before the product so that it is not formed in int.
  const std::size_t at = (static_cast<std::size_t>(y) * image.Width + x) * 3;
  for (int k = 0; k < 3; ++k)
    image.Rgb[at + k] = static_cast<std::uint8_t>(255 - image.Rgb[at + k]);
}

// The pixels of the line from (x0, y0) to (x1, y1), one per column of a flat line and
// one per row of a steep one, added to `pixels`.
void LinePixels(int x0, int y0, int x1, int y1, std::set<std::pair<int, int>>& pixels) {
  const int dx = x1 - x0, dy = y1 - y0;
  // The longer direction sets the step count, which leaves no gaps: (0, 0) to (4, 2) takes 4 steps
  // and gives (0,0), (1,1), (2,1), (3,2), (4,2).
  const int steps = std::max(std::abs(dx), std::abs(dy));
  // A line of one point would divide 0 by 0 below.
  if (steps == 0) {
    pixels.insert({x0, y0});
    return;
  }
  for (int k = 0; k <= steps; ++k) {
    const int x = x0 + static_cast<int>(std::lround(static_cast<double>(dx) * k / steps));
    const int y = y0 + static_cast<int>(std::lround(static_cast<double>(dy) * k / steps));
    pixels.insert({x, y});
  }
}

}  // namespace

// Kind 0 writes CursorValue and ignores `percent`; kinds 1 and 2 raise and lower the cell by that
// share of its present value. The cell is repainted only when SetCellValue reports a change, and
// that report is the result.
bool ModelSectionData::ChangeCell(int column, int row, int kind, double percent) {
  if (ValueLayers.IsEmpty() || !InGrid(ValueLayers[0], column, row)) return false;
  const double v = CellValue(column, row);
  double value = 0.0;
  switch (kind) {
    case 0:
      value = CursorValue;
      break;
    case 1:
      // Relative to the value now in the cell, so raising and then lowering does not return to the
      // start: 50 raised by 10 percent is 55, and 55 lowered by 10 percent is 49.5.
      value = v + percent * v / 100.0;
      break;
    case 2:
      value = v - percent * v / 100.0;
      break;
    default:
      return false;
  }
  const bool changed = SetCellValue(column, row, value);
  if (changed) RefreshCell(column, row);
  return changed;
}

void ModelSectionData::ChangeSelection(int kind, double skipValue) {
  for (int c = 0; c < Selected.Length(); ++c)
    for (int r = 0; r < Selected[c].Length(); ++r)
      if (Selected[c][r] && CellValue(c, r) != skipValue) ChangeCell(c, r, kind, AlterationPercent);
}

// Only the last point is compared, so a repeated click adds nothing but the polygon may still come
// back to an earlier point.
bool ModelSectionData::AddPolygonPoint(IntPoint point) {
  if (!EditPolygon.IsEmpty() && EditPolygon.back().x == point.x && EditPolygon.back().y == point.y)
    return false;
  EditPolygon.Append(point);
  return true;
}

void ModelSectionData::RemoveSelection() {
  EditPolygon = pointarray();
  bool any = false;
  for (int c = 0; c < Selected.Length(); ++c)
    for (int r = 0; r < Selected[c].Length(); ++r)
      if (Selected[c][r]) {
        // Cleared before the redraw, because painting reads this flag to decide on the hatching.
        Selected[c][r] = false;
        RedrawCell(c, r);
        any = true;
      }
  if (any) PublishImage();
}

void ModelSectionData::LiftSelection(bool cut, bool addOverlay) {
  SelectStart = SelectEnd = IntPoint{CursorColumn, CursorRow};
  // Emptied before the layer check, so a lift without a valid layer leaves nothing for a later
  // move.
  LiftedCells = LiftedCellArray();
  if (ValueLayers.IsEmpty() || CurrentLayer < 0 || CurrentLayer >= ValueLayers.Length()) return;
  const ararofdoubleM& current = ValueLayers[CurrentLayer];
  for (int c = 0; c < Selected.Length(); ++c)
    for (int r = 0; r < Selected[c].Length(); ++r) {
      if (!Selected[c][r] || !InGrid(current, c, r)) continue;
      // The value is recorded before a cut overwrites the cell.
      LiftedCells.Append(LiftedCell{c, r, CellValue(c, r)});
      if (cut) {
        current[c][r] = HalfspaceValue;
        RedrawCell(c, r);
      }
    }
  PublishImage();
  if (addOverlay) AddValueLayer();
}

void ModelSectionData::MoveSelection(IntPoint from, IntPoint to) {
  if (ValueLayers.IsEmpty() || CurrentLayer < 0 || CurrentLayer >= ValueLayers.Length()) return;
  const ararofdoubleM& current = ValueLayers[CurrentLayer];
  const int dx = to.x - from.x, dy = to.y - from.y;
  std::set<std::pair<int, int>> targets;
  for (const LiftedCell& cell : LiftedCells) {
    // The offset applies to the place where the cell was lifted, not to its last position, so
    // repeated moves do not add up: a cell lifted at (3, 2) and moved from (5, 5) to (7, 4) lands
    // on (5, 1). One that falls outside the grid is not placed but stays in LiftedCells.
    const int c = cell.Column + dx, r = cell.Row + dy;
    if (InGrid(current, c, r) && InGrid(Selected, c, r)) targets.insert({c, r});
  }
  // Cells the selection leaves take the half-space value; those it still covers are skipped and
  // get their value in the next loop.
  for (int c = 0; c < Selected.Length(); ++c)
    for (int r = 0; r < Selected[c].Length(); ++r)
      if (Selected[c][r] && !targets.count({c, r})) {
        if (InGrid(current, c, r)) current[c][r] = HalfspaceValue;
        Selected[c][r] = false;
        RedrawCell(c, r);
      }
  for (const LiftedCell& cell : LiftedCells) {
    const int c = cell.Column + dx, r = cell.Row + dy;
    if (!targets.count({c, r})) continue;
    Selected[c][r] = true;
    current[c][r] = cell.Value;
    RedrawCell(c, r);
  }
  PublishImage();
}

void ModelSectionData::SmoothSelection() {
  if (ValueLayers.IsEmpty()) {
    DrawCells();
    return;
  }
  ararofdoubleM p = CopyDoubleMatrix(ValueLayers[0]);
  const int columns = p.Length();
  const int rows = columns > 0 ? p[0].Length() : 0;
  for (int c = 1; c < columns; ++c)
    if (p[c].Length() != rows) return;  // a ragged grid is no mesh
  // Averaging logarithms gives a geometric mean: 1, 1, 1, 1 and 100000 average to 10 instead of
  // about 20001.
  bool logarithmic = ScaleMode == 1;
  // A value at or below 0 has no logarithm: such a model is smoothed linearly.
  for (int c = 0; c < columns && logarithmic; ++c)
    for (int r = 0; r < rows; ++r)
      if (!(p[c][r] > 0.0)) logarithmic = false;
  if (logarithmic) p = LnDoubleMatrix(p);
  for (int pass = 0; pass < 4; ++pass) {
    // Each pass reads p and writes a new matrix, so the result does not depend on the order in
    // which cells are visited.
    ararofdoubleM q = MakeMatrix<arofdoubleM>(columns, rows);
    for (int c = 0; c < columns; ++c)
      for (int r = 0; r < rows; ++r) {
        // At an edge the cell stands in for its missing neighbour: a corner of 10 beside 20 and 30
        // becomes (3·10 + 20 + 30)/5 = 16.
        const int cl = std::max(c - 1, 0), cr = std::min(c + 1, columns - 1);
        const int ru = std::max(r - 1, 0), rd = std::min(r + 1, rows - 1);
        q[c][r] = (p[c][r] + p[cl][r] + p[cr][r] + p[c][ru] + p[c][rd]) / 5.0;
      }
    p = q;
  }
  if (logarithmic) p = ExpDoubleMatrix(p);
  // Unselected cells contribute to the averages but keep their own values.
  const ararofdoubleM& model = ValueLayers[0];
  for (int c = 0; c < columns; ++c)
    for (int r = 0; r < rows; ++r)
      if (InGrid(Selected, c, r) && Selected[c][r]) model[c][r] = p[c][r];
  DrawCells();
}

void ModelSectionData::DrawCursorFrame(int column, int row) {
  if (ReadOnly || column < 0 || row < 0 || column > LastColumn || row > LastRow ||
      column + 1 >= XNodes.Length() || row + 1 >= ZNodes.Length())
    return;
  // Set and reported before the picture is checked, so both happen in smooth mode or without a
  // picture too.
  CursorCellValue = CellValue(column, row);
  if (OnCursorCell)
    OnCursorCell(XNodes[column], XNodes[column + 1], NodeZ(column, row), NodeZ(column + 1, row),
                 NodeZ(column, row + 1), NodeZ(column + 1, row + 1));
  if (SmoothMode || ModelImage.Width <= 0 || ModelImage.Height <= 0) return;
  CellCorners k = CornersOfCell(column, row);
  // The frame lies inside the cell, clear of its outline. Without the mesh, cells are painted a
  // pixel short at the right and bottom, so the frame shrinks once more there: edges 10 and 20
  // give 11 to 19 with the mesh and 11 to 18 without.
  ++k.XLeft;
  --k.XRight;
  ++k.TopLeft;
  ++k.TopRight;
  --k.BottomLeft;
  --k.BottomRight;
  if (!MeshVisible) {
    --k.XRight;
    --k.BottomLeft;
    --k.BottomRight;
  }
  if (k.XRight - k.XLeft < 1 || k.BottomLeft - k.TopLeft < 1 || k.BottomRight - k.TopRight < 1)
    return;
  // Each pixel of the outline is inverted once, corners included.
  std::set<std::pair<int, int>> pixels;
  LinePixels(k.XLeft, k.TopLeft, k.XRight, k.TopRight, pixels);
  LinePixels(k.XRight, k.TopRight, k.XRight, k.BottomRight, pixels);
  LinePixels(k.XRight, k.BottomRight, k.XLeft, k.BottomLeft, pixels);
  LinePixels(k.XLeft, k.BottomLeft, k.XLeft, k.TopLeft, pixels);
  for (const auto& [x, y] : pixels) InvertPixel(ModelImage, x, y);
  PublishImage();
}

void ModelSectionData::HandleKeyDown(SectionKey key) {
  if (ReadOnly || CursorColumn < 0 || CursorRow < 0 || CursorColumn > LastColumn ||
      CursorRow > LastRow)
    return;
  const int c = CursorColumn, r = CursorRow;
  // Repainting the old cell (c, r) wipes its frame before the new one is drawn.
  const auto moveCursor = [&](int column, int row) {
    CursorColumn = column;
    CursorRow = row;
    RefreshCell(c, r);
    DrawCursorFrame(column, row);
  };
  const bool selected = InGrid(Selected, c, r) && Selected[c][r];
  switch (key) {
    case SectionKey::Left:
      if (c >= 1) moveCursor(c - 1, r);
      break;
    case SectionKey::Right:
      if (c < LastColumn) moveCursor(c + 1, r);
      break;
    case SectionKey::Up:
      if (Region == SectionRegion::Cells && r >= 1) moveCursor(c, r - 1);
      if (Region == SectionRegion::ColorBar) {
        CursorValue *= 1.1;
        ShowCursorValue(CursorValue);
      }
      break;
    case SectionKey::Down:
      if (Region == SectionRegion::Cells && r < LastRow) moveCursor(c, r + 1);
      if (Region == SectionRegion::ColorBar) {
        CursorValue /= 1.1;
        ShowCursorValue(CursorValue);
      }
      break;
    case SectionKey::Insert:
    case SectionKey::Delete: {
      const double kept = CursorValue;
      // Kind 0 writes CursorValue, so Delete lends it the half-space value for the edit; the
      // user's value is put back before the history is saved and the event fires.
      if (key == SectionKey::Delete) CursorValue = HalfspaceValue;
      // Cells already at the value written are left alone.
      if (selected)
        ChangeSelection(0, CursorValue);
      else
        ChangeCell(c, r, 0, 0.0);
      CursorValue = kept;
      SaveHistoryState();
      Fire(OnAfterChangingParameter);
      break;
    }
    case SectionKey::F:
      if (InGrid(Fixed, c, r)) {
        Fixed[c][r] = !Fixed[c][r];
        RefreshCell(c, r);
      }
      break;
    case SectionKey::S:
      if (InGrid(Selected, c, r)) {
        Selected[c][r] = !Selected[c][r];
        RefreshCell(c, r);
      }
      break;
    case SectionKey::V:
      RemoveSelection();
      break;
    case SectionKey::X:
      SelectByShape(c, r, SelectStart, SelectEnd, EditPolygon, WandTolerance, 6);
      break;
    case SectionKey::Z:
      CursorValue = CursorCellValue;
      ShowCursorValue(CursorValue);
      break;
    case SectionKey::Other:
      break;
  }
}

}  // namespace qv
