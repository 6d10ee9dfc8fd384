#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "survey/coordinate_import.h"

class QAction;
class QComboBox;
class QTableWidget;

namespace qv {

// "Coordinates": a file of surveyed coordinates beside the target positions of the
// line. The user gives file columns the roles "Distance", "X" or "Alt" in the header
// row, and "Insert topography" computes the targets' elevations (and, when the file has
// not one row per target, a topography line) and closes with result 1.
class Tcrdfrm : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kInserted = 1;

  explicit Tcrdfrm(QWidget* parent = nullptr);

  // Set by the caller (AddUniqueCoordinateRow, SortCoordinateRows), read after result 1.
  std::vector<CoordinateTarget> Rows;
  CoordinateFile File;
  bool RowCountDiffers = false;
  arofcomplexM TopographyLine;

  QTableWidget* Grid = nullptr;
  QAction* InsertButton = nullptr;

  void ShowTargetRows();
  // Shows the targets and the file's rows (files of three or more data lines); a file
  // that cannot be opened, or holds no line to take the topography from, is reported,
  // naming it, and gives false.
  bool readlnf(const std::string& fileName);
  bool InsertTopography();
  // "Insert topography" as the button runs it: with the column roles it needs (an "Alt"
  // column, and with not one file row per target a "Distance" or "X" column too) the
  // elevations are computed and the window closes with result 1; without them it says
  // which roles to give and stays open.
  void InsertButtonClick();
  // What the roles chosen in the header lack for the file's rows; empty when nothing.
  std::string MissingColumnRoles() const;
  // The role drop-down of a file column's header (grid column 3 onwards); nullptr else.
  QComboBox* RoleBox(int gridColumn) const;

 private:
  std::vector<CoordinateRole> ChosenRoles() const;
};

}  // namespace qv
