#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>

// "Automatic": the limits between which the contour-level editor spreads its levels,
// and whether it spreads them logarithmically. "Apply" closes with the OK result; the
// opener reads the controls.
namespace qv {

class Tmimalevfrm : public QDialog {
  Q_OBJECT

 public:
  explicit Tmimalevfrm(QWidget* parent = nullptr);

  QLineEdit* Edit1;      // "  Minimal value"
  QLineEdit* Edit2;      // "  Maximal value"
  QCheckBox* CheckBox1;  // "  Logarithmic"
};

}  // namespace qv
