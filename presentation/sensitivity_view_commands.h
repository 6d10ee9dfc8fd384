#pragma once

// The three items of the data editor's "Potential&&sensitivity in model" display: what
// the editor draws over the model section for the record selected in its table.

namespace qv {

// The data editor's drawing state.
struct EditorDrawMode {
  bool DrawSensitivity = false;  // the record's sensitivity; off: its source's potential
  bool DrawContours = false;     // colour contours; off: isolines
  // The current electrodes of the source drawn last (indexes held as reals, -1 none):
  // the potential is not drawn again while the same source stays selected.
  double LastSourceA = -1.0;
  double LastSourceB = -1.0;
};

// The window's part: the data editor's drawing state (none while the editor does not
// exist) and the switch of the model pane to the potential-field display.
class EditorDrawHost {
 public:
  virtual ~EditorDrawHost() = default;
  virtual EditorDrawMode* DataEditorDrawMode() = 0;
  // Computes the potential fields and opens the data editor over the block view.
  virtual void OpenPotentialFieldEditor() = 0;
};

// "Potential isolines", "Sensitivity isolines", "Sensitivity contours": each forgets
// the source drawn last, so that the next selection redraws, sets the two flags and
// switches the model pane to the potential-field display.
void Potentialdistribution1Click(EditorDrawHost& host);
void Sensitivity2Click(EditorDrawHost& host);
void Sensitivitycontour1Click(EditorDrawHost& host);

}  // namespace qv
