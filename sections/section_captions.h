#pragma once

// The interface texts of the section displays (menus, messages), in English and
// Russian. The language is the program's: the main window sets it at start and when
// the user switches.
namespace qv {

enum class SectionText {
  VeryLargeNodesNumber,
  LogDataScale,
  SmoothMode,
  DisplayGridPoint,
  DisplayColorBar,
  Setup,
  PrintPreview,
  SavePicture,
  SaveXyzFile,
  Default,
  DrawInSurfer,
};

// 0 English, 1 Russian.
int SectionLanguage();
void SetSectionLanguage(int language);

// The text in the current language.
const char* SectionCaption(SectionText text);

// The model section's menus, mode names, status and input boxes.
enum class ModelText {
  // Cells menu
  DisplayCellSetup,
  CellToCursorValue,
  EditMode,
  Selection,
  FreeFormSelection,
  RectangularSelection,
  EllepticalSelection,
  MagicWand,
  RemoveSelection,
  SmoothSelection,
  MeshOptions,
  AddColumnRow,
  RemoveColumnRow,
  ResizeColumnRow,
  ClearModel,
  ClearParameters,
  // Common menu
  DisplayModelMesh,
  DisplayObjectsBorder,
  CommonSetup,
  DisplayColorBar,
  ZoomScroll,
  PrintPreview,
  // Colour-bar menu
  ColorBarSetup,
  SetRange,
  SetMaximum,
  SetIncrementalFactor,
  Automatic,
  LogScale,
  SetHalfspaceItem,
  SetCursorValueItem,
  ColorsAsHistogram,
  SmoothMode,
  // Mesh menus
  Redivide,
  DepthRedivide,
  ThickMesh,
  ThinMesh,
  // Mode names by edit mode 1..9
  ModeEditing,
  ModeFreeForm,
  ModeMagicWand,
  ModeEllipse,
  ModeRectangle,
  ModeMoving,
  ModeAdd,
  ModeRemove,
  ModeResize,
  // Input boxes and status
  ColorbarRange,
  SetMaximalValue,
  SetValue1To1000,
  EnterIncrementalFactor,
  SetMaxDepth,
  EnterValueAbove,
  EnterValue,
  SetHalfspaceCaption,
  HalfspaceUnit,
  SetCursorValueCaption,
  FixSuffix,
  // Hints of the regions
  HintCells,
  HintLeft,
  HintBelow,
  HintColorBar,
  HintAbove,
};

const char* ModelCaption(ModelText text);
// The mode name of edit mode 1..9; "" for any other.
const char* ModeName(int editMode);

}  // namespace qv
