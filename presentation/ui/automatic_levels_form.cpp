/*
 * Lays out two text fields and a check box above a single button that accepts the dialog; the
 * entries are neither parsed nor checked here and stay in the controls as typed.
 */
#include "presentation/ui/automatic_levels_form.h"

#include <QFormLayout>
#include <QPushButton>

namespace qv {

Tmimalevfrm::Tmimalevfrm(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Automatic");
  Edit1 = new QLineEdit(this);
  Edit2 = new QLineEdit(this);
  CheckBox1 = new QCheckBox("  Logarithmic", this);
  auto* apply = new QPushButton("Apply", this);
  auto* layout = new QFormLayout(this);
  layout->addRow("  Minimal value", Edit1);
  layout->addRow("  Maximal value", Edit2);
  layout->addRow(CheckBox1);
  layout->addRow(apply);
  connect(apply, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace qv
