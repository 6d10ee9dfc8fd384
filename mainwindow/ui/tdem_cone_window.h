#pragma once

#include <QDialog>

#include "mainwindow/tdem_cone.h"

class QComboBox;
class QLineEdit;

// "TDEM cone": the widths of the TEM soundings' cone of influence at its top and bottom,
// in per cent of the depth or in metres. The "TDEM cone" command fills it, shows it
// centred on the main window and takes the widths back.
namespace qv {

class Tfrmtdemcn : public QDialog {
  Q_OBJECT

 public:
  explicit Tfrmtdemcn(QWidget* parent = nullptr);

  QLineEdit* Edit1 = nullptr;      // "Width on top"
  QLineEdit* Edit2 = nullptr;      // "Width on bottom"
  QComboBox* ComboBox1 = nullptr;  // "Percents", "Meters"

  void Show(const TdemCone& cone);
  // The widths back into `cone` when both are numbers not above 10000 (TakeConeWidths).
  bool Take(TdemCone& cone) const;
};

}  // namespace qv
