#pragma once

// The element toolbox on the main window: "Elements toolbox" binds it to the section
// chart shown and shows it, the view switches move it along, and the project keeps its
// elements.
namespace qv {

class TMainForm;
class Tmrkfrm;
}  // namespace qv

class QWidget;
namespace qv::platform {
class Chart;
}

namespace qv {

// The program's toolbox window; null before the program windows exist.
Tmrkfrm* ProgramElementToolbox();
// "Elements toolbox".
void Elementstoolbox1Click(TMainForm& form);
// After a view switch: the toolbox follows to the section chart now shown.
void AttachElementToolbox(TMainForm& form);
// The project's elements into the toolbox, after a project was read; elements that
// cannot be drawn are left out.
void ApplyProjectToolboxElements(TMainForm& form);
// The window of another method (MT, gravity and magnetics, seismic) takes the toolbox to
// `chart` whenever it becomes the active window; the main window's view switches take
// it back. Binding a window twice changes nothing.
void BindToolboxOnActivation(TMainForm& form, QWidget& window, platform::Chart& chart);

}  // namespace qv
