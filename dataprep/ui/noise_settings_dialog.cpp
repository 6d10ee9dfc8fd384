/*
 * Shows the synthetic noise settings in a small form and carries them to and from a
 * SyntheticNoiseSettings object. The constructor fills both texts from default-constructed
 * settings, so the form has sensible contents before LoadFrom is first called. Ok only accepts the
 * dialog: the edited values reach the settings when a caller runs StoreInto.
 */
#include "dataprep/ui/noise_settings_dialog.h"

#include <QFormLayout>
#include <QVBoxLayout>

namespace qv {

Tnswin::Tnswin(QWidget* parent) : QDialog(parent) {
  setObjectName("Tnswin");
  setWindowTitle("Noise settings");
  const SyntheticNoiseSettings defaults;
  Edit3 = new QLineEdit(QString::fromStdString(defaults.CurrentText), this);
  Edit3->setObjectName("Edit3");
  Edit1 = new QLineEdit(QString::fromStdString(defaults.LevelText), this);
  Edit1->setObjectName("Edit1");
  CheckBox9 = new QCheckBox("   Apply to IP", this);
  CheckBox9->setObjectName("CheckBox9");
  abcPicBtn1 = new QPushButton("Ok", this);
  abcPicBtn1->setObjectName("abcPicBtn1");

  auto* fields = new QFormLayout;
  fields->addRow("   Estimated current value, mA", Edit3);
  fields->addRow("   Maximal noise level, mV", Edit1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addWidget(CheckBox9);
  layout->addWidget(abcPicBtn1, 0, Qt::AlignRight);
  connect(abcPicBtn1, &QPushButton::clicked, this, &QDialog::accept);
}

// Both numbers travel as text, so what the user typed comes back unchanged and is neither parsed
// nor range-checked here.
void Tnswin::LoadFrom(const SyntheticNoiseSettings& settings) {
  Edit3->setText(QString::fromStdString(settings.CurrentText));
  Edit1->setText(QString::fromStdString(settings.LevelText));
  CheckBox9->setChecked(settings.ApplyToIP);
}

void Tnswin::StoreInto(SyntheticNoiseSettings& settings) const {
  settings.CurrentText = Edit3->text().toStdString();
  settings.LevelText = Edit1->text().toStdString();
  settings.ApplyToIP = CheckBox9->isChecked();
}

}  // namespace qv
