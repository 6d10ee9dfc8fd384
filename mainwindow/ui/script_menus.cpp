// The "Script" menu (recording, script files, the batch over data files) and the
// time-lapse series of the "Time lapse/domain" menu in the window: the work is in
// mainwindow/script.h and mainwindow/time_lapse.h, the window only presses its own
// commands for them.
#include "mainwindow/ui/script_menus.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>

#include "dataio/data_table_reader.h"
#include "engine/res_forward_invers.h"
#include "mainwindow/channels.h"
#include "mainwindow/script.h"
#include "mainwindow/time_lapse.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/time_lapse_menus.h"
#include "mainwindow/ui/menu_tracking.h"
#include "mainwindow/ui/model_export_menus.h"
#include "platform/messages.h"
#include "sections/ui/model_section.h"

namespace qv {

namespace {

// Shows the Qt dialog that belongs to the purpose. The save and load purposes give one name, and
// any other purpose falls through to the choice of several data files. A cancelled dialog gives an
// empty list in each case, which the callers take as "do nothing".
std::vector<std::string> DefaultScriptDialog(TMainForm& form, int purpose) {
  const QString filter = "Script file (*.qsp)";
  QString name;
  if (purpose == TScriptMenus::kSaveScriptDialog)
    name = QFileDialog::getSaveFileName(&form, "Save script file", {}, filter);
  else if (purpose == TScriptMenus::kLoadScriptDialog)
    name = QFileDialog::getOpenFileName(&form, "Load script file", {}, filter);
  else if (purpose == TTimeLapseMenus::kTimeshotsDialog)
    name = QFileDialog::getSaveFileName(&form, "Save timeshots", {}, "Data file (*.dat)");
  else {
    std::vector<std::string> out;
    for (const QString& f : QFileDialog::getOpenFileNames(&form, "Run packet processing"))
      out.push_back(f.toStdString());
    return out;
  }
  if (name.isEmpty()) return {};
  return {name.toStdString()};
}

// The ".qsp" extension on a chosen name.
std::string WithScriptExtension(std::string name) {
  // Only a dot after the last slash starts an extension: "/a.b/run" becomes "/a.b/run.qsp" and
  // "run.txt" becomes "run.qsp", while the dot in the folder name is left alone.
  const std::size_t slash = name.find_last_of('/');
  const std::size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.resize(dot);
  return name + ".qsp";
}

// The position in the channel list that a recorded step carries, or -1 when the list is missing or
// hidden. isHidden is asked instead of isVisible, so a list whose window is not on screen yet
// still counts.
int ChannelPosition(const TMainForm& form) {
  return form.ComboBox1a && !form.ComboBox1a->isHidden() ? form.ComboBox1a->currentIndex() : -1;
}

// What a replayed step and the batch press in the window.
class WindowBatchHost : public BatchHost {
 public:
  explicit WindowBatchHost(TMainForm& form) : form_(form) {}
  void PressParameterMode(int parameter) override {
    parameter == 0 ? form_.SpeedButton3Click() : form_.SpeedButton7Click();
  }
  bool ChannelListVisible() const override {
    return !form_.ComboBox1a->isHidden() && form_.ComboBox1a->count() > 0;
  }
  int ChannelCount() const override { return form_.ComboBox1a->count(); }
  void SelectChannel(int position) override {
    form_.ComboBox1a->setCurrentIndex(position);
    // The handler is called directly, so the channel is dealt with even when the position was
    // already the current one and the box reports no change.
    form_.TimeLapseMenus1->ComboBox1aChange(position);
  }
  void PressInversion() override { form_.abcToolbarButton1Click(); }
  void RunTimeLapse() override { form_.ScriptMenus1->imelapseinversion1Click(); }
  void FitColourRange() override {
    form_.TModelSection2d1->HandleColorBarMenu(ColorBarCommand::Automatic);
  }
  void DirectDrawing() override { form_.ModelExportMenus1->DrawinSurfer1Click(); }
  void RemoveBigMisfit() override { form_.Removedatawithbigmisfit1Click(); }
  bool OpenData(const std::string& path, int filterIndex) override {
    // The filter index has to be in place before OpenData, which gets only the path. Of the
    // reader's codes, just the three below count as an opened file; the batch sees false for the
    // others.
    form_.OpenDialog1.filterIndex = filterIndex;
    const int code = form_.OpenData(path);
    return code == readresult::Data || code == readresult::DataAndModel ||
           code == readresult::Project;
  }
  bool CrossBoreholeSurvey() const override { return form_.flags.BoreholeSurvey; }
  void ShowPseudoSection() override { form_.Pseudosection1Click(); }
  void RefreshModelView() override { form_.RefreshModelView(); }
  bool SaveProject(const std::string& path) override {
    // A dialog state is filled by hand and given to the window's save command, so the batch saves
    // a project without a file dialog.
    SaveDialogState dialog;
    dialog.fileName = path;
    dialog.filterIndex = savefilter::Project;
    return form_.SaveWithFilter(dialog);
  }
  bool SaveGrid(const std::string& path) override {
    return form_.ModelExportMenus1->SaveGridFiles(path);
  }

