/*
 * Passes three menu commands through one helper, differing only in two flags, so all share the
 * same reset and display switch.
 */
#include "presentation/sensitivity_view_commands.h"

namespace qv {

namespace {

void ChooseEditorDrawing(EditorDrawHost& host, bool sensitivity, bool contours) {
  // The state is set before the display opens; without an editor, only the opening runs.
  if (EditorDrawMode* mode = host.DataEditorDrawMode()) {
    mode->LastSourceA = -1;
    mode->LastSourceB = -1;
    mode->DrawSensitivity = sensitivity;
    mode->DrawContours = contours;
  }
  host.OpenPotentialFieldEditor();
}

}  // namespace

void Potentialdistribution1Click(EditorDrawHost& host) {
  ChooseEditorDrawing(host, false, false);
}

void Sensitivity2Click(EditorDrawHost& host) {
  ChooseEditorDrawing(host, true, false);
}

void Sensitivitycontour1Click(EditorDrawHost& host) {
  ChooseEditorDrawing(host, true, true);
}

}  // namespace qv
