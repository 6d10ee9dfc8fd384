#pragma once

#include <QDialog>

#include "engine/tem/tem_footprint.h"

class QComboBox;
class QLineEdit;

// "TDEM cone": the widths of the TEM soundings' cone of influence at its top and bottom,
// in per cent of the distance to the neighbouring stations or in metres. The "TDEM cone" command fills it, shows it
// centred on the main window and takes the widths back.
namespace qv {

class Tfrmtdemcn : public QDialog {
  Q_OBJECT

 public:
  explicit Tfrmtdemcn(QWidget* parent = nullptr);

  QLineEdit* Edit1 = nullptr;      // "Width on top"
  QLineEdit* Edit2 = nullptr;      // "Width on bottom"
  QComboBox* ComboBox1 = nullptr;  // "Percents", "Meters"

  void Show(const tem::TEMConeSettings& cone);
  // The widths and units back into `cone` when both widths are numbers from 1 to 10000;
  // otherwise `cone` stays as it was.
  bool Take(tem::TEMConeSettings& cone) const;
};

}  // namespace qv
