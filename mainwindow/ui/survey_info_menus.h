#pragma once

#include <QObject>
#include <optional>
#include <string>
// The survey's descriptive and water commands of the main window: "Project
// information", the "Underwater options" (water level, tide correction, water
// resistivity profile) and "Round for sources(float)" of the electrode rounding. The
// water commands are the non-window code of mainwindow/water_options.h on the window's
// host.

class QAction;
class QMenu;

namespace qv {

class TMainForm;

class TSurveyInfoMenus : public QObject {
  Q_OBJECT

 public:
  explicit TSurveyInfoMenus(TMainForm& form);

  QAction* Projectinformation1 = nullptr;
  QMenu* Underwateroptions1 = nullptr;  // "Underwater options"
  QAction* Waterlevel1 = nullptr;       // "water level"
  QAction* tidecorrection1 = nullptr;   // "tide correction"
  QAction* Loadresprofile1 = nullptr;   // "load res profile"
  QAction* Roundforsourcewater1 = nullptr;  // "Round for sources(float)"
  // "Project information" in File, "Round for sources(float)" and "Underwater options"
  // in Options.
  void Projectinformation1Click();
  void Underwateroptions1Click();  // the group opens: the water level in its caption
  void Waterlevel1Click();
  void tidecorrection1Click();
  void Loadresprofile1Click();
  void Roundforsourcewater1Click();
  // Replaceable for tests: the open dialog of "load res profile" (nullopt: cancelled).
  static std::optional<std::string> (*ChooseWaterProfileFile)(TMainForm& form);

 private:
  TMainForm& form_;
};

}  // namespace qv
