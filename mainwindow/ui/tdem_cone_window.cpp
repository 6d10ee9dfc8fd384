/*
 * A small dialog edits the top and bottom widths of the TEM cone as text, with their unit chosen
 * from a list. Show fills the fields from the settings and Take passes the entries to
 * ApplyTEMConeEntry, so a caller runs Show, the modal loop and Take in that order.
 */
#include "mainwindow/ui/tdem_cone_window.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

#include "mainwindow/ui/settings_window_layout.h"
#include "methods/tem_commands.h"

namespace qv {

Tfrmtdemcn::Tfrmtdemcn(QWidget* parent) : QDialog(parent) {
  QFormLayout* layout = SettingsWindowLayout(*this, "Tfrmtdemcn", "TDEM cone");
  Edit1 = new QLineEdit("0");
  Edit2 = new QLineEdit("0");
  ComboBox1 = new QComboBox;
  ComboBox1->addItems({"Percents", "Meters"});
  ComboBox1->setCurrentIndex(0);
  AddSettingsRow(*layout, "      Width on top", Edit1);
  AddSettingsRow(*layout, "      Width on bottom", Edit2);
  AddSettingsRow(*layout, "      Units", ComboBox1);
  AddSettingsButtons(*this, *layout);
}

void Tfrmtdemcn::Show(const tem::TEMConeSettings& cone) {
  // Index 1 is "Meters" by the order of the items in the constructor; Take relies on the same
  // order.
  ComboBox1->setCurrentIndex(cone.TEMConeInMeters ? 1 : 0);
  Edit1->setText(QString::fromStdString(tem::TEMConeText(cone, cone.TEMConeTop)));
  Edit2->setText(QString::fromStdString(tem::TEMConeText(cone, cone.TEMConeBottom)));
}

bool Tfrmtdemcn::Take(tem::TEMConeSettings& cone) const {
  return tem::ApplyTEMConeEntry(cone, Edit1->text().toStdString(), Edit2->text().toStdString(),
                                ComboBox1->currentIndex() == 1);
}

}  // namespace qv
