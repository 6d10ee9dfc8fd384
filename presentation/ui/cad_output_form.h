#pragma once

#include <QDialog>
#include <QLineEdit>

// "Output scales" of the DXF exports: the horizontal and vertical scales and the CAD
// units per metre, each "1" at first. The dialog has no buttons: it is read however it
// is closed.
namespace qv {

class Tcadoutp : public QDialog {
 public:
  explicit Tcadoutp(QWidget* parent = nullptr);

  QLineEdit* Edit1;  // horizontal scale
  QLineEdit* Edit2;  // vertical scale
  QLineEdit* Edit3;  // CAD units per metre
};

// The window's one dialog, made on first use and kept with its answers (found by its
// object name: the class has no meta-object of its own to look it up by).
Tcadoutp& CadOutputDialog(QWidget& owner);

}  // namespace qv
