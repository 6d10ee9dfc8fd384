#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>

// "Output scales" of the DXF exports: the horizontal and vertical scales and the CAD
// units per metre, each "1" at first. OK (also Enter) goes on with the export, Cancel
// (also Esc) leaves it; the answers are kept for the next export either way.
namespace qv {

class Tcadoutp : public QDialog {
 public:
  explicit Tcadoutp(QWidget* parent = nullptr);

  QLineEdit* Edit1;  // horizontal scale
  QLineEdit* Edit2;  // vertical scale
  QLineEdit* Edit3;  // CAD units per metre
  QDialogButtonBox* Buttons;
};

// The window's one dialog, made on first use and kept with its answers (found by its
// object name: the class has no meta-object of its own to look it up by).
Tcadoutp& CadOutputDialog(QWidget& owner);

// Shows the dialog through `showModal` (the window's modal runner) and tells whether it
// was closed with OK: an export goes on only then.
bool AskOutputScales(Tcadoutp& dialog, void (*showModal)(QWidget&));

}  // namespace qv