 private:
  TMainForm& form_;
};

// Gives the time-lapse series its access to the window: it loads a position of the channel list,
// reads or replaces the model's first value layer, starts the inversion and stores the result.
// Positions are not channel numbers; ChannelIndexAt translates them both on loading and on
// storing, and the two must stay alike or a result would land in another channel.
class WindowSeriesHost : public TimeLapseHost {
 public:
  explicit WindowSeriesHost(TMainForm& form) : form_(form) {}
  int PositionCount() const override { return form_.ComboBox1a->count(); }
  void StoreActiveChannel() override { form_.StoreChannel(form_.channels.ActiveChannel); }
  void LoadPosition(int position) override {
    form_.ComboBox1a->setCurrentIndex(position);
    form_.LoadChannel(ChannelIndexAt(form_, position), true);
  }
  ararofdoubleM CurrentModel() const override {
    const auto& layers = form_.TModelSection2d1->ValueLayers;
    // A section without value layers gives an empty grid.
    return layers.IsEmpty() ? ararofdoubleM{} : layers[0];
  }
  void SetModel(const ararofdoubleM& grid) override {
    auto& layers = form_.TModelSection2d1->ValueLayers;
    // A grid with another number of columns than the section is ignored and the model stays as it
    // is. This also covers the empty grid that CurrentModel gives when there are no layers.
    if (layers.IsEmpty() || layers[0].Length() != grid.Length()) return;
    for (int i = 0; i < grid.Length(); ++i) layers[0][i] = grid[i].Clone();
    form_.RefreshModelView();
  }
  void ShowStartRms() override {
    // The calculation object needs the current data before CalcRMS. The result is kept as lastRMS
    // and shown with iteration number 0, the state before the first inversion step.
    form_.ForwardInvers->data = form_.data.Sources;
    form_.ForwardInvers->lastRMS = form_.ForwardInvers->CalcRMS();
    form_.ShowRms(form_.ForwardInvers->lastRMS, 0);
  }
  void PressInversion() override { form_.abcToolbarButton1Click(); }
  void StorePosition(int position) override { form_.StoreChannel(ChannelIndexAt(form_, position)); }
  bool SeriesStopRequested() const override { return form_.SeriesStop; }

