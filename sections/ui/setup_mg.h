#pragma once

#include <QDialog>
#include <functional>

#include "platform/chart/line_series.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace qv::platform {
class ColorComboBox;
}

// "Graphics setup": the colour rule and style of a curve plotter. Every change of a
// control, once the form is shown, goes to the plotter and its curves at once; the
// curves keep their points.

namespace qv {

class multigraph;

class TsetMG : public QDialog {
 public:
  explicit TsetMG(QWidget* parent = nullptr);

  QComboBox* ComboBox1;                        // "Interpolate", "Constant", "Random"
  QGroupBox* GroupBox1;                        // " Palette"
  platform::ColorComboBox* abcColorComboBox1;  // MinColor
  platform::ColorComboBox* abcColorComboBox2;  // Color1of3
  platform::ColorComboBox* abcColorComboBox3;  // Color2of3
  platform::ColorComboBox* abcColorComboBox4;  // MaxColor
  platform::ColorComboBox* abcColorComboBox5;  // LineColor
  platform::ColorComboBox* abcColorComboBox6;  // PointerFill
  platform::ColorComboBox* abcColorComboBox7;  // PointerBorder
  platform::ColorComboBox* abcColorComboBox8;  // ConstantColor
  QLabel* Label1;                              // "  Min color" or, for a constant colour, "  Color"
  QLabel* Label2;                              // "  Max color"
  QLabel* Label3;                              // "  1/3 color"
  QLabel* Label4;                              // "  2/3 color"
  QCheckBox* CheckBox1;                        // apply the line colour
  QCheckBox* CheckBox2;                        // apply the pointer fill
  QCheckBox* CheckBox3;                        // apply the pointer border
  QCheckBox* CheckBox4;                        // stepped
  QSpinBox* SpinEdit1;                         // number of steps
  QPushButton* DefaultButton;
  QPushButton* CloseButton;
  QToolButton* OptionsButton;  // "Options": the series editor on the first curve

  // The series editor behind "Options"; tests replace it.
  std::function<bool(platform::LineSeries&)> EditSeries;

  void SetGraph(multigraph* graph) { graph_ = graph; }
  multigraph* Graph() const { return graph_; }
  // All controls from the plotter; the enabling rules run while the form is hidden.
  void LoadFromGraph();
  // All fields of the plotter from the controls.
  void StoreToGraph();
  void ApplyEnabling();
  void DefaultClick();
  void OptionsClick();
  void CloseClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // A control changed: while the form is shown, the plotter takes the controls.
  void ControlChanged();

  multigraph* graph_ = nullptr;
  bool loading_ = false;
};

}  // namespace qv
