#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "methods/gm_import.h"
#include "state/other_methods.h"

class QTableWidget;
class QToolButton;

// "Import text data" for gravity and magnetic readings: a text file or the first sheet
// of a workbook in a grid whose rows 0 and 1 give each column's type and unit (drop-down
// lists); "Start" and "End" mark the first and last data rows (green and red).
namespace qv {

class Texpdfrm1 : public QDialog {
  Q_OBJECT

 public:
  explicit Texpdfrm1(QWidget* parent = nullptr);

  // A workbook that cannot be read leaves the empty grid after a message naming it.
  void LoadXls(const std::string& fileName);
  void LoadText(const std::string& fileName);
  void SetGrid(const GMGrid& grid);
  GMGrid Grid() const;

  // Writes "tmp.gm" into the private folder from the typed columns; false (nothing
  // written, `error` set) without usable columns or when the positions were not set.
  bool WriteGMFile();
  std::string GMFileName;  // the file WriteGMFile wrote
  std::string Error;
  // Places points given by coordinates on the line (the projection or the line plan).
  GMProjection ProjectPositions;

  void SpeedButton2Click();  // "Start"
  void SpeedButton3Click();  // "End"

  QTableWidget* AdvStringGrid1 = nullptr;
  QToolButton* SpeedButton1 = nullptr;  // "OK"
  QToolButton* SpeedButton2 = nullptr;  // "Start"
  QToolButton* SpeedButton3 = nullptr;  // "End"
  int StartRow = -1;
  int EndRow = -1;

 private:
  void Repaint();
  void TypeChosen(int column);
};

// How LoadGMData meets the user: the file dialog, the modal import window and the
// messages. Tests answer them.
struct GMLoadHost {
  std::function<std::string()> ChooseFile;              // empty: cancelled
  std::function<bool(Texpdfrm1&)> ShowImportWindow;     // true: closed with OK
  std::function<void(const std::string&)> ShowMessage;  // errors and notes
};

// Reads a ".gm" file, or any other file through the import window, into the store
// (after its points when appending). The store is unchanged when anything fails or is
// cancelled; false then.
bool LoadGMData(bool append, survey& store, Texpdfrm1& window, const GMLoadHost& host);

}  // namespace qv
