#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <cstdint>

// "Settings" of a logging-data plot beside a borehole: logarithm, scaling, which plot
// scales with which, colour, caption and depth units. "Close" closes with the OK
// result; the opener reads the controls.
namespace qv {

class Tcrsett : public QDialog {
  Q_OBJECT

 public:
  explicit Tcrsett(QWidget* parent = nullptr);

  QCheckBox* ToLogarithm;    // "To logarithm"
  QComboBox* NormingType;    // "common limits", "common limits/med", "med"
  QSpinBox* DataIndex;       // "Data index"
  QPushButton* ColorButton;  // "Color"
  QLineEdit* TitleEdit;      // "Title"
  QComboBox* DepthUnits;     // "m", "km", "ft"
  QPushButton* CloseButton;  // "Close"

  // The graphic colour (R + 256·G + 65536·B) shown on the colour button.
  std::int32_t GraphColor() const { return color_; }
  void SetGraphColor(std::int32_t color);

 protected:
  // The colour picked for the button; the current one when the user cancels.
  virtual std::int32_t PickColor(std::int32_t current);

 private:
  std::int32_t color_ = 0;
};

}  // namespace qv
