/*
 * Builds the popup menus of a section and carries out the commands of the cells and common menus.
 * A right press outside the plot goes to ShowRegionMenu, which picks a menu by Region; the mouse
 * code opens CellsMenu itself. Both call SetMenuChecks first, which copies EditMode and the
 * display switches into the check marks. A chosen item runs its handler, which changes the
 * section's state, and a tool item just stores its number in EditMode. SetMenuChecks finds items
 * by position, so BuildMenus must have run and the two must agree on the order of the items.
 */
#include <QAction>
#include <QApplication>

#include "sections/section_captions.h"
#include "sections/ui/cell_setup.h"
#include "sections/ui/chart_preview_opener.h"
#include "sections/ui/model_section.h"
#include "sections/ui/model_setup.h"

// The popup menus of a model section: the cells, the common options above the plot,
// the colour bar and the two mesh strips, with their captions in the program's
// language, and the handlers of the cells and common menus.
namespace qv {
namespace {

QString Text(ModelText text) {
  return QString::fromUtf8(ModelCaption(text));
}

}  // namespace

// Meant to run once per section: the menus are children of the section and go with it, but a
// second call would add a second set beside the first. Adding, removing or moving an item or a
// separator shifts the positions that SetMenuChecks uses.
void TTModelSection2d::BuildMenus() {
  // The menu is the context object of the connection, so the handler is disconnected when the menu
  // is destroyed. The action is returned so that a caller can make it checkable or hide it.
  const auto add = [](QMenu* menu, ModelText text, auto handler) {
    QAction* action = menu->addAction(Text(text));
    QObject::connect(action, &QAction::triggered, menu, handler);
    return action;
  };
  CellsMenu = new QMenu(this);
  add(CellsMenu, ModelText::DisplayCellSetup,
      [this] { HandleCellsMenu(CellsCommand::DisplayCellSetup); });
  add(CellsMenu, ModelText::CellToCursorValue,
      [this] { HandleCellsMenu(CellsCommand::CellToCursorValue); });
  add(CellsMenu, ModelText::EditMode, [this] {
    HandleCellsMenu(CellsCommand::EditMode);
  })->setCheckable(true);
  CellsMenu->addSeparator();
  SelectionMenu = CellsMenu->addMenu(Text(ModelText::Selection));
  // The numbers given to HandleSelectionMenu are EditMode values, except 0 and -1, which stand for
  // commands done at once.
  add(SelectionMenu, ModelText::FreeFormSelection, [this] {
    HandleSelectionMenu(2);
  })->setCheckable(true);
  add(SelectionMenu, ModelText::RectangularSelection, [this] {
    HandleSelectionMenu(5);
  })->setCheckable(true);
  QAction* ellipse =
      add(SelectionMenu, ModelText::EllepticalSelection, [this] { HandleSelectionMenu(4); });
  ellipse->setCheckable(true);
  // A hidden action still counts in actions(), so this one keeps position 2 and the magic wand
  // stays at position 3.
  ellipse->setVisible(false);
  add(SelectionMenu, ModelText::MagicWand, [this] { HandleSelectionMenu(3); })->setCheckable(true);
  SelectionMenu->addSeparator();
  add(SelectionMenu, ModelText::RemoveSelection, [this] { HandleSelectionMenu(0); });
  add(SelectionMenu, ModelText::SmoothSelection, [this] { HandleSelectionMenu(-1); });
  MeshToolMenu = CellsMenu->addMenu(Text(ModelText::MeshOptions));
  add(MeshToolMenu, ModelText::AddColumnRow, [this] { HandleMeshToolMenu(7); })->setCheckable(true);
  add(MeshToolMenu, ModelText::RemoveColumnRow, [this] {
    HandleMeshToolMenu(8);
  })->setCheckable(true);
  add(MeshToolMenu, ModelText::ResizeColumnRow, [this] {
    HandleMeshToolMenu(9);
  })->setCheckable(true);
  CellsMenu->addSeparator();
  add(CellsMenu, ModelText::ClearModel, [this] { HandleCellsMenu(CellsCommand::ClearModel); });
  add(CellsMenu, ModelText::ClearParameters,
      [this] { HandleCellsMenu(CellsCommand::ClearParameters); });

  CommonMenu = new QMenu(this);
  add(CommonMenu, ModelText::DisplayModelMesh, [this] {
    HandleCommonMenu(CommonCommand::DisplayMesh);
  })->setCheckable(true);
  add(CommonMenu, ModelText::DisplayObjectsBorder, [this] {
    HandleCommonMenu(CommonCommand::DisplayBorders);
  })->setCheckable(true);
  add(CommonMenu, ModelText::CommonSetup, [this] { HandleCommonMenu(CommonCommand::Setup); });
  add(CommonMenu, ModelText::DisplayColorBar, [this] {
    HandleCommonMenu(CommonCommand::DisplayColorBar);
  })->setCheckable(true);
  add(CommonMenu, ModelText::ZoomScroll, [this] {
    HandleCommonMenu(CommonCommand::ZoomScroll);
  })->setCheckable(true);
  QAction* printPreview = add(CommonMenu, ModelText::PrintPreview,
                              [this] { HandleCommonMenu(CommonCommand::PrintPreview); });
  // The menu is built once, while the preview opener may be set or removed later, so the item is
  // enabled or greyed each time the menu is about to show.
  connect(CommonMenu, &QMenu::aboutToShow, this,
          [printPreview] { printPreview->setEnabled(bool(CurrentChartPreviewOpener())); });

  ColorBarMenu = new QMenu(this);
  // The outer lambda uses the local add by reference, which is fine during the build. The handler
  // inside outlives this method and therefore copies this and the command.
  const auto bar = [&](ModelText text, ColorBarCommand command) {
    return add(ColorBarMenu, text, [this, command] { HandleColorBarMenu(command); });
  };
  bar(ModelText::ColorBarSetup, ColorBarCommand::Setup);
  bar(ModelText::SetRange, ColorBarCommand::SetRange);
  // This item and the next are hidden but hold positions 2 and 3, which puts the log scale at
  // position 6, counting the separator.
  bar(ModelText::SetMaximum, ColorBarCommand::SetMaximum)->setVisible(false);
  bar(ModelText::SetIncrementalFactor, ColorBarCommand::SetIncrementalFactor)->setVisible(false);
  bar(ModelText::Automatic, ColorBarCommand::Automatic);
  ColorBarMenu->addSeparator();
  bar(ModelText::LogScale, ColorBarCommand::LogScale)->setCheckable(true);
  ColorBarMenu->addSeparator();
  bar(ModelText::SetHalfspaceItem, ColorBarCommand::SetHalfspace);
  bar(ModelText::SetCursorValueItem, ColorBarCommand::SetCursorValue);
  bar(ModelText::ColorsAsHistogram, ColorBarCommand::ColorsAsHistogram)->setCheckable(true);
  QAction* smooth = bar(ModelText::SmoothMode, ColorBarCommand::SmoothMode);
  smooth->setCheckable(true);
  smooth->setVisible(false);

  // Both mesh strips share one set of commands; depth, copied into the handler, decides which
  // strip the command acts on.
  const auto mesh = [&](QMenu* menu, ModelText text, MeshMenuCommand command, bool depth) {
    return add(menu, text, [this, command, depth] {
      if (depth)
        HandleDepthMeshMenu(command);
      else
        HandleColumnMeshMenu(command);
    });
  };
  DepthMeshMenu = new QMenu(this);
  mesh(DepthMeshMenu, ModelText::SetMaximum, MeshMenuCommand::SetMaximum, true);
  DepthMeshMenu->addSeparator();
  mesh(DepthMeshMenu, ModelText::DepthRedivide, MeshMenuCommand::Redivide, true);
  DepthMeshMenu->addSeparator();
  mesh(DepthMeshMenu, ModelText::ThickMesh, MeshMenuCommand::ThickMesh, true);
  mesh(DepthMeshMenu, ModelText::ThinMesh, MeshMenuCommand::ThinMesh, true);
  ColumnMeshMenu = new QMenu(this);
  mesh(ColumnMeshMenu, ModelText::Redivide, MeshMenuCommand::Redivide, false);
  ColumnMeshMenu->addSeparator();
  mesh(ColumnMeshMenu, ModelText::ThickMesh, MeshMenuCommand::ThickMesh, false);
  mesh(ColumnMeshMenu, ModelText::ThinMesh, MeshMenuCommand::ThinMesh, false);
}

// Brings the check marks in line with the section just before a menu opens. Qt flips the mark of a
// checkable item on a click, even when the handler leaves the mode as it was, so the marks are set
// anew from the state. setChecked does not emit triggered, so no handler runs from here.
void TTModelSection2d::SetMenuChecks() {
  CellsMenu->actions()[2]->setChecked(EditMode == 1);
  const QList<QAction*> selection = SelectionMenu->actions();
  // The modes in the order of the menu items, not in numeric order: with EditMode 5, i = 1 matches
  // and the rectangular selection is checked.
  const int selectionModes[] = {2, 5, 4, 3};
  for (int i = 0; i < 4; ++i) selection[i]->setChecked(EditMode == selectionModes[i]);
  const QList<QAction*> tools = MeshToolMenu->actions();
  // The mesh tools are numbered in menu order from 7, so EditMode 8 checks item 1, the removal of
  // a column or row.
  for (int i = 0; i < 3; ++i) tools[i]->setChecked(EditMode == 7 + i);
  const QList<QAction*> bar = ColorBarMenu->actions();
  // Separators count as actions too: they take positions 5 and 7 here.
  bar[6]->setChecked(ScaleMode != 0);
  bar[10]->setChecked(HistogramColors);
  bar[11]->setChecked(SmoothMode);
  const QList<QAction*> common = CommonMenu->actions();
  common[0]->setChecked(MeshVisible);
  common[1]->setChecked(BordersVisible);
  common[3]->setChecked(ColorBarVisible);
  common[4]->setChecked(ZoomEnabled);
}

// popup() returns at once, without waiting for a choice, so code after a call to this method runs
// while the menu is still open. The point is in widget coordinates.
void TTModelSection2d::OpenMenu(QMenu* menu, const QPoint& at) {
  OpenedMenu = menu;
  menu->popup(mapToGlobal(at));
}

// Relies on Region as ShowPositionHint last set it, so that must run for the same point first.
// With no columns or rows nothing opens. A read-only section still offers the colour bar and
// common menus but not the mesh strips, which change the model.
void TTModelSection2d::ShowRegionMenu(const QPoint& at) {
  CancelMouse = true;
  OpenedMenu = nullptr;
  if (LastColumn >= 1 && LastRow >= 1) {
    SetMenuChecks();
    switch (Region) {
      case SectionRegion::LeftOfPlot:
        if (!ReadOnly) OpenMenu(DepthMeshMenu, at);
        break;
      case SectionRegion::BelowPlot:
        if (!ReadOnly) OpenMenu(ColumnMeshMenu, at);
        break;
      case SectionRegion::ColorBar:
        OpenMenu(ColorBarMenu, at);
        break;
      case SectionRegion::AbovePlot:
        OpenMenu(CommonMenu, at);
        break;
      default:
        break;
    }
  }
  Dragging = false;
}

// Every command here is refused on a read-only section, after the drag flag has been dropped.
void TTModelSection2d::HandleCellsMenu(CellsCommand command) {
  Dragging = false;
  if (ReadOnly) return;
  switch (command) {
    case CellsCommand::DisplayCellSetup:
      OpenCellSetup();
      DrawCells();
      // The state is saved however the dialog was closed, since its result is not looked at.
      SaveHistoryState();
      break;
    case CellsCommand::CellToCursorValue:
      if (CursorCellValue != CursorValue) {
        CursorValue = CursorCellValue;
        ShowCursorValue(CursorValue);
      }
      break;
    case CellsCommand::EditMode:
      EditMode = 1;
      break;
    case CellsCommand::ClearModel:
    case CellsCommand::ClearParameters: {
      // The loop below reads layer 0, which must exist.
      if (ValueLayers.IsEmpty()) break;
      // Clearing the model also resets the fixed and selected flags and the bounds; clearing the
      // parameters resets the values alone.
      const bool flags = command == CellsCommand::ClearModel;
      for (int c = 0; c < ValueLayers[0].Length(); ++c)
        for (int r = 0; r < ValueLayers[0][c].Length(); ++r) {
          // Fixed cells are overwritten as well: the flag is not consulted.
          ValueLayers[0][c][r] = HalfspaceValue;
          if (!flags) continue;
          // The flag and bound arrays may be shorter than the value layer, so each is checked on
          // its own before it is written.
          if (c < Fixed.Length() && r < Fixed[c].Length()) Fixed[c][r] = false;
          if (c < Selected.Length() && r < Selected[c].Length()) Selected[c][r] = false;
          if (c < ModelSectionData::Bounds.Length() && r < ModelSectionData::Bounds[c].Length())
            ModelSectionData::Bounds[c][r] = complex{0.0, 0.0};
        }
      RepaintImage();
      // Saved once after the loops, so the whole clearing makes one history state.
      SaveHistoryState();
      break;
    }
  }
}

void TTModelSection2d::HandleSelectionMenu(int mode) {
  Dragging = false;
  // The two commands are split off before the cast; -1 would otherwise become mode 255.
  if (mode == 0)
    RemoveSelection();
  else if (mode == -1)
    SmoothSelection();
  else
    EditMode = static_cast<std::uint8_t>(mode);
}

void TTModelSection2d::HandleMeshToolMenu(int mode) {
  Dragging = false;
  EditMode = static_cast<std::uint8_t>(mode);
}

// Needs no editing rights, as it changes how the section is shown and not its cells. DrawCells
// runs after every command, so a new switch needs no drawing call of its own unless the image must
// be rebuilt too.
void TTModelSection2d::HandleCommonMenu(CommonCommand command) {
  Dragging = false;
  switch (command) {
    case CommonCommand::DisplayMesh:
      MeshVisible = !MeshVisible;
      break;
    case CommonCommand::DisplayBorders:
      BordersVisible = !BordersVisible;
      break;
    case CommonCommand::Setup:
      OpenModelSetup();
      break;
    case CommonCommand::DisplayColorBar:
      ColorBarVisible = !ColorBarVisible;
      RepaintImage();
      break;
    case CommonCommand::ZoomScroll:
      ZoomEnabled = !ZoomEnabled;
      // Zooming hands the mouse to the chart: panning works in both directions, and the press and
      // move handlers stop before the edit tools.
      Panning = ZoomEnabled ? platform::PanMode::Both : platform::PanMode::None;
      break;
    case CommonCommand::PrintPreview:
      if (CurrentChartPreviewOpener()) CurrentChartPreviewOpener()(*this);
      break;
  }
  DrawCells();
}

// The dialog is shared by all sections, so it is loaded from this one before each showing.
void TTModelSection2d::OpenModelSetup() {
  TSetupfrm& dialog = ModelSetupDialog();
  dialog.LoadFromSection(*this);
  dialog.exec();
}

// LoadCell takes no arguments, so the section and the cell under the cursor must be stored in the
// dialog before it is called.
void TTModelSection2d::OpenCellSetup() {
  TCellSetup& dialog = CellSetupDialog();
  dialog.Section = this;
  dialog.Column = CursorColumn;
  dialog.Row = CursorRow;
  dialog.LoadCell();
  dialog.exec();
}

}  // namespace qv
