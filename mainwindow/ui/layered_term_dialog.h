#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QSpinBox;

// "Extra layered term ": the switch and the settings of the inversion term that pushes
// the model towards layers.
namespace qv {

struct InversionMenus;

class Thrzsm : public QDialog {
  Q_OBJECT

 public:
  explicit Thrzsm(QWidget* parent = nullptr);

  // The controls from the settings.
  void Show(const InversionMenus& menus);
  // The settings from the controls, whichever button closed the dialog: the switch and
  // the two counts always, the pushing factor when it is a positive number not above
  // 1000.
  void Take(InversionMenus& menus) const;

  QCheckBox* CheckBox1 = nullptr;  // "Enable"
  QLineEdit* Edit6 = nullptr;      // "Pushing factor"
  QSpinBox* SpinEdit1 = nullptr;   // "Num top layers off"
  QSpinBox* SpinEdit2 = nullptr;   // "Window size"
};

}  // namespace qv
