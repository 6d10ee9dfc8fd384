#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <string>

#include "presentation/exports/segy_writer.h"

// "SegY export": the depth step and the two switches of the SEG-Y export of the model
// section. "Ok" asks for the file; cancelled, the dialog stays open; otherwise the file
// is written under the chosen name with the extension ".sgy" and the dialog closes (it
// stays open after a message when the step cannot be used).
namespace qv {

class Tsgyfrm : public QDialog {
  Q_OBJECT

 public:
  explicit Tsgyfrm(QWidget* parent = nullptr);

  QLineEdit* Edit1;      // "Depth step, meters"
  QCheckBox* CheckBox1;  // "Logarithms"
  QCheckBox* CheckBox2;  // "XY coordinates"
  QPushButton* Button1;  // "Ok"

  // The model to write, asked for when the file is written (set by the opener).
  std::function<SegyModel()> Model;
  // The save dialog with the filter "SEGY files|*.sgy"; an empty name: cancelled.
  // Replaceable for tests.
  static std::string (*AskFileName)(QWidget* parent);

  void Button1Click();
  // The options from the controls (the step read as typed).
  SegyOptions Options() const;
  // Writes the model into `fileName` as the controls say; false when nothing was written.
  bool WriteSegyFile(const std::string& fileName);
};

}  // namespace qv
