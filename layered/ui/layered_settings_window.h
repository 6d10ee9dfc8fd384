#pragma once

#include <QDialog>
#include <functional>

#include "layered/layered_exports.h"
#include "layered/layered_inversion.h"
#include "layered/layered_model.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QTableWidget;
class QToolButton;

namespace qv::platform {
class Chart;
}

// "Settings", page "Start model": the layered model as a table of values, limits and
// thicknesses (or depths with "for Z"), with the counts and start values it is built
// from. The model and its operations are `Model`'s; the window copies its controls to
// it before an operation and back after it.
namespace qv {

class Tkmpvset : public QDialog {
  Q_OBJECT

 public:
  explicit Tkmpvset(QWidget* parent = nullptr);

  LayeredModelForm Model;
  // After "Build" or an accepted grid edit gave the section a new layered model: the
  // main window redraws its model view.
  std::function<void()> OnModelReplaced;

  QToolButton* SpeedButton1;  // "Build"
  QLineEdit* Edit1;           // "  Start thickness"
  QLineEdit* Edit2;           // "  Thickness factor"
  QLineEdit* Edit3;           // "  Par value"
  QSpinBox* SpinEdit1;        // "  Layers number"
  QSpinBox* SpinEdit3;        // "  Geometry nodes"
  QSpinBox* SpinEdit6;        // "  Par nodes 1 layer"
  QSpinBox* SpinEdit4;        // "  Par nodes 2-n layers"
  QComboBox* ComboBox1;
  QCheckBox* CheckBox1;  // "for Z"
  QTableWidget* AdvStringGrid1;

  // The operations of the main window, on the controls as they stand.
  void ApplyLayerMode();
  void BuildLayers();
  void FillLayerGrid(int kind);
  void NewLayeredModel(int kind);

  // The exports of the layered model; each reports a failure naming the file.
  bool ExportLayeredModelGrid(const std::string& fileName);
  bool ExportLayerBoundaries(const std::string& fileName);
  // Asks the "Output scales", reads the axes of `section` (the model section's chart)
  // and writes the drawing; value labels only with `drawLabels` ("Draw labels").
  bool ExportLayersDXF(const std::string& fileName, platform::Chart& section, bool drawLabels);
  // The axes of `section` as the drawing takes them.
  LayersDxfAxes DxfAxesOf(platform::Chart& section, bool drawLabels) const;
  // How "Output scales" is shown (modally; tests answer it at once).
  static void (*ShowScalesDialog)(QDialog& dialog);

  // The layered forward calculation and joint inversion of the main window's "Forward
  // problem" and inversion buttons in layered mode; their work state is kept here. After
  // an inversion the table shows the inverted model.
  LayeredInversion Inversion{Model};
  bool CalcLayeredForward(const LayeredMethods& flags, bool rebuild);
  bool InvertLayered(const LayeredMethods& flags);

  void SpeedButton1Click();
  void ComboBox1Change();
  void CheckBox1Click();
  // A typed cell: accepted, or given its previous text back.
  void AdvStringGrid1CellValidate(int row, int column);

 private:
  // The edits, counts and switches, and with `grid` the table too.
  void ControlsToModel(bool grid = true);
  void ModelToControls();
  bool filling_ = false;
};

}  // namespace qv
