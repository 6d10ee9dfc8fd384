/*
 * Builds a dialog and turns its controls into the settings of an import. The caller runs Prepare,
 * shows the window, then calls Finish, which locks the array list again until the next Prepare.
 * The widgets keep their state between those calls.
 */
#include "dataio/ui/zonge_settings_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QVBoxLayout>
#include <algorithm>

namespace qv {

Tzngfrm::Tzngfrm(QWidget* parent) : QDialog(parent, Qt::Tool) {
  setObjectName("zngfrm");
  setWindowTitle("Settings");
  ComboBox1 = new QComboBox(this);
  ComboBox1->setObjectName("ComboBox1");
  ComboBox1->addItems({"Complex resistivity", "Time domain IP", "Frequency doamain IP"});
  ComboBox1->setEnabled(false);
  ComboBox2 = new QComboBox(this);
  ComboBox2->setObjectName("ComboBox2");
  // The item order is the array code: Prepare selects by it and Finish returns it.
  ComboBox2->addItems({"Dipole-dipole", "Pole-dipole", "Pole-pole"});
  ComboBox2->setCurrentIndex(0);
  ComboBox2->setEnabled(false);
  CheckBox1 = new QCheckBox("Scale coordinates", this);
  CheckBox1->setObjectName("CheckBox1");
  CheckBox2 = new QCheckBox("Coordinates in ft", this);
  CheckBox2->setObjectName("CheckBox2");
  auto* form = new QFormLayout;
  form->addRow("Type survey ", ComboBox1);
  form->addRow("Electrodes array", ComboBox2);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(CheckBox1);
  layout->addWidget(CheckBox2);
  setLayout(layout);
}

void Tzngfrm::Prepare(int surveyKind, std::optional<int> fieldArray) {
  ComboBox1->setCurrentIndex(surveyKind >= 0 && surveyKind < ComboBox1->count() ? surveyKind : -1);
  if (fieldArray) {
    // A Schlumberger field file has no entry: the list then shows none.
    const int a = *fieldArray;
    ComboBox2->setCurrentIndex(a >= 0 && a < ComboBox2->count() ? a : -1);
    ComboBox2->setEnabled(false);
  } else {
    // A field file without an entry may have left no selection, so the first array is offered; a
    // valid earlier choice stays.
    if (ComboBox2->currentIndex() < 0) ComboBox2->setCurrentIndex(0);
    ComboBox2->setEnabled(true);
  }
}

ZongeSettings Tzngfrm::Finish() {
  ZongeSettings s;
  // No selection is -1, which goes out as 0.
  s.array = std::max(ComboBox2->currentIndex(), 0);
  s.scaleCoordinates = CheckBox1->isChecked();
  s.coordinatesInFeet = CheckBox2->isChecked();
  ComboBox2->setEnabled(false);
  return s;
}

}  // namespace qv
