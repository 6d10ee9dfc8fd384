#pragma once

#include <QObject>
#include <string>
#include <vector>

// The "TDEM data" menu of the main window (in Options): loading ".tdf" and ".usf"
// soundings into the working state, the "TDEM plot" window, and the settings the joint
// inversion reads (on or off, weight, data factor, sensitivity cone), with the
// "for DP parameter" switch.

class QAction;
class QMenu;

namespace qv {

class ResForwardInvers;
class TMainForm;
class Ttdfrm;

// The "TDEM plot" window's factory.
void RegisterTEMWindows();

class TTEMMenus : public QObject {
  Q_OBJECT

 public:
  explicit TTEMMenus(TMainForm& form);

  QMenu* DEMdata1 = nullptr;  // "TDEM data"
  QAction* LoadTDEMdata1 = nullptr;
  QAction* ShowTDEMdata1 = nullptr;
  QAction* InvertTDEMdata1 = nullptr;
  QAction* DEMcone1 = nullptr;
  QAction* SetweightofTDEM1 = nullptr;
  QAction* Datafactor1 = nullptr;
  QAction* DPparameter1 = nullptr;

  // The submenu opens: "Load TDEM data" ticked with TEM data, "TDEM cone" in mesh mode.
  void DEMdata1Click();
  void LoadTDEMdata1Click();
  void ShowTDEMdata1Click();
  void InvertTDEMdata1Click();
  void DEMcone1Click();
  void SetweightofTDEM1Click();
  void Datafactor1Click();
  void DPparameter1Click();
  // A double click on the plot: the stations' responses from the current model.
  void RecomputeTEMStations();
  // After the main window's forward run in mesh mode: the stations' responses from the
  // section's new model, drawn in the plot.
  void ForwardDone();
  // Draws the stations' present responses into the plot (when there is one).
  void RedrawPlot();
  // Whether the "TDEM plot" is shown and which of its channels are hidden, for the
  // weights of the next inversion ("Invert only visible data").
  void HandOverShownChannels(ResForwardInvers& calc);

  // Replaceable for tests: the open dialog (several files; empty: cancelled).
  static std::vector<std::string> (*ChooseTEMFiles)(TMainForm& form);
  // The "TDEM plot" window, linked to the status bar and the recomputation.
  Ttdfrm* Window();

 private:
  // The "Mesh mode" button is down: neither the polygon chart nor the layered model.
  bool MeshMode() const;
  TMainForm& form_;
};

}  // namespace qv
