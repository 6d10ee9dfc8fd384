/*
 * Moves redox settings into a small form and back. Fill copies a RedoxSettings into the widgets
 * and ReadBack copies the widgets into one; the dialog keeps no reference to the settings, and
 * pressing OK only closes it. The caller therefore has to call both around showing the dialog.
 */
#include "methods/ui/redox_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "numeric/number_text.h"

namespace qv {

namespace {

// StrToValue reports unreadable text as NoValue, and then the caller's variable is not touched.
// Spaces around the number are trimmed first.
void ReadValue(const QLineEdit* edit, double& value) {
  const double v = StrToValue(edit->text().trimmed().toStdString());
  if (v != NoValue) value = v;
}

}  // namespace

Tredfrm::Tredfrm(QWidget* parent) : QDialog(parent) {
  setObjectName("redfrm");
  setWindowTitle("Redox factor vs Z");
  setWindowFlag(Qt::Tool);
  auto* layout = new QVBoxLayout(this);
  auto* function = new QGroupBox("function vs depth", this);
  auto* functionLayout = new QVBoxLayout(function);
  RadioButton1 = new QRadioButton("U0=A*(-Z)+C", function);
  RadioButton2 = new QRadioButton("U0=A*exp((-Z)/B)+C", function);
  RadioButton1->setObjectName("RadioButton1");
  RadioButton2->setObjectName("RadioButton2");
  // Radio buttons with the same parent exclude each other, so one is checked from here on, even
  // before Fill.
  RadioButton1->setChecked(true);
  functionLayout->addWidget(RadioButton1);
  functionLayout->addWidget(RadioButton2);
  layout->addWidget(function);
  auto* parameters = new QGroupBox("Parameters", this);
  auto* form = new QFormLayout(parameters);
  // The array holds addresses of the member pointers, so the loop fills the members themselves: k
  // = 1 creates Edit2 in the row "B".
  QLineEdit** edits[] = {&Edit1, &Edit2, &Edit3};
  const char* captions[] = {"A", "B", "C"};
  for (int k = 0; k < 3; ++k) {
    *edits[k] = new QLineEdit(parameters);
    (*edits[k])->setObjectName(QString("Edit%1").arg(k + 1));
    form->addRow(captions[k], *edits[k]);
  }
  layout->addWidget(parameters);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
}

void Tredfrm::Fill(const RedoxSettings& redox) {
  Edit1->setText(QString::fromStdString(FormatValue(redox.RedoxA, 1, true)));
  Edit2->setText(QString::fromStdString(FormatValue(redox.RedoxB, 1, true)));
  Edit3->setText(QString::fromStdString(FormatValue(redox.RedoxC, 1, true)));
  // A kind other than 0 or 1 leaves the checked button as it is, and ReadBack then stores that
  // button's kind.
  if (redox.RedoxKind == 0) RadioButton1->setChecked(true);
  if (redox.RedoxKind == 1) RadioButton2->setChecked(true);
}

void Tredfrm::ReadBack(RedoxSettings& redox) const {
  redox.RedoxKind = RadioButton1->isChecked() ? 0 : 1;
  ReadValue(Edit1, redox.RedoxA);
  ReadValue(Edit2, redox.RedoxB);
  ReadValue(Edit3, redox.RedoxC);
}

}  // namespace qv
