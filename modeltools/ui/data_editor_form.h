#pragma once

#include <QComboBox>
#include <QDialog>
#include <QPointer>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <memory>

#include "numeric/arrays.h"
#include "platform/chart/image_tool.h"
#include "platform/chart/line_series.h"
#include "presentation/sensitivity_view_commands.h"

// "Data editor": every record of the data set as one row (the positions of its four
// electrodes, its observed value, its resistance or decay, its weight and a "Used"
// box). The user switches records on and off, corrects values and weights and picks a
// record to show it on the main window's panes. Column 0 holds the record's flat number
// + 1, through which every handler finds the record, so sorting changes nothing in the
// data. In the field display the window is read-only and picking a row draws the
// potential of the record's current pair, or its half-space sensitivity, over the
// model section.
namespace qv {

struct MainState;
class TPseudoSection2d;
class TTModelSection2d;

// The main window's side of the editor; every call is answered there.
class DataEditorHost {
 public:
  virtual ~DataEditorHost() = default;
  virtual MainState& State() = 0;
  virtual void DrawData(bool observed) = 0;
  virtual void ShowRecordGraph(int source, int receiver) = 0;
  virtual void ShowRecordGraphAt(int source, int receiver) = 0;
  // The electrode marks that picking placed on the data panes.
  virtual void ClearRecordMarkers() = 0;
  // The model section the field display draws over; none: no field display.
  virtual TTModelSection2d* FieldSection() = 0;
  // The potential of the pair (A, B; -1 a pole) on the model's node lines from the
  // node potentials of the field display; false when there is none.
  virtual bool SourcePotentialGrid(int a, int b, ararofdoubleM& grid) = 0;
  // Binds the field picture's tool to the model section's cut, so that the field is
  // drawn only where the model is.
  virtual void ClipFieldPicture(platform::ChartImageTool& tool) = 0;
};

// The grid's columns.
namespace editcol {
inline constexpr int Number = 0;
inline constexpr int Used = 1;
inline constexpr int C1 = 2;
inline constexpr int C2 = 3;
inline constexpr int P1 = 4;
inline constexpr int P2 = 5;
inline constexpr int Apparent = 6;
inline constexpr int Resistance = 7;
inline constexpr int Weight = 8;
inline constexpr int Count = 9;
}  // namespace editcol

class TEditForm : public QDialog {
  Q_OBJECT

 public:
  explicit TEditForm(QWidget* parent = nullptr);
  ~TEditForm() override;

  DataEditorHost* Host = nullptr;  // not owned

  QTabWidget* PageControl1;
  QWidget* TabSheet1;  // "Array"
  QTableView* AdvStringGrid1;
  QStandardItemModel* Cells;
  // "cable pos", "X pos", "Y pos", "Z pos", "topo": what the electrode columns show.
  QComboBox* ComboBox1;
  // The drop-down in the header of column 8: "weight", "current", "SP".
  QComboBox* WeightColumnBox;
  QToolButton* BitBtn1;  // the field picture's setup, shown during the field display
  // The hidden section that draws the field picture.
  std::unique_ptr<TPseudoSection2d> PseudoSection2dn1;

  // The field display's mode (SensitivityMode, ContourFill) and the current pair drawn
  // last; set by the field-display commands.
  EditorDrawMode DrawMode;
  bool FieldDisplayActive = false;
  // Field pictures made since the display began.
  int FieldPictures = 0;

  void FillGrid();
  // The record a row shows, from its column 0; false (and -1, -1) when the number
  // names no record.
  bool RecordOfRow(int row, int& source, int& receiver) const;
  // The row that shows a record's flat number, -1 when none.
  int RowOfRecord(int flat) const;
  QString CellText(int row, int column) const;

  // The handlers, by row of the grid (0 the first record's row as it stands now).
  void PickRow(int row);
  void ToggleRow(int row, bool checked);
  void CheckAll();
  // An edited cell; false when the edit is refused (the cell keeps its text).
  bool EditCell(int row, int column, const QString& text);
  bool CellEditable(int row, int column) const;
  void ChooseWeightColumn(int item);
  // A click on a column header: sorts by it (ascending first), except column 8.
  void SortByColumn(int column);
  // Decay cells: IP mode with more than four channels, the second a time window.
  bool DecayCells() const;
  // The (time, value) pairs of a record's decay.
  std::vector<std::pair<double, double>> DecayPairs(int source, int receiver) const;

  // The data set changed from outside the window: refilled while it is shown.
  void DataSetChanged();

  // The field display: the renderer prepared on the model section's nodes, the window
  // read-only; EndFieldDisplay takes the picture off the model section.
  void BeginFieldDisplay();
  void EndFieldDisplay();
  // BitBtn1: the "Contour-section setup" of the field picture.
  void FieldSetup();
  platform::ChartImageTool* FieldTool() const { return fieldTool_.data(); }

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  MainState* State() const;
  void SetCellText(int row, int column, const QString& text, double sortValue);
  void WriteValueCells(int row, int source, int receiver);
  void WriteWeightCell(int row, int source, int receiver);
  void PlaceWeightColumnBox();
  void DrawField(int source, int receiver);
  // The renderer drawn over the model section (its picture into the field tool).
  void ShowFieldPicture(bool fill);
  void RecordChanged(int source, int receiver);

  // What the grid was filled from: the records, their electrodes, flags, values and
  // weights.
  std::size_t DataSignature() const;
  std::size_t signature_ = 0;
  bool filling_ = false;
  int ownChanges_ = 0;
  int sortColumn_ = -1;
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
  QPointer<platform::ChartImageTool> fieldTool_;
  QPointer<platform::PointSeries> fieldCorners_;
};

}  // namespace qv
