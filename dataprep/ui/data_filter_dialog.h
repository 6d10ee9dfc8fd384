#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <array>

#include "dataprep/data_edit_host.h"

// "Data filter": fourteen limits on the electrode coordinates, the spacing, the
// apparent resistivity and chargeability, the current and the error. "Apply" closes it
// with OK; any other close is a cancel. The program keeps one dialog for its whole run.
namespace qv {

class Tfiltf : public QDialog {
  Q_OBJECT

 public:
  explicit Tfiltf(QWidget* parent = nullptr);

  // Edit1 .. Edit14 in the order of FilterEdits.
  std::array<QLineEdit*, 14> Edits{};
  QPushButton* Button1;  // "Apply"

  void Load(const FilterEdits& edits);
  void Store(FilterEdits& edits) const;
  // Loads the edits, shows the dialog modally and reads them back on OK.
  bool Run(FilterEdits& edits);
};

}  // namespace qv
