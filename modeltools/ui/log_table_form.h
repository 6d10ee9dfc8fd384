#pragma once

#include <QDialog>
#include <QTableWidget>
#include <string>
#include <vector>

#include "modeltools/logging_import.h"

// "Export text data": the lines of a log file as a table in which the user types which
// column holds the depth ("Z") and which up to three curves ("par1" .. "par3"), with
// their units, and marks the first and last line to import.

namespace qv {

class Texpdfrmlog : public QDialog {
  Q_OBJECT

 public:
  explicit Texpdfrmlog(QWidget* parent = nullptr);

  static const std::vector<std::string>& CurveTypes();
  static std::vector<std::string> TypeUnits(const std::string& type);

  // Reads the file into the table (two rows, three columns and "N" when nothing is in it).
  // Returns why the file cannot be read as it says it is written; empty when it can.
  std::string LoadTextTable(const std::string& path);
  // The table as typed, with its start and end rows.
  LogTable Table() const;
  std::vector<BuiltCurve> BuildCurves(double lasNull) const;

  void SetStartRow();  // "Start"
  void SetEndRow();    // "End"
  int StartRow = -1;
  int EndRow = -1;

  QTableWidget* AdvStringGrid1 = nullptr;

 private:
  void Colour();
};

}  // namespace qv
