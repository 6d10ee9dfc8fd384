#pragma once

#include <QDialog>
#include <array>
#include <string>

#include "dataio/readers/column_import.h"

class QComboBox;
class QTableWidget;
class QToolButton;

// "Import text data": a text, comma-separated or spreadsheet file in a grid whose first
// row names the meaning of every column; the user marks the first and last data rows,
// the remote electrodes (a double click on an electrode's x heading) and the IP unit.
// The window lives for the whole run: the marked rows stay from one import to the next.
namespace qv {

class Texpdfrm : public QDialog {
  Q_OBJECT

 public:
  explicit Texpdfrm(QWidget* parent = nullptr);

  // Fill the grid from a file; the remote marks are cleared. A workbook that cannot be
  // read leaves the grid empty after a message naming the file.
  void LoadSpreadsheet(const std::string& fileName);
  void LoadCsv(const std::string& fileName);
  void LoadText(const std::string& fileName);
  // Fills the grid from a laid-out import grid (row 0 the roles, column 0 the numbers).
  void SetGrid(const ImportGrid& grid);
  ImportGrid Grid() const;
  ColumnImportChoices Choices() const;

  void SpeedButton2Click();  // "Start"
  void SpeedButton3Click();  // "End"
  void AdvStringGrid1DblClickCell(int row, int column);

  QTableWidget* AdvStringGrid1 = nullptr;
  QToolButton* SpeedButton1 = nullptr;  // "OK"
  QToolButton* SpeedButton2 = nullptr;  // "Start"
  QToolButton* SpeedButton3 = nullptr;  // "End"
  QComboBox* ComboBox1 = nullptr;       // IP unit
  int StartRow = -1;
  int EndRow = -1;
  std::array<bool, 4> Remote{false, false, false, false};

 private:
  void Repaint();
};

}  // namespace qv
