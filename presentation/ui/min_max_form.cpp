/*
 * Builds the dialog with two limit fields and tells the opener about limits as they are typed:
 * each edit by the user parses both fields again, and OnMinMaxChange runs when they form an
 * ordered pair of numbers.
 */
#include "presentation/ui/min_max_form.h"

#include <QFormLayout>
#include <QPushButton>

#include "numeric/number_text.h"

namespace qv {

Tmmfrm::Tmmfrm(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Set minmax values");
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName("Edit1");
  Edit2 = new QLineEdit(this);
  Edit2->setObjectName("Edit2");
  auto* ok = new QPushButton("Ok", this);
  auto* layout = new QFormLayout(this);
  layout->addRow("  Minimal value", Edit1);
  layout->addRow("  Maximal value", Edit2);
  layout->addRow(ok);
  // Only what the user types counts, not what the opener puts in.
  connect(Edit1, &QLineEdit::textEdited, this, [this] { EditsChanged(); });
  connect(Edit2, &QLineEdit::textEdited, this, [this] { EditsChanged(); });
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void Tmmfrm::EditsChanged() {
  MinValue = StrToValue(Edit1->text().toStdString());
  MaxValue = StrToValue(Edit2->text().toStdString());
  // Equal limits pass: 5 and 5 is reported, 5 and 3 is not, yet MinValue and MaxValue hold the new
  // numbers either way.
  if (MinValue != NoValue && MaxValue != NoValue && MinValue <= MaxValue && OnMinMaxChange)
    OnMinMaxChange(*this);
}

}  // namespace qv
