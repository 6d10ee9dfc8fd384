#pragma once

// The element toolbox on the main window: "Elements toolbox" binds it to the section
// chart shown and shows it, the view switches move it along, and the project keeps its
// elements.
namespace qv {

class TMainForm;
class Tmrkfrm;

// The program's toolbox window; null before the program windows exist.
Tmrkfrm* ProgramElementToolbox();
// "Elements toolbox".
void Elementstoolbox1Click(TMainForm& form);
// After a view switch: the toolbox follows to the section chart now shown.
void AttachElementToolbox(TMainForm& form);
// The project's elements into the toolbox, after a project was read; elements that
// cannot be drawn are left out.
void ApplyProjectToolboxElements(TMainForm& form);

}  // namespace qv
