#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "state/mesh_constructor_state.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace qv::platform {
class Chart;
class PointSeries;
}  // namespace qv::platform

// "Mesh constructor": the x nodes and depth nodes of the model mesh from the electrode
// layout and a few settings, with a preview of the cells. The window shows and edits
// the working state's MeshConstructorState; its driver (the main window) fills the
// survey it builds on, runs it modally and applies the nodes.
namespace qv {

// What the window reads of the survey.
struct MeshConstructorSurvey {
  std::vector<double> ElectrodeXPositions;        // sorted unique x of the electrodes
  std::vector<double> ActiveElectrodeXPositions;  // the same for the active part
  struct Electrode {
    double x = 0.0, z = 0.0;
    bool remote = false;
    bool onSurface = true;
  };
  std::vector<Electrode> Electrodes;
  bool IncludeExtendedNodes = false;  // the main window's "Include extended nodes"
  bool BoreholeSurvey = false;
  bool HasIP = false;
  double IPUnitFactor = 1.0;  // 1 per cent, 10 mV/V
  int ScriptMode = 0;         // 1 while a script is recorded
};

class TModConstr : public QDialog {
  Q_OBJECT

 public:
  explicit TModConstr(MeshConstructorState& state, QWidget* parent = nullptr);

  MeshConstructorState& State;
  MeshConstructorSurvey Survey;

  // ---- Controls
  QTabWidget* PageControl1;
  QWidget* TabSheet1;         // "Settings"
  QWidget* TabSheet2;         // "Preview"
  QLineEdit* Edit6;           // "Start resistivity"
  QLineEdit* Edit7;           // "Start polarizability"
  QLabel* Label7;             // its label
  QGroupBox* GroupBox1;       // "Mesh nodes"
  QLineEdit* Edit3;           // "Start height"
  QLineEdit* Edit4;           // "Maximal depth" (read only)
  QSpinBox* SpinEdit3;        // "Layers number"
  QLabel* Label5;             // " Incremental factor" / " Intermediate nodes"
  QLineEdit* Edit5;           // "Incremental factor"
  QSpinBox* SpinEdit4;        // vertical "Intermediate nodes"
  QCheckBox* CheckBox3;       // "In elec"
  QCheckBox* CheckBox5;       // vertical "Regular mesh"
  QLineEdit* Edit1;           // "Minimum"
  QLineEdit* Edit2;           // "Maximum"
  QSpinBox* SpinEdit1;        // "Nodes number"
  QCheckBox* CheckBox2;       // regular grid by count
  QSpinBox* SpinEdit2;        // horizontal "Intermediate nodes"
  QCheckBox* CheckBox1;       // horizontal "Regular mesh"
  QLabel* Label1;             // "st=" and the step
  QCheckBox* CheckBox4;       // "file"
  QToolButton* SpeedButton1;  // "Open mesh settings"
  QToolButton* SpeedButton2;  // "Save mesh settings"
  QPushButton* abcPicBtn1;    // "Apply"
  QPushButton* abcPicBtn2;    // "Cancel"
  QCheckBox* CheckBox6;       // "Keep"
  platform::Chart* Chart1;
  platform::PointSeries* Series1;  // fixes the axes
  platform::PointSeries* Series2;  // the electrodes

  // ---- Operations of the driver
  std::string MeshSettingsText() const;
  void ApplyMeshSettingsText(const std::string& line);
  void ShowSettings();
  void ShowBottomDepth();
  void BuildHorizontalNodes();
  // False (nodes as they were) when the chosen settings file cannot be read.
  bool BuildVerticalNodes();
  void CheckBox2Click();

  // ---- Handlers
  void Edit6Change();
  void Edit7Change();
  void Edit3Change(bool byUser);
  void Edit5Change(bool byUser);
  void SpinEdit3Change(bool byUser);
  void SpinEdit2Change(bool byUser);
  void SpinEdit2RightClick();
  void SpinEdit1Change();
  void Edit1Change();
  void Edit2Change();
  void CheckBox1Click();
  void CheckBox1RightClick();
  void CheckBox3Click();
  void CheckBox5Click();
  void CheckBox5RightClick();
  void SpinEdit4Change();
  void SpeedButton1Click();
  void SpeedButton1RightClick();
  void SpeedButton2Click();
  void abcPicBtn1Click();
  void DrawPreview();

  // The file dialog of "Open/Save mesh settings" (filter "Mesh files|*.txt"); false:
  // cancelled. Replaceable for tests.
  static bool (*ChooseMeshFile)(QWidget& parent, bool save, std::string& fileName);

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormShow();
  void FormClose();
  // The depths of the buried electrodes (0 first), without repeats.
  std::vector<double> BuriedDepths() const;
  void ShowHorizontalNodes();
  // Minimum and Maximum := the first and last x node.
  void ShowNodeEnds();
  // A typed Minimum (first) or Maximum moves that end of the electrode positions.
  void TakeRangeEnd(bool first);
  // A typed layered setting within [lo, hi] into `field`.
  void TakeLayerField(QLineEdit& edit, double lo, double hi, double& field, bool byUser);
  void ShowVerticalNodes();
  void ShowNodesNumber(int count);
  void ShowLayersNumber(int count);
  void SetVerticalControls();
  bool Shown() const { return isVisible(); }
  // Writes into the controls without running their handlers.
  bool filling_ = false;
};

}  // namespace qv
