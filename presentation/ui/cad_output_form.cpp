/*
 * Builds the scales dialog, finds or creates the owner's single instance, and runs it for a yes or
 * no answer. The owner is the dialog's parent and deletes it; until then the same object is
 * reused, which is what keeps the typed text.
 */
#include "presentation/ui/cad_output_form.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace qv {

Tcadoutp::Tcadoutp(QWidget* parent) : QDialog(parent) {
  setObjectName("cadoutp");
  setWindowTitle("Output scales");
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel("Vesk                         CAD"), 0, 0, 1, 3);
  // The widgets are made without a parent; adding them to the grid, already installed on the
  // dialog, gives them one.
  auto row = [&](int r, const char* label, const char* name) {
    auto* edit = new QLineEdit("1");
    edit->setObjectName(name);
    grid->addWidget(new QLabel(label), r, 0);
    grid->addWidget(edit, r, 1);
    grid->addWidget(new QLabel("unit"), r, 2);
    return edit;
  };
  Edit1 = row(1, "Horizontal scale      1 unit : ", "Edit1");
  Edit2 = row(2, "Vertical scale          1 unit : ", "Edit2");
  Edit3 = row(3, "Scale                      1 meter : ", "Edit3");
  Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  Buttons->setObjectName("Buttons");
  // Enter in any of the edits is OK.
  Buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  grid->addWidget(Buttons, 4, 0, 1, 3);
}

Tcadoutp& CadOutputDialog(QWidget& owner) {
  // The cast passes over a direct child that bears the same name but is another kind of dialog.
  for (QDialog* dialog : owner.findChildren<QDialog*>("cadoutp", Qt::FindDirectChildrenOnly))
    if (auto* cad = dynamic_cast<Tcadoutp*>(dialog)) return *cad;
  return *new Tcadoutp(&owner);
}

bool AskOutputScales(Tcadoutp& dialog, void (*showModal)(QWidget&)) {
  // A reused dialog may still hold Accepted from its last run, which would count as OK if the
  // runner closed without setting a result.
  dialog.setResult(QDialog::Rejected);
  if (showModal)
    showModal(dialog);
  else
    dialog.exec();
  return dialog.result() == QDialog::Accepted;
}

}  // namespace qv
