#pragma once

#include <QDialog>

#include "platform/chart/chart_style.h"

class QCheckBox;
class QComboBox;
class QListWidget;
class QSpinBox;
class QLabel;

// The editors of the chart layer's looks: a pen, a brush (with the table of fill
// patterns) and a gradient. Each starts from the look it is given; Apply (or OK) writes
// the controls back, Cancel leaves the look as it was. Colours are chosen from the
// standard colours or, for any other, with the colour dialog.
namespace qv::platform {

class ColorComboBox;

class PenEditor : public QDialog {
 public:
  // `fallback` is the colour shown for a pen drawn in its owner's colour.
  explicit PenEditor(ChartPen& pen, ChartColor fallback = kBlack, QWidget* parent = nullptr);

  ColorComboBox* PenColor;
  QCheckBox* Visible;
  QComboBox* Style;
  QSpinBox* Width;
  QComboBox* Ends;

  void Apply();

 private:
  ChartPen& pen_;
};

// The pattern table and its colour. With `bitmapPatterns` the table offers every
// pattern of fill_patterns.h, otherwise the eight brush styles only.
class BrushEditor : public QDialog {
 public:
  BrushEditor(int pattern, ChartColor color, bool bitmapPatterns, QWidget* parent = nullptr);

  QListWidget* PatternTable;  // one entry per pattern number, in order
  ColorComboBox* PatternColor;

  int Pattern() const;  // the chosen pattern number
  void SetPattern(int pattern);
  ChartColor Color() const;

 private:
  void RefreshSwatches();
};

class GradientEditor : public QDialog {
 public:
  explicit GradientEditor(ChartGradient& gradient, QWidget* parent = nullptr);

  QCheckBox* Visible;
  QComboBox* Direction;
  ColorComboBox* StartColor;
  QCheckBox* MiddleUsed;
  ColorComboBox* MiddleColor;
  ColorComboBox* EndColor;
  QSpinBox* Balance;
  QSpinBox* RadialX;
  QSpinBox* RadialY;
  QLabel* Preview;

  // The gradient the controls describe.
  ChartGradient Edited() const;
  void Apply();

 private:
  void RefreshPreview();
  ChartGradient& gradient_;
};

// Modal runs; true, with the look changed, when the user confirmed.
bool EditPen(ChartPen& pen, ChartColor fallback, QWidget* parent = nullptr);
// A brush of one of the eight styles; the table opens with `patternColor`.
bool EditBrush(ChartBrush& brush, ChartColor patternColor, QWidget* parent = nullptr);
// Any pattern of the table with its colour, for layers and columns; the pattern comes
// back in 7 bits.
bool EditPattern(int& pattern, ChartColor& color, QWidget* parent = nullptr);
bool EditGradient(ChartGradient& gradient, QWidget* parent = nullptr);
// The format of marks and labels: the font dialog, then the colour dialog for the text
// colour (cancelling that keeps the colour).
bool EditFont(ChartFont& font, QWidget* parent = nullptr);

}  // namespace qv::platform
