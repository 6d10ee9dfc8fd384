#pragma once

#include <QObject>
#include <memory>
#include <optional>
#include <string>

#include "methods/gravimag.h"

// The main window's "Options › GraviMagnetic" commands: loading and adding gravity and
// magnetic data, the observation settings with their defaults from the data, removing
// a median, the polygon inversion, the switches and weights of the gravity and magnetic
// data in the joint inversions, the "Gravity&Magnetic data" window and the text export.

class QAction;
class QMenu;

namespace qv {

class TMainForm;
class Tgmfrm;
class TFMsetup;
class Tmagfrm;
class GMWindowHost;

// "Gravity&Magnetic data", "Observation settings" and "Mag data".
void RegisterGMWindows();

class TGravimagMenus : public QObject {
  Q_OBJECT

 public:
  explicit TGravimagMenus(TMainForm& form);
  ~TGravimagMenus() override;

  QMenu* GraviMagnetic1 = nullptr;  // "GraviMagnetic"
  QAction* Loadnewdata1 = nullptr;
  QAction* Addnewdata1 = nullptr;
  QAction* Savedata1 = nullptr;
  QAction* Fieldsettings1 = nullptr;
  QAction* Sub1 = nullptr;
  QAction* Subtractmedianmag1 = nullptr;
  QAction* Inversion1 = nullptr;
  QAction* Invertgravity1 = nullptr;
  QAction* Invertmagnetic1 = nullptr;
  QAction* Setweightofgravity1 = nullptr;
  QAction* Setweightofmagnetic1 = nullptr;
  QAction* DiplayGMwindow1 = nullptr;

  void Options1Click();        // "Options" opens
  void GraviMagnetic1Click();  // the submenu opens
  void Loadnewdata1Click();
  void Addnewdata1Click();
  void Savedata1Click();
  void Fieldsettings1Click();
  void Sub1Click();
  void Subtractmedianmag1Click();
  void Inversion1Click();
  void Invertgravity1Click();
  void Invertmagnetic1Click();
  void Setweightofgravity1Click();
  void Setweightofmagnetic1Click();
  void DiplayGMwindow1Click();

  // The layered joint inversion takes the gravity (magnetic) data: the item is ticked
  // and the store holds such a survey.
  bool InvertGravity() const;
  bool InvertMagnetic() const;

  // The computations on the window's store, on the polygon chart's model.
  GravMagModule& Module();
  void ComputeGMResponse();
  Tgmfrm& Window();
  TFMsetup& SettingsWindow();
  // The observation settings dialog on the defaults the data give, as "Field settings"
  // opens it; the inversions ask through it when the field is incomplete.
  void AskObservationSettings();

  // Replaceable for tests: the open and save dialogs (nullopt: cancelled).
  static std::optional<std::string> (*ChooseGMFile)(TMainForm& form);
  static std::optional<std::string> (*ChooseExportFile)(TMainForm& form);

 private:
  void LoadData(bool append);
  void PrepareModule();
  void AskWeightInto(const char* caption, double& weight);
  TMainForm& form_;
  std::unique_ptr<GravMagModule> module_;
  std::unique_ptr<GMWindowHost> host_;
  // Windows of our own where the program's windows were not created (tests).
  Tgmfrm* ownWindow_ = nullptr;
  TFMsetup* ownSettings_ = nullptr;
  Tmagfrm* ownMag_ = nullptr;
};

}  // namespace qv
