#pragma once

#include <QDialog>

#include "state/kept_state.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace qv {

// "Create survey": the outline of a synthetic survey (its electrode array, the number
// and separation of its points, the minimal separation and the number of levels), kept
// with the project. "Apply" stores the five values and closes; while one of them is out
// of its range it says which and the dialog stays open.
class TDefarray : public QDialog {
  Q_OBJECT

 public:
  explicit TDefarray(QWidget* parent = nullptr);

  QComboBox* ArrayList = nullptr;          // "Electrode array"
  QSpinBox* PointNumber = nullptr;         // "Point number", 1 .. 100
  QLineEdit* MinimalSeparation = nullptr;  // "Minimal separation", 0.1 .. 300
  QSpinBox* PointSeparation = nullptr;     // "Point separation", 1 .. 50
  QSpinBox* LevelsNumber = nullptr;        // "Levels number", 1 .. 50
  QPushButton* ApplyButton = nullptr;      // "Apply"

  // Shows `values` in the controls; "Apply" writes them back there.
  void Load(CreateSurveySettings& values);
  void ApplyClick();

  static constexpr double kSmallestSeparation = 0.1;
  static constexpr double kLargestSeparation = 300.0;

 private:
  CreateSurveySettings* values_ = nullptr;
};

}  // namespace qv
