#pragma once

#include <QDialog>
#include <array>

class QLineEdit;

// "Distances from (A+B)/2": where the channels of a water survey were measured, in
// metres from the midpoint of A and B. The Syscal reader shows it when a file carries
// such channels and reads the three distances afterwards.
namespace qv {

class Tdstncfrm : public QDialog {
  Q_OBJECT

 public:
  explicit Tdstncfrm(QWidget* parent = nullptr);

  QLineEdit* Edit1 = nullptr;  // " To GPS channel"
  QLineEdit* Edit2 = nullptr;  // " To echo channel"
  QLineEdit* Edit3 = nullptr;  // " To resistivity meter channel"

  // GPS, echo, resistivity meter; a text that is no number counts as 0.
  std::array<double, 3> Distances() const;
};

}  // namespace qv
