#pragma once

#include <QDialog>
#include <QWidget>
#include <array>
#include <string>
#include <vector>

#include "survey/survey_design.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTableWidget;
class QGroupBox;
class QAction;

namespace qv {

struct RawImport;

// The pseudo-positions of the survey: one circle per record and cable position,
// coloured green to red by the geometric factor, the selected cell's in red pen.
class SurveyChart : public QWidget {
  Q_OBJECT
 public:
  struct Point {
    double x = 0, y = 0;  // metres; y is the pseudo-depth, growing downwards
    int record = 0;       // index into the pattern
    int colour = 0;       // index into the palette
    int size = 2;
    bool selected = false;
  };
  std::vector<Point> Points;
  bool Filled = false;
  QString TipText;  // of the point under the mouse

  explicit SurveyChart(QWidget* parent = nullptr);
  // The point drawn nearest to a widget position (within a few pixels), -1 none.
  int PointAt(QPointF position) const;
  QPointF ToWidget(const Point& p) const;

 signals:
  void PointClicked(int point);
  void MouseAt(double x, double sp);
  void MenuRequested(QPoint globalPosition);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;

 private:
  QRectF Plot() const;
  void Range(double& x0, double& x1, double& y0, double& y1) const;
};

// "Electrodes array settings": the survey designer's window.
class Tsurvfrm1 : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kCreated = 1;
  static constexpr int kSequenceLoaded = 6;
  // The main window's "Data X (3 - electrodes)" rule for pole-dipole abscissas.
  enum class DataX { MN, AM, Smart };

  explicit Tsurvfrm1(QWidget* parent = nullptr);

  SurveyDesigner Design;
  int ArrayType = kPoleDipole;
  int SubType = 0;
  DataX ThreeElectrodeX = DataX::MN;
  std::array<int, 2> SelectedCell{-1, -1};
  int PatternCount = 0;
  int PointCount = 0;
  // The raw table a loaded sequence fills; set by the caller.
  RawImport* Raw = nullptr;
  std::string LoadedFileName;

  QComboBox* ArrayList = nullptr;
  QComboBox* SubTypeList = nullptr;
  QLineEdit* SpacingField = nullptr;
  QSpinBox* ElectrodeCountBox = nullptr;
  QSpinBox* CableShiftBox = nullptr;
  QSpinBox* ShiftCountBox = nullptr;
  QGroupBox* GeometryGroup = nullptr;
  QTableWidget* Worksheet = nullptr;
  SurveyChart* Chart = nullptr;
  QLabel* Status0 = nullptr;
  QLabel* Status1 = nullptr;
  QAction* FillToggle = nullptr;

  // Before showing: "Change electrodes array" hides the geometry and takes the loaded
  // data's electrode spacing; "Create synthetic survey" shows the geometry.
  void PrepareForArrayChange(double spacing);
  void PrepareForNewSurvey();
  void SetDataX(DataX rule);

  void ArrayTypeChanged(int type);
  void SubTypeChanged(int subType);
  void SpacingTextChanged(const QString& text);
  void ElectrodeCountChanged(int count);
  void CableShiftChanged(int shift);
  void ShiftCountChanged(int shifts);
  // Left button activates, right button deactivates the grid column's check boxes.
  void HeaderClicked(int gridColumn, bool leftButton);
  // An edited step: refused (false) unless a positive integer.
  bool StepEdited(int row, int gridColumn, const QString& text);
  void CellChecked(int row, int gridColumn, bool active);
  void SelectCell(int level, int column);
  void PointClicked(int point);
  void FillByCoeff(bool full, const QString& thresholdText);
  // The sequence files of the filter index; a failure is shown naming the file.
  bool SaveSequenceAs(int filterIndex, const std::string& fileName);
  // Reads a sequence file into Raw; closes with kSequenceLoaded when it gave rows.
  bool LoadSequence(const std::string& fileName);
  void Create();

  void RefillWorksheet();
  void Regenerate();  // pattern and chart
  void RedrawChart();

 protected:
  void showEvent(QShowEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool filling_ = false;
};

// Abscissa and pseudo-depth of a record, in spacings.
std::pair<double, double> PseudoPosition(int arrayType, const PatternRecord& r,
                                         Tsurvfrm1::DataX rule = Tsurvfrm1::DataX::MN);

// 101 colours from green through yellow to red.
const std::vector<std::array<int, 3>>& SurveyPalette();

}  // namespace qv
