#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "numeric/random_noise.h"
#include "survey/cbh_sequencer.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace qv {

struct RawImport;

namespace platform {
class Chart;
class LineSeries;
class PointSeries;
}  // namespace platform

// "CBH sequencer": cables drawn in a vertical section, their electrodes, the sequences
// generated on a cable or a pair of cables, and their files. Closes with Accepted only
// through "Apply", after which the main window takes the survey (ApplySurveyToMain).
class Tfrmsrv3d : public QDialog {
  Q_OBJECT

 public:
  explicit Tfrmsrv3d(QWidget* parent = nullptr);

  CbhDesign Design;
  NoiseSource Noise;
  int32_t CableDrawState = -1;  // -1 idle, 0 waiting for the first node, 1 drawing
  int32_t SnapDivisions = 2;
  bool ArrayChangeMode = false;  // set by the main window's "Change electrodes array"
  double MouseX = 0.0, MouseZ = 0.0;

  // "Add cable": spacing and electrode count of the next cable, true on OK. Installed by
  // the main window (its "Add cable" dialog); without one the last values are taken.
  std::function<bool(double& spacing, int& count)> AskCable;
  double CableSpacing = 5.0;
  int CableElectrodes = 24;

  // The path being drawn and the electrodes placed on it.
  std::vector<SectionPoint> Path;
  std::vector<SectionPoint> Placed;

  QPushButton* AddCableButton = nullptr;
  QPushButton* RemoveCableButton = nullptr;
  QPushButton* AddSequenceButton = nullptr;
  QPushButton* RemoveSequenceButton = nullptr;
  QPushButton* SaveButton = nullptr;
  QPushButton* LoadButton = nullptr;
  QPushButton* ApplyButton = nullptr;
  QComboBox* CableList = nullptr;
  QComboBox* SequenceList = nullptr;
  QLabel* Status0 = nullptr;
  QLabel* Status1 = nullptr;
  QTabWidget* Pages = nullptr;

  platform::Chart* PlanChart = nullptr;
  platform::LineSeries* CableSeries = nullptr;
  platform::LineSeries* PathSeries = nullptr;
  platform::LineSeries* FrameSeries = nullptr;
  platform::PointSeries* PlacedSeries = nullptr;

  QTableWidget* GeometryGrid = nullptr;

  QComboBox* ArrayList = nullptr;
  QComboBox* GeometryList = nullptr;
  QCheckBox* ReciprocityBox = nullptr;
  QCheckBox* StabilityBox = nullptr;
  QLineEdit* MaxKField = nullptr;
  QLineEdit* MinDipField = nullptr;
  QLineEdit* MaxDipField = nullptr;
  QTableWidget* RecordGrid = nullptr;

  platform::Chart* SurveyChart = nullptr;
  platform::PointSeries* RecordPoints = nullptr;
  platform::PointSeries* SurveyElectrodes = nullptr;
  platform::LineSeries* ConnectionLines = nullptr;

  QDialog* ArrayWindow = nullptr;
  platform::Chart* ArrayChart = nullptr;
  platform::PointSeries* ArrayElectrodes = nullptr;
  platform::PointSeries* RecordElectrodes = nullptr;

  // ---- Commands
  void AddCableClick();
  void RemoveCableClick();
  void AddSequenceClick();
  void RemoveSequenceClick();
  // The save command for a filter index (1 project, 2 table, 3 MAE, 4 IRIS): the
  // extension is replaced by the type's; a failure is shown. The name used is returned.
  std::string SaveAs(int filterIndex, const std::string& fileName);
  bool LoadProject(const std::string& fileName);
  // Fills the main window's raw table from the design.
  void ApplySurveyToMain(RawImport& raw) const;

  // ---- Plan (section coordinates)
  void PlanMouseMove(double x, double z);
  void PlanMousePress(double x, double z, bool leftButton, bool shift);
  double Snap(double v) const;

  // ---- Lists, tables and plots
  void FillCableList();
  void SelectCableItem(int item);
  void FillSequenceList();
  void SelectSequenceItem(int item);
  void ArrayKindChanged(int kind);
  void ShowSequenceSettings();
  void FillGeometryGrid();
  // An edited cell of the geometry table; false (cell restored) when refused.
  bool GeometryCellEdited(int row, int column, const QString& text);
  void FillSequenceGrid();
  void DrawCables();
  void DrawArrayElectrodes();
  void DrawMeasurementArray(int row);
  void DrawSurvey();
  void RefreshAll();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ShowCableStatus();
  void ShowElectrodeRow(int row);
  void DrawPath();
  sequence* ActiveSequencePointer();
  bool filling_ = false;
};

}  // namespace qv
