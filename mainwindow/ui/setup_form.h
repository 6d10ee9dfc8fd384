#pragma once

#include <QDialog>
#include <QRect>
#include <functional>
#include <string>

// "Program setup": the inversion settings of the main window (method, stop criteria,
// common limits of the active parameter, smoothing, cells grouping, data options). It
// works on the main window's state directly; the inversion reads the fields when it
// starts. While it is shown the grouped inversion cells are outlined over the model
// chart, so that every change of the grouping is seen at once.

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QWidget;

namespace qv {

class TMainForm;
namespace platform {
class Chart;
}

class TSetupForm : public QDialog {
  Q_OBJECT

 public:
  // `form`: the main window whose settings it edits (the program's MainForm when null).
  explicit TSetupForm(TMainForm* form = nullptr, QWidget* parent = nullptr);
  ~TSetupForm() override;

  void LoadSettings();
  void StoreSettings();
  void SyncLayerGroups();
  bool SetGroupWidth(int layer, int width);
  bool SetNewLayerIndex(int layer, int index);
  void ShowModelSummary();

  // ---- Buttons and control handlers
  void abcPicBtn1Click();  // "Apply"
  void CancelClick();
  void abcPicBtn3Click();  // "Default"
  void ComboBox10Change();
  void ComboBox4Change();
  void CheckBox15Click();
  // A value typed into the grouping table (row 0 is the title row, row r shows entry
  // r - 1); false when it was refused (the cell shows the stored value again).
  bool AdvStringGrid1CellValidate(int column, int row, const std::string& text);
  // A right click on a cell of the grouping table.
  void AdvStringGrid1RightClick(int column, int row);
  // The hint over a column of the table.
  QString GridHint(int column) const;

  // The ratio picture next to "Smoothness ratio", in the window's coordinates.
  QRect ShapeRect() const { return shapeRect_; }

  // ---- Controls
  QComboBox* ComboBox10 = nullptr;  // "Inversion"
  QCheckBox* CheckBox1 = nullptr;   // "Iterations"
  QSpinBox* SpinEdit2 = nullptr;
  QCheckBox* CheckBox2 = nullptr;  // "RMS error"
  QComboBox* ComboBox2 = nullptr;
  QCheckBox* CheckBox3 = nullptr;  // "Reduction" (hidden)
  QLineEdit* Edit3 = nullptr;
  QComboBox* ComboBox5 = nullptr;   // "Min resistivity"
  QComboBox* ComboBox6 = nullptr;   // "Max resistivity"
  QComboBox* ComboBox3 = nullptr;   // "Smoothing factor"
  QLineEdit* Edit1 = nullptr;       // "Depth smoothing"
  QComboBox* ComboBox4 = nullptr;   // "Smoothness ratio"
  QWidget* Shape1 = nullptr;        // the ratio picture
  QGroupBox* GroupBox4 = nullptr;   // "Focusing parameters"
  QLineEdit* Edit2 = nullptr;       // "Threshold"
  QComboBox* ComboBox7 = nullptr;   // "Filter" (hidden)
  QCheckBox* CheckBox15 = nullptr;  // "Cells grouping"
  QTableWidget* AdvStringGrid1 = nullptr;
  QSpinBox* SpinEdit1 = nullptr;   // "Number of  surface layers"
  QCheckBox* CheckBox4 = nullptr;  // automatic initial smoothing
  QComboBox* ComboBox1 = nullptr;  // "Calculation scheme"
  QCheckBox* CheckBox5 = nullptr;  // "Automatically switch electrodes"
  QCheckBox* CheckBox6 = nullptr;  // "Robust weighting scheme"
  QPushButton* abcPicBtn1 = nullptr;
  QPushButton* abcPicBtn2 = nullptr;
  QPushButton* abcPicBtn3 = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TMainForm& Form() const;
  void BuildControls();
  void FillGrid();
  void PutCell(int column, int row, int value);
  // The chart the overlay is drawn on (none when no model chart is shown).
  platform::Chart* OverlayChart() const;
  void RepaintOverlay();

  TMainForm* form_;
  QRect shapeRect_;
  bool filling_ = false;
  // The model chart's after-draw hook while the overlay replaces it.
  platform::Chart* overlayChart_ = nullptr;
  std::function<void(QPainter&)> savedAfterDraw_;
};

}  // namespace qv
