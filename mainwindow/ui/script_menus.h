#pragma once

#include <QObject>
#include <string>
#include <vector>
// The "Script" menu (recording, script files, the batch over data files) and the
// time-lapse series of the "Time lapse/domain" menu in the window: the work is in
// mainwindow/script.h and mainwindow/time_lapse.h, the window only presses its own
// commands for them.

class QAction;
class QMenu;

namespace qv {

class TMainForm;

class TScriptMenus : public QObject {
  Q_OBJECT

 public:
  explicit TScriptMenus(TMainForm& form);

  QAction* Recordscript1 = nullptr;  // "Script"
  QAction* Stoprecordingscript1 = nullptr;
  QAction* Runpacketprocessing1 = nullptr;
  QAction* Savescripffile1 = nullptr;
  QAction* Loadscriptfile1 = nullptr;
  QAction* imelapseinversion1 = nullptr;  // "Time lapse/domain"
  QAction* Nextfromprevious1 = nullptr;
  QAction* Maxiternumbfornext1 = nullptr;
  bool TimeLapseSeriesRunning = false;
  std::string LastBatchSummary;  // the closing summary of the last batch
  // The file dialogs of the "Script" menu; replaceable (tests). The chosen names, none
  // when cancelled.
  static constexpr int kSaveScriptDialog = 0;
  static constexpr int kLoadScriptDialog = 1;
  static constexpr int kBatchInputsDialog = 2;
  static std::vector<std::string> (*RunScriptDialog)(TMainForm& form, int purpose);
  void SyncScriptTicks();
  void Recordscript1Click();
  void Stoprecordingscript1Click();
  void Runpacketprocessing1Click();
  void Savescripffile1Click();
  void Loadscriptfile1Click();
  // The inversion command appends its step while a script is recorded.
  void RecordInversionStep();
  void imelapseinversion1Click();
  void Maxiternumbfornext1Click();

 private:
  TMainForm& form_;
};

}  // namespace qv
