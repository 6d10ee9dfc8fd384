#pragma once

#include <QObject>

// "Display on electrode": what the electrode marks of the model section say.

class QAction;
class QMenu;

namespace qv {

class TMainForm;

class TElectrodeLabelMenus : public QObject {
  Q_OBJECT

 public:
  explicit TElectrodeLabelMenus(TMainForm& form);

  QMenu* Displayonelectrode1 = nullptr;  // Options > "Display on electrode"
  QAction* Nothing1 = nullptr;
  QAction* Index1 = nullptr;
  QAction* Distance1 = nullptr;
  QAction* RMS1 = nullptr;
  void Displayonelectrode1Click();
  // ElectrodeLabelMode := mode; the marks relabelled, spaced and shown (none: hidden).
  void SetElectrodeLabelMode(int mode);
  // The labels and spacing of the marks for the mode in force (after a calculation).
  void ApplyElectrodeLabels();

 private:
  TMainForm& form_;
};

}  // namespace qv
