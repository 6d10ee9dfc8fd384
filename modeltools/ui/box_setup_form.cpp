/*
 * Builds a dialog of three labelled edits and an Apply button. It neither parses nor range-checks
 * what is typed, so the code that reads the edits back has to do both.
 */
#include "modeltools/ui/box_setup_form.h"

#include <QFormLayout>

namespace qv {

Tboxsetup111::Tboxsetup111(QWidget* parent) : QDialog(parent) {
  setObjectName("Tboxsetup111");
  setWindowTitle("Model setup");
  const auto edit = [this](const char* name, const char* hint) {
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    e->setToolTip(hint);
    return e;
  };
  Edit1 = edit("Edit1", "Left border of modelling area.");
  Edit2 = edit("Edit2", "Right border of modelling area.");
  Edit3 = edit("Edit3", "Bottom depths of last layer.");
  abcPicBtn3 = new QPushButton("Apply", this);
  abcPicBtn3->setObjectName("abcPicBtn3");
  abcPicBtn3->setToolTip("Bottom border of modelling area.");
  auto* layout = new QFormLayout(this);
  layout->addRow("  Left, m", Edit1);
  layout->addRow(" Right, m", Edit2);
  layout->addRow(" Bottom, m", Edit3);
  layout->addRow(abcPicBtn3);
  // Apply ends the dialog as Accepted; Esc or the window's close button ends it as Rejected, so
  // the result tells them apart.
  connect(abcPicBtn3, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace qv
