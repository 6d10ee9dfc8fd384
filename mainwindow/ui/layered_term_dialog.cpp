/*
 * Carries the settings of the extra layered inversion term between an InversionMenus and four
 * controls. The constructor builds the controls, Show loads them and Take writes them back, so
 * Show has to run before the user edits, or Take would store the constructor's defaults.
 */
#include "mainwindow/ui/layered_term_dialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>

#include "mainwindow/inversion_menu_commands.h"
#include "mainwindow/ui/settings_window_layout.h"
#include "numeric/number_text.h"
#include "state/inversion_menus.h"

namespace qv {

Thrzsm::Thrzsm(QWidget* parent) : QDialog(parent) {
  QFormLayout* layout = SettingsWindowLayout(*this, "Thrzsm", "Extra layered term ");
  CheckBox1 = new QCheckBox;
  AddSettingsRow(*layout, "  Enable", CheckBox1);
  Edit6 = new QLineEdit("1");
  Edit6->setToolTip("Minimum velocity for color scale");
  AddSettingsRow(*layout, "  Pushing factor", Edit6);
  SpinEdit1 = new QSpinBox;
  SpinEdit1->setRange(0, 5);
  SpinEdit1->setValue(0);
  AddSettingsRow(*layout, "  Num top layers off", SpinEdit1);
  SpinEdit2 = new QSpinBox;
  SpinEdit2->setRange(1, 6);
  SpinEdit2->setValue(1);
  AddSettingsRow(*layout, "  Window size", SpinEdit2);
  AddSettingsButtons(*this, *layout);
}

void Thrzsm::Show(const InversionMenus& m) {
  CheckBox1->setChecked(m.LayeredTerm);
  // Goes through text, so Take gets back the weight as FormatValue wrote it.
  Edit6->setText(QString::fromStdString(FormatValue(m.LayeredTermWeight, 1, true)));
  SpinEdit1->setValue(m.LayeredTopOffRows);
  // QSpinBox clamps to its range: a stored window of 9 shows as 6, and Take then stores 6.
  SpinEdit2->setValue(m.LayeredWindow);
}

void Thrzsm::Take(InversionMenus& m) const {
  m.LayeredTerm = CheckBox1->isChecked();
  m.LayeredTopOffRows = SpinEdit1->value();
  m.LayeredWindow = SpinEdit2->value();
  TakePushingFactor(Edit6->text().toStdString(), m.LayeredTermWeight);
}

}  // namespace qv
