#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include "state/noise_settings.h"

// "Noise settings": the estimated current, the largest noise level and whether the
// chargeabilities get noise too, for calculated data saved with noise. The program keeps
// one dialog for its whole run; its texts mirror the working state's noise settings.
namespace qv {

class Tnswin : public QDialog {
  Q_OBJECT

 public:
  explicit Tnswin(QWidget* parent = nullptr);

  QLineEdit* Edit3;         // "Estimated current value, mA"
  QLineEdit* Edit1;         // "Maximal noise level, mV"
  QCheckBox* CheckBox9;     // "Apply to IP"
  QPushButton* abcPicBtn1;  // "Ok"

  void LoadFrom(const SyntheticNoiseSettings& settings);
  void StoreInto(SyntheticNoiseSettings& settings) const;
};

}  // namespace qv
