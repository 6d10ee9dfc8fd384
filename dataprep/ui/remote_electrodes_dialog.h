#pragma once

#include <QDialog>
#include <QTableWidget>

#include "dataprep/data_edit_host.h"

// "Remote electrodes": one row per remote electrode and per current electrode at
// infinity (number, x, y, role); x and y are editable, the role is not. It has no
// buttons: closing the window ends it, and the caller reads the grid whatever the
// result.
namespace qv {

class Trmtfrm : public QDialog {
  Q_OBJECT

 public:
  explicit Trmtfrm(QWidget* parent = nullptr);

  QTableWidget* AdvStringGrid1;

  void Load(const RemoteElectrodeTable& table);
  void Store(RemoteElectrodeTable& table) const;
  // Loads, shows modally and reads the grid back.
  void Run(RemoteElectrodeTable& table);
};

}  // namespace qv
