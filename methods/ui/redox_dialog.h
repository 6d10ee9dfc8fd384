#pragma once

#include <QDialog>

#include "state/other_methods.h"

class QLineEdit;
class QRadioButton;

// "Redox factor vs Z": the redox potential of the self-potential sources as a function
// of depth, linear or exponential, and its parameters A, B and C. The main window fills
// it, shows it and reads it back however it was closed.
namespace qv {

class Tredfrm : public QDialog {
  Q_OBJECT

 public:
  explicit Tredfrm(QWidget* parent = nullptr);

  QRadioButton* RadioButton1 = nullptr;  // "U0=A*(-Z)+C"
  QRadioButton* RadioButton2 = nullptr;  // "U0=A*exp((-Z)/B)+C"
  QLineEdit* Edit1 = nullptr;            // A
  QLineEdit* Edit2 = nullptr;            // B
  QLineEdit* Edit3 = nullptr;            // C

  // The edits and the function from the settings.
  void Fill(const RedoxSettings& redox);
  // The function (0 with the first button, else 1) and the three values back; a text
  // that is no number keeps its value.
  void ReadBack(RedoxSettings& redox) const;
};

}  // namespace qv
