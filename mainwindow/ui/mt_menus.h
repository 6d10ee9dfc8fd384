#pragma once

#include <QObject>
#include <optional>
#include <string>

#include "dataio/import_context.h"

// The main window's "MT data" commands (in the Inversion menu): loading a station file
// into the MT store and showing it in the "MT data" window, the switches of the MT part
// of the joint inversion (modes, tipper, effective impedance, static shifts, the impedance
// kind), the two MT weights, and the window's forward calculation.

class QAction;
class QMenu;

namespace qv {

class TMainForm;
class Tmtfrm;

// The MT station import's two windows, for every host that reads an MT file: "Data
// projection" for the stations' map points and "Stations positions" for the list.
std::optional<std::vector<double>> ProjectStationsByWindow(
    TMainForm& form, const std::vector<std::array<double, 2>>& points);
ImportContext::StationReview ReviewStationsByWindow(const std::vector<std::string>& names,
                                                    const std::vector<double>& positions);

class TMTMenus : public QObject {
  Q_OBJECT

 public:
  explicit TMTMenus(TMainForm& form);

  QMenu* MTdata1 = nullptr;  // "MT data"
  QAction* LoadMTdata1 = nullptr;
  QAction* IvertMTdata1 = nullptr;
  QAction* Mmode1 = nullptr;
  QAction* Emode1 = nullptr;
  QAction* ipper1 = nullptr;
  QAction* DETinversion1 = nullptr;
  QAction* ShowMTplot1 = nullptr;
  QAction* Withstaticshifts1 = nullptr;
  QAction* SetweightofMT1 = nullptr;
  QAction* EffBerdimpedance1 = nullptr;
  QAction* Selectedreference1 = nullptr;  // in Options > Advanced

  void MTdata1Click();  // the submenu opens
  void LoadMTdata1Click();
  void IvertMTdata1Click();
  void Mmode1Click();
  void Emode1Click();
  void ipper1Click();
  void DETinversion1Click();
  void ShowMTplot1Click();
  void Withstaticshifts1Click();
  void SetweightofMT1Click();
  void EffBerdimpedance1Click();
  void Selectedreference1Click();

  // Reads the station file into the MT store (the questions go to the window's dialogs);
  // the stations held before stay when the file cannot be used.
  void OpenMTdata(const std::string& fileName);
  // The window's "Forward problem" outside the layered mode.
  void MTForward();
  // An open "MT data" window draws the stations' values as they stand (a joint run's
  // iteration has computed them).
  void RedrawOpenWindow();

  // Replaceable for tests: the open dialog of "Load MT data" (nullopt: cancelled).
  static std::optional<std::string> (*ChooseMTFile)(TMainForm& form);

 private:
  Tmtfrm* Window();
  void SyncChecks();
  TMainForm& form_;
};

}  // namespace qv
