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

}  // namespace qv
