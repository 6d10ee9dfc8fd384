#include "mainwindow/ui/layered_term_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>

#include "mainwindow/inversion_menu_commands.h"
#include "numeric/number_text.h"
#include "state/inversion_menus.h"

namespace qv {

Thrzsm::Thrzsm(QWidget* parent) : QDialog(parent) {
  setObjectName("Thrzsm");
  setWindowTitle("Extra layered term ");
  auto* layout = new QFormLayout(this);
  CheckBox1 = new QCheckBox("Enable");
  layout->addRow(CheckBox1);
  Edit1 = new QLineEdit;
  layout->addRow("Pushing factor", Edit1);
  SpinEdit1 = new QSpinBox;
  SpinEdit1->setRange(0, 1000);
  layout->addRow("Num top layers off", SpinEdit1);
  SpinEdit2 = new QSpinBox;
  SpinEdit2->setRange(1, 1000);
  layout->addRow("Window size", SpinEdit2);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addRow(buttons);
}

void Thrzsm::Show(const InversionMenus& m) {
  CheckBox1->setChecked(m.LayeredTerm);
  Edit1->setText(QString::fromStdString(FormatValue(m.LayeredTermWeight, 1, true)));
  SpinEdit1->setValue(m.LayeredTopOffRows);
  SpinEdit2->setValue(m.LayeredWindow);
}

void Thrzsm::Take(InversionMenus& m) const {
  m.LayeredTerm = CheckBox1->isChecked();
  m.LayeredTopOffRows = SpinEdit1->value();
  m.LayeredWindow = SpinEdit2->value();
  TakePushingFactor(Edit1->text().toStdString(), m.LayeredTermWeight);
}

}  // namespace qv
