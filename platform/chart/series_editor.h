#pragma once

#include <QDialog>

#include "platform/chart/line_series.h"

class QCheckBox;
class QComboBox;
class QSpinBox;

// The editor of a line series' display settings: its colour, the line, the pointer at
// every point and the point marks. The controls start from the series; OK writes them
// back, Cancel leaves the series as it was.
namespace qv::platform {

class ColorComboBox;

class SeriesEditor : public QDialog {
 public:
  explicit SeriesEditor(LineSeries& series, QWidget* parent = nullptr);

  ColorComboBox* SeriesColor;
  QCheckBox* LineVisible;
  QSpinBox* LineWidth;
  QComboBox* LineStyle;
  QCheckBox* PointerVisible;
  QComboBox* PointerShape;
  QSpinBox* PointerWidth;   // half width, pixels
  QSpinBox* PointerHeight;  // half height, pixels
  ColorComboBox* PointerFill;
  ColorComboBox* PointerBorder;
  QCheckBox* MarksVisible;

  // Writes the controls into the series.
  void Apply();

 private:
  LineSeries& series_;
};

// Shows the editor modally on `series`; true when the user confirmed it.
bool EditSeries(LineSeries& series, QWidget* parent = nullptr);

}  // namespace qv::platform
