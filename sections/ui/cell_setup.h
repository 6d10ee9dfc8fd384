#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <string>

// "Cell setup": the value, the lock and the admissible range of the cursor cell of a
// model section, or of all its selected cells. One dialog serves every section; it is
// made on first use and kept.
namespace qv {

class ModelSectionData;

class TCellSetup : public QDialog {
  Q_OBJECT

 public:
  explicit TCellSetup(QWidget* parent = nullptr);

  ModelSectionData* Section = nullptr;  // not owned
  int Column = -1;
  int Row = -1;

  QLineEdit* ValueEdit;
  QCheckBox* FixedBox;
  QLineEdit* MinEdit;
  QLineEdit* MaxEdit;
  // "Apply to all cells in selection" beside the value, the lock, the minimum and the
  // maximum.
  QCheckBox* ValueToAll;
  QCheckBox* FixedToAll;
  QCheckBox* MinToAll;
  QCheckBox* MaxToAll;
  QPushButton* ApplyButton;
  QPushButton* CancelButton;

  // The cell (and the section's selection) into the controls.
  void LoadCell();
  // The controls into the cell, or into every selected cell.
  void ApplyCell();

 private:
  // The value of a cell as the dialog shows it.
  std::string ShownValue(int column, int row) const;
};

// The one dialog of the program, made on first use.
TCellSetup& CellSetupDialog();

}  // namespace qv
