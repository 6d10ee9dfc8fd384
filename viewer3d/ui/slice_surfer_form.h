#pragma once

#include <QDialog>
#include <vector>

class QCheckBox;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace qv {

// The settings of the slice export to the contouring program: the grid size, the
// number of slices and their depths (editable), and whether the slices are stacked in
// 3D or drawn as separate maps on one sheet.
class Tsrffrm : public QDialog {
  Q_OBJECT

 public:
  explicit Tsrffrm(QWidget* parent = nullptr);

  QSpinBox* SpinEdit1 = nullptr;  // "X grid number"
  QSpinBox* SpinEdit2 = nullptr;  // "Y grid number"
  QSpinBox* SpinEdit3 = nullptr;  // "XY slice number"
  QTableWidget* AdvStringGrid1 = nullptr;
  QCheckBox* CheckBox1 = nullptr;  // "3D"
  QPushButton* Button1 = nullptr;  // "Build"

  // The range the depths must lie in: the viewer's slice depth range.
  double DMin = 0.0, DMax = 0.0;
  std::vector<double> SliceDepths;

  // `n` default depths spread over the range, numbered from 0.
  void SetSliceCount(int n);
  // Takes the typed depths that are numbers inside the range and closes with OK.
  void Button1Click();
};

}  // namespace qv
