#pragma once

#include <QObject>

// The "1D inversion" button of the main window: a quick resistivity model from 1D
// soundings along the line, written into the model section.
class QToolButton;

namespace qv {

class TMainForm;

class TQuick1DMenus : public QObject {
  Q_OBJECT

 public:
  explicit TQuick1DMenus(TMainForm& form);

  QToolButton* SpeedButton20 = nullptr;  // "1D inversion"

  // In resistivity mode the soundings are inverted and the model view refreshed; in
  // polarizability mode nothing happens.
  void SpeedButton20Click();

 private:
  TMainForm& form_;
};

}  // namespace qv
