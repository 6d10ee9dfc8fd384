/*
 * Builds the dialog's controls in code, fills them from a settings object and writes them back
 * when the user applies. Load has to run before ApplyClick for the values to reach that object: it
 * stores the pointer that ApplyClick writes through. The four integer choices are limited by their
 * controls, while the minimal separation is free text and gets parsed and checked on apply.
 */
#include "survey/ui/create_survey_dialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <string>

#include "numeric/number_text.h"
#include "platform/messages.h"

namespace qv {

namespace {

QSpinBox* Spin(int lowest, int highest, int value) {
  auto* spin = new QSpinBox;
  spin->setRange(lowest, highest);
  spin->setValue(value);
  return spin;
}

}  // namespace

TDefarray::TDefarray(QWidget* parent) : QDialog(parent) {
  setObjectName("TDefarray");
  setWindowTitle("Create survey");
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  layout->addLayout(form);

  ArrayList = new QComboBox;
  ArrayList->addItems({"Wenner", "Pole-Dipole forward", "Pole-Dipole revers",
                       "Dipole-Dipole forward", "Dipole-Dipole revers", "Gradient",
                       "Pole-Pole forward", "Pole-Pole revers", "VES"});
  ArrayList->setCurrentIndex(0);
  form->addRow("Electrode array", ArrayList);
  PointNumber = Spin(1, 100, 10);
  form->addRow("Point number", PointNumber);
  MinimalSeparation = new QLineEdit("1");
  form->addRow("Minimal separation", MinimalSeparation);
  PointSeparation = Spin(1, 50, 1);
  form->addRow("Point separation", PointSeparation);
  LevelsNumber = Spin(1, 50, 3);
  form->addRow("Levels number", LevelsNumber);

  ApplyButton = new QPushButton("Apply");
  ApplyButton->setObjectName("ApplyButton");
  layout->addWidget(ApplyButton);
  connect(ApplyButton, &QPushButton::clicked, this, [this] { ApplyClick(); });
}

// Keeps the address of `values`, not a copy, so the object has to outlive the dialog's use.
void TDefarray::Load(CreateSurveySettings& values) {
  values_ = &values;
  // An index outside the list is pulled to its nearest end: with nine arrays, 12 selects item 8
  // and -1 selects item 0.
  ArrayList->setCurrentIndex(std::clamp(values.ElectrodeArray, 0, ArrayList->count() - 1));
  PointNumber->setValue(values.PointNumber);
  MinimalSeparation->setText(QString::fromStdString(ValueToText(values.MinimalSeparation, 6)));
  PointSeparation->setValue(values.PointSeparation);
  LevelsNumber->setValue(values.LevelsNumber);
}

void TDefarray::ApplyClick() {
  const std::string text = MinimalSeparation->text().toStdString();
  // Parsed once, so the number that was checked is the number stored.
  const double separation = StrToValue(text);
  // An empty refusal means that all values passed. The negated comparisons below also turn down a
  // NaN, which fails both `>=` and `<=`.
  std::string refusal;
  if (PointNumber->value() <= 0 || PointSeparation->value() <= 0 || LevelsNumber->value() <= 0)
    refusal = "The point number, the point separation and the levels number must be positive.";
  else if (separation == NoValue || !(separation >= kSmallestSeparation) ||
           !(separation <= kLargestSeparation))
    refusal = "The minimal separation \"" + text + "\" must be a number from 0.1 to 300.";
  if (!refusal.empty()) {
    platform::ShowMessage(refusal, platform::MessageKind::Warning);
    return;
  }
  // Nothing is written until all checks have passed, so a refused apply leaves the caller's
  // settings as they were.
  if (values_) {
    values_->ElectrodeArray = ArrayList->currentIndex();
    values_->PointNumber = PointNumber->value();
    values_->MinimalSeparation = separation;
    values_->PointSeparation = PointSeparation->value();
    values_->LevelsNumber = LevelsNumber->value();
  }
  accept();
}

}  // namespace qv
