/*
 * Turns mouse presses, moves and releases into cell edits, selections and mesh changes according
 * to EditMode. ToolPress chooses the action and sets Dragging, ToolMove continues it, and
 * ToolRelease completes it and clears Dragging. CursorX and CursorZ must be set before a call,
 * while ToolMove keeps CursorColumn and CursorRow in step with them. Ctrl can replace the mode for
 * a single stroke, with SavedMode and RestoreMode bringing the earlier one back.
 */
#include "sections/model_section_data.h"

// The edit tools on the mouse: what a press, a move and a release in the cells region
// do in each edit mode. The chart converts the mouse to model coordinates, sets the
// region and opens the menus; everything else happens here.
namespace qv {
namespace {

// The column is tested before grid[column] is read, and the row against that column's own length.
template <class Grid>
bool InGrid(const Grid& grid, int column, int row) {
  return column >= 0 && column < grid.Length() && row >= 0 && row < grid[column].Length();
}

}  // namespace

void ModelSectionData::ToolPress(const ShiftState& shift) {
  if (ReadOnly || LastColumn < 1 || LastRow < 1) return;
  PressedButton = shift.Right && !shift.Left ? 1 : 0;
  // Alt with the right button leaves the mode alone here but marks it for restoring, so a mode set
  // before the release does not outlast it.
  if (shift.Alt && shift.Right) {
    SavedMode = EditMode;
    RestoreMode = true;
  } else if (shift.Ctrl) {
    SavedMode = EditMode;
    RestoreMode = true;
    EditMode = 6;
  }
  const int c = CursorColumn, r = CursorRow;
  const bool validCell = InGrid(Selected, c, r);
  const bool selected = validCell && Selected[c][r];
  const bool leftOnly = shift.Only(false, true, false);

  if (EditMode == 3) {
    if (leftOnly && validCell) {
      Dragging = true;
      // An unused wand or an unselected cell starts from WandTolerance; a press on a selected cell
      // carries on with WandCurrent as it stands.
      if (WandCurrent == -1.0 || !selected) WandCurrent = WandTolerance;
      ClearPolygon();
      SelectByShape(c, r, SelectStart, SelectEnd, EditPolygon, WandCurrent, 0);
    }
    return;
  }
  // A press in another mode marks the wand as unused, so its next press starts from WandTolerance
  // again.
  WandCurrent = -1.0;
  switch (EditMode) {
    case 9: {
      int kind = -1;
      MeshLineIndex = NearestMeshLine(kind, CursorZ, CursorX);
      MeshLineKind = kind;
      // A negative index means that no mesh line was found, and then there is nothing to drag.
      Dragging = MeshLineIndex >= 0;
      break;
    }
    case 7:
    case 8: {
      if (!leftOnly) break;
      int kind = -1;
      const int index = NearestMeshLine(kind, CursorZ, CursorX);
      if (index < 0) break;
      if (EditMode == 7) {
        // Near a horizontal line a vertical one goes in, and the other way round.
        if (kind == 1)
          InsertXNode(true, CursorX);
        else
          InsertZNodeAtCursor(true, CursorZ);
      } else if (kind == 0) {
        RemoveXNode(index, true);
      } else {
        RemoveZNode(index, true);
      }
      // An insertion or removal is complete at the press, so it is saved here. Dragging is not set
      // by it, which keeps ToolRelease from saving a second state.
      SaveHistoryState();
      break;
    }
    case 2:
      if (!shift.Left || !validCell) break;
      Dragging = true;
      ClearPolygon();
      AddPolygonPoint({c, r});
      SelectStart = SelectEnd = IntPoint{c, r};
      break;
    case 4:
    case 5:
      if (!validCell) break;
      Dragging = true;
      SelectStart = SelectEnd = IntPoint{c, r};
      break;
    case 6: {
      if (!selected) break;
      const bool ctrlLeft = shift.Ctrl && !shift.Shift && !shift.Alt && shift.Left && !shift.Right;
      const bool ctrlRight = shift.Ctrl && !shift.Shift && !shift.Alt && shift.Right && !shift.Left;
      if (ctrlLeft || ctrlRight) {
        Dragging = true;
        LiftSelection(ctrlLeft, true);
      } else {
        // Any other combination ends the drag at once.
        Dragging = false;
        if (RestoreMode) EditMode = SavedMode;
        RestoreMode = false;
      }
      break;
    }
    case 1:
      if (!validCell) break;
      // Set before the buttons are sorted out; ToolRelease relies on it to save one state for the
      // whole stroke.
      Dragging = true;
      if (leftOnly) {
        // A press on a selected cell changes the whole selection, a press elsewhere only the one
        // cell.
        if (selected)
          ChangeSelection(0, CursorValue);
        else
          ChangeCell(c, r, 0, 0.0);
      } else if (shift.Only(true, true, false) || shift.Only(true, false, true)) {
        const int kind = shift.Left ? 1 : 2;
        if (selected)
          ChangeSelection(kind, NoValue);
        else
          ChangeCell(c, r, kind, AlterationPercent);
      }
      break;
    default:
      break;
  }
}

void ModelSectionData::ToolMove(const ShiftState& shift) {
  if (ReadOnly || LastColumn < 1 || LastRow < 1) return;
  const int oldColumn = CursorColumn, oldRow = CursorRow;
  int c = -1, r = -1;
  bool changed = false;
  // Only a different, existing cell moves the cursor; off the cells the last one is kept.
  if (CellAt(CursorX, CursorZ, c, r) && c >= 0 && r >= 0 && (c != CursorColumn || r != CursorRow)) {
    CursorColumn = c;
    CursorRow = r;
    changed = true;
  }
  c = CursorColumn;
  r = CursorRow;
  const bool validCell = InGrid(Selected, c, r);
  if (Region == SectionRegion::Cells && validCell) {
    const bool selected = Selected[c][r];
    switch (EditMode) {
      case 9:
        if (Dragging) {
          if (MeshLineKind == 0)
            MoveXNode(MeshLineIndex, CursorX);
          else
            MoveZNode(MeshLineIndex, CursorZ);
        } else {
          int kind = -1;
          MeshLineIndex = NearestMeshLine(kind, CursorZ, CursorX);
          MeshLineKind = kind;
        }
        break;
      case 7:
      case 8: {
        int kind = -1;
        MeshLineIndex = NearestMeshLine(kind, CursorZ, CursorX);
        MeshLineKind = kind;
        break;
      }
      case 6:
        // Movement within one cell is skipped, as the target of the move is a whole cell.
        if (Dragging && (c != SelectEnd.x || r != SelectEnd.y)) {
          SelectEnd = IntPoint{c, r};
          MoveSelection(SelectStart, SelectEnd);
        }
        break;
      case 2:
        if (Dragging) {
          AddPolygonPoint({c, r});
          SelectEnd = IntPoint{c, r};
          SelectByShape(c, r, SelectStart, SelectEnd, EditPolygon, WandTolerance,
                        shift.Shift ? -3 : 3);
        }
        break;
      case 4:
      case 5:
        if (Dragging) {
          SelectEnd = IntPoint{c, r};
          // Mode 5 is the rectangle (shape 4), mode 4 the ellipse (shape 5).
          const int kind = EditMode == 5 ? 4 : 5;
          SelectByShape(c, r, SelectStart, SelectEnd, EditPolygon, WandTolerance,
                        shift.Shift ? -kind : kind);
        }
        break;
      case 1:
        if (!Dragging) break;
        // The button noted at the press decides which changes the stroke can make. The plain left
        // button also paints selected cells, while the percent changes pass over them.
        if (PressedButton == 0) {
          if (shift.Only(false, true, false))
            ChangeCell(c, r, 0, 0.0);
          else if (shift.Only(true, true, false) && !selected)
            ChangeCell(c, r, 1, AlterationPercent);
        } else {
          if (shift.Only(true, false, true) && !selected) {
            ChangeCell(c, r, 2, AlterationPercent);
          } else if (shift.Only(false, false, true)) {
            // The right button picks the value under the mouse.
            const double v = CellValue(c, r);
            if (v != CursorValue) {
              CursorValue = v;
              ShowCursorValue(CursorValue);
            }
          }
        }
        break;
      default:
        break;
    }
  }
  // The cell left behind is redrawn before the frame goes round the new one; without a change of
  // cell neither is needed.
  if (changed) {
    RefreshCell(oldColumn, oldRow);
    DrawCursorFrame(CursorColumn, CursorRow);
  }
}

// Completes the drag begun by ToolPress. Modes 2 to 5 work on the selection and save no state
// here, while modes 1, 6 and 9 save one per drag.
void ModelSectionData::ToolRelease() {
  LayerHitKind = -1;
  if (Dragging && EditMode == 6) {
    // A move ends wherever the mouse is let go: the floating cells never stay on
    // their overlay.
    if (InGrid(Selected, CursorColumn, CursorRow)) SelectEnd = IntPoint{CursorColumn, CursorRow};
    MoveSelection(SelectStart, SelectEnd);
    // The moved cells are merged before the state is saved, so the snapshot holds them in their
    // final place.
    MergeValueLayers();
    DrawCells();
    SaveHistoryState();
    Fire(OnAfterChangingParameter);
  } else if (Dragging && EditMode == 1) {
    // One undo step per stroke, also for a stroke let go outside the cells.
    Fire(OnAfterChangingParameter);
    // Saved after the event, so changes its handler makes to the model belong to the same undo
    // step.
    SaveHistoryState();
  } else if (Dragging && EditMode == 9) {
    Fire(OnChangingGrid);
    SaveHistoryState();
  }
  // The mode is restored only now, because the branches above test the mode the stroke ran in.
  if (RestoreMode) {
    EditMode = SavedMode;
    RestoreMode = false;
  }
  Dragging = false;
}

}  // namespace qv
