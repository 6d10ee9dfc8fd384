#pragma once

#include <QDialog>

#include "numeric/arrays.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;
class QToolButton;

// "Models operations": "Blocks" (a blocky summary) or "Smooth" (repeated neighbour
// averaging of the upper rows) of the model section, after an optional "PCM filter",
// shown live in a preview section of its own; the button copies the preview into the
// model section.
namespace qv {

class TTModelSection2d;

class Tredeskrform : public QDialog {
  Q_OBJECT

 public:
  explicit Tredeskrform(QWidget* parent = nullptr);

  TTModelSection2d* SourceSection = nullptr;  // the model section handed in
  TTModelSection2d* TModelSection2d1;         // the preview
  double SourceMin = 0.0, SourceMax = 0.0;
  int ScaleMode = 1;  // 0 linear, 1 logarithmic, 2 signed logarithmic
  bool Resistivity = true;

  QComboBox* ComboBox1;  // "Operation": "Blocks", "Smooth"
  QLabel* Label1;        // "Smooth factor" / "Contrast factor%"
  QSpinBox* SpinEdit1;
  QLabel* Label2;  // "End layer" / "Start layer"
  QSpinBox* SpinEdit2;
  QCheckBox* CheckBox1;       // "PCM filter"
  QToolButton* SpeedButton1;  // applies the preview to the model

  // Copies the section (mesh, topography, limits, values, colour scale and display
  // switches) into the preview and computes it. `resistivity`: the section shows
  // resistivity (logarithmic blocks and filter).
  void ShowModelSection(TTModelSection2d& section, bool resistivity);
  void RecomputePreview();
  void ComboBox1Change();
  void SpeedButton1Click();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool filling_ = false;
};

}  // namespace qv
