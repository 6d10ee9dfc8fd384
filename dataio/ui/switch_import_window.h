#pragma once

#include <QDialog>
#include <string>

#include "dataio/readers/switch_import.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// "Import data": a measurement protocol of the 64-electrode switch and a data file of
// the instrument (Mery24/ERP-1 readings by protocol line, or a Polares file with its own
// electrodes), with the electrode positions and source currents in two tables, the
// electrode spacing, the apparent-resistivity window and the data set. "Ok" writes the
// readings as the own data format; the window closes only when a reading was written.
namespace qv {

class Tcomfrm : public QDialog {
  Q_OBJECT

 public:
  explicit Tcomfrm(QWidget* parent = nullptr);

  // Empties everything before the window is shown.
  void Reset();
  // The chosen files (the file dialogs' work is done by the buttons). `polares`: the
  // data file chooser's second filter.
  void ChooseProtocolFile(const std::string& fileName);
  void ChooseDataFile(const std::string& fileName, bool polares);
  // "Ok": the text written, kept in `Written`; the window closes when there is one.
  void OkClick();
  // "Set increment" on an "X" cell or a "Current" cell (right click).
  void SetElectrodeIncrement(int row);
  void SetCurrentIncrement(int row);
  void RefreshTables();

  SwitchImport Import;
  std::string Written;

  QLineEdit* ProtocolFile = nullptr;
  QLineEdit* DataFile = nullptr;
  QTableWidget* Currents = nullptr;    // "#", "A", "B", "Current", "Aind", "Bind"
  QTableWidget* Electrodes = nullptr;  // "#", "X", "Z", "IND"
  QGroupBox* Group = nullptr;
  QLineEdit* Edit1 = nullptr;  // "Electrode minimal separation"
  QLineEdit* Edit2 = nullptr;  // "Min apparent resistivity"
  QLineEdit* Edit3 = nullptr;  // "Max apparent resistivity"
  QLabel* DataSetLabel = nullptr;
  QComboBox* ComboBox1 = nullptr;  // "Data set"
  QPushButton* Ok = nullptr;

 private:
  void UpdateGroup();
  void ElectrodeEdited(int row, int column);
  void CurrentEdited(int row, int column);
  bool filling_ = false;
};

}  // namespace qv