 private:
  TMainForm& form_;
};

}  // namespace

std::vector<std::string> (*TScriptMenus::RunScriptDialog)(TMainForm& form,
                                                       int purpose) = DefaultScriptDialog;

// Builds the menu entries and ties them to the click methods. The form must already have its
// time-lapse menu, its channels and its model section, since all of them are used here. The form
// is the QObject parent and so deletes this object, which is why the lambdas stored in the form
// may capture this.
TScriptMenus::TScriptMenus(TMainForm& form) : QObject(&form), form_(form) {
  setObjectName("ScriptMenus1");
  QMenu* script = BarMenu(form_.menuBar(), "Script1", "Script");
  script->setToolTip(
      "Options for batch processing. first starts recording and process one file from "
      "list.|Recording stops and script apply to all other files by \"run  packet "
      "processing\". ");
  Recordscript1 = AddItem(script, "Recordscript1", "Start recording script ", true);
  Stoprecordingscript1 = AddItem(script, "Stoprecordingscript1", "Stop recording script", true);
  Runpacketprocessing1 = AddItem(script, "Runpacketprocessing1", "Run packet processing");
  Savescripffile1 = AddItem(script, "Savescripffile1", "Save script file");
  Loadscriptfile1 = AddItem(script, "Loadscriptfile1", "Load script file");
  connect(Recordscript1, &QAction::triggered, this, [this] { Recordscript1Click(); });
  connect(Stoprecordingscript1, &QAction::triggered, this, [this] { Stoprecordingscript1Click(); });
  connect(Runpacketprocessing1, &QAction::triggered, this, [this] { Runpacketprocessing1Click(); });
  connect(Savescripffile1, &QAction::triggered, this, [this] { Savescripffile1Click(); });
  connect(Loadscriptfile1, &QAction::triggered, this, [this] { Loadscriptfile1Click(); });

  imelapseinversion1 = AddItem(form_.TimeLapseMenu, "imelapseinversion1", "Time lapse inversion");
  Nextfromprevious1 = AddItem(form_.TimeLapseMenu, "Nextfromprevious1", "Next from previous", true);
  Maxiternumbfornext1 = AddItem(form_.TimeLapseMenu, "Maxiternumbfornext1", "Max iter numb for next");
  connect(imelapseinversion1, &QAction::triggered, this, [this] { imelapseinversion1Click(); });
  connect(Nextfromprevious1, &QAction::triggered, this,
          [this] { form_.channels.NextFromPrevious = Nextfromprevious1->isChecked(); });
  connect(Maxiternumbfornext1, &QAction::triggered, this, [this] { Maxiternumbfornext1Click(); });
  // setChecked does not emit triggered, so showing the kept setting does not run the handler
  // above.
  Nextfromprevious1->setChecked(form_.channels.NextFromPrevious);
  // The commands of other files that a recording keeps append their step through this.
  form_.RecordScriptStep = [this](int kind) {
    // The channel position is read when a step is recorded, not when this function is installed,
    // so each step carries the channel chosen at that moment.
    qv::RecordScriptStep(form_, kind, ChannelPosition(form_));
  };
  form_.TimeLapseMenus1 = new TTimeLapseMenus(form_);
  // "Automatic" of the model's colour bar is a step of its own.
  form_.TModelSection2d1->OnColorBarCommand = [this](ModelSectionData&, ColorBarCommand command) {
    if (command == ColorBarCommand::Automatic) form_.RecordScriptStep(5);
  };
}

// Clicking a checkable action flips its tick by itself. Both ticks are therefore written again
// from form_.scripts after each change, so a second click on the start command leaves it ticked.
void TScriptMenus::SyncScriptTicks() {
  Recordscript1->setChecked(form_.scripts.RecordingTicked);
  Stoprecordingscript1->setChecked(form_.scripts.StoppedTicked);
}

void TScriptMenus::Recordscript1Click() {
  form_.flags.ScriptMode = 1;
  form_.scripts.RecordingTicked = true;
  form_.scripts.StoppedTicked = false;
  SyncScriptTicks();
}

void TScriptMenus::Stoprecordingscript1Click() {
  // The plot type is taken at the end of the recording, so the script carries the view that was
  // chosen last.
  form_.scripts.CurrentScript.plotType = form_.view.DataPlotType;
  form_.scripts.RecordingTicked = false;
  form_.scripts.StoppedTicked = true;
  form_.flags.ScriptMode = 0;
  SyncScriptTicks();
}

void TScriptMenus::Savescripffile1Click() {
  // A script that is still being recorded is not saved; recording has to be stopped first.
  if (form_.flags.ScriptMode == 1) return;
  const auto names = RunScriptDialog(form_, kSaveScriptDialog);
  if (names.empty()) return;
  std::string error;
  if (!SaveScriptFile(WithScriptExtension(names[0]), form_.scripts.CurrentScript, error))
    platform::ShowMessage(error, platform::MessageKind::Error);
}

void TScriptMenus::Loadscriptfile1Click() {
  const auto names = RunScriptDialog(form_, kLoadScriptDialog);
  if (names.empty()) return;
  // The loader gets the length of the channel list as its limit when the list is shown and filled,
  // for example 12 for 12 entries, and otherwise the general maximum.
  const int channelLimit =
      !form_.ComboBox1a->isHidden() && form_.ComboBox1a->count() > 0 ? form_.ComboBox1a->count() : kMaxScriptChannels;
  script loaded;
  std::string error;
  if (!LoadScriptFile(WithScriptExtension(names[0]), channelLimit, loaded, error)) {
    platform::ShowMessage(error, platform::MessageKind::Error);
    return;  // the script in use stays as it was
  }
  // The loaded script replaces the current one only after a successful read. It then counts as a
  // stopped recording, and this is what lets Runpacketprocessing1Click start without anything
  // having been recorded in this session.
  form_.scripts.CurrentScript = loaded;
  form_.scripts.RecordingTicked = false;
  form_.scripts.StoppedTicked = true;
  form_.flags.ScriptMode = 0;
  SyncScriptTicks();
}

// Runs the current script over the chosen files. It needs StoppedTicked, which stopping a
// recording or loading a script sets, so a batch cannot start in the middle of a recording.
void TScriptMenus::Runpacketprocessing1Click() {
  if (!form_.scripts.StoppedTicked) return;
  const auto files = RunScriptDialog(form_, kBatchInputsDialog);
  BatchSummary summary;
  if (!files.empty()) {
    WindowBatchHost host(form_);
    // Nothing asks or shows while the batch runs; the summary comes at the end.
    platform::BatchMessages quiet;
    platform::MessageHandler* previous = platform::InstallMessageHandler(&quiet);
    summary = RunPacketProcessing(form_, host, files);
    // The earlier handler must be back before the summary is shown, or the quiet one would take
    // that message too. It must also be back before this block ends, because quiet lives only
    // inside it.
    platform::InstallMessageHandler(previous);
  }
  // These two lines also run when the file choice was cancelled; only the summary depends on there
  // being files.
  form_.OpenDialog1.filterIndex = form_.scripts.CurrentScript.dataFilterIndex;
  form_.flags.ScriptMode = 0;
  if (!files.empty()) {
    LastBatchSummary = summary.Text();
    platform::ShowMessage(LastBatchSummary);
  }
}

// Appends step kind 0 with the current channel position, unless the inversion was started from
// inside a larger run.
void TScriptMenus::RecordInversionStep() {
  // The series and the long-line run record their own step, not one per run inside.
  if (TimeLapseSeriesRunning || form_.flags.WindowInProgress) return;
  qv::RecordScriptStep(form_, 0, ChannelPosition(form_));
}

// Inverts the lapses one after another, beginning at the current list position. The flag refuses a
// second start while a series runs, and RecordInversionStep reads it to stay silent for the
// inversions inside.
void TScriptMenus::imelapseinversion1Click() {
  if (!form_.flags.HasData || TimeLapseSeriesRunning) return;
  TimeLapseSeriesRunning = true;
  imelapseinversion1->setEnabled(false);
  // A stop request left from an earlier series would end the new one at once, so it is cleared
  // before the host starts reporting it.
  form_.SeriesStop = false;
  WindowSeriesHost host(form_);
  // An empty list has the current index -1, which becomes position 0.
  RunTimeLapseSeries(form_, host, std::max(0, form_.ComboBox1a->currentIndex()));
  imelapseinversion1->setEnabled(true);
  TimeLapseSeriesRunning = false;
}

void TScriptMenus::Maxiternumbfornext1Click() {
  const auto answer = platform::InputBox("", "Set maximal iterations number for lapses>1 ",
                                         std::to_string(form_.kept.MaxIterNext));
  // A cancelled box gives no answer, and the kept number then stays. The text is passed on as
  // typed, so reading it as a number is left to SetMaxIterNext.
  if (answer) SetMaxIterNext(form_, *answer);
}

}  // namespace qv
