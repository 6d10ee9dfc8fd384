// The quality-control module and the multi-channel plot from the main window: the menu
// item "Quality control module ", the window's side of the two windows' hosts, and the
// main window's decay display, which the multi-channel plot draws.

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

#include "dataprep/qc/qc_host.h"
#include "dataprep/ui/decay_form.h"
#include "dataprep/ui/qc_form.h"
#include "mainwindow/channels.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/menu_tracking.h"
#include "mainwindow/ui/td_form_link.h"
#include "mainwindow/ui/window_registry.h"
#include "tdip/decay_smoothing.h"

namespace qv {

namespace {

// Lets the quality-control dialog act on the main window: State() returns the form itself as its
// MainState, so changes land in the window's own data, and the other calls run the form's own
// commands. It holds a bare reference, so it must not outlive the form.
class MainFormQcHost : public QcHost {
 public:
  explicit MainFormQcHost(TMainForm& form) : form_(form) {}
  MainState& State() override { return form_; }
  void SwitchToResistivity() override { form_.SpeedButton3Click(); }
  void SwitchToPolarizability() override { form_.SpeedButton7Click(); }
  void MarkDataPanesForRebuild() override { form_.display.PseudoSectionRebuild = {true, true}; }
  void DrawData(bool observed) override { form_.DrawData(observed); }
  void ShowRecord(int source, int receiver) override {
    // The clicked pair is stored before drawing, so the window's current record already matches
    // the decay shown.
    form_.ClickedRecord = source;
    form_.ClickedReceiver = receiver;
    form_.Drawdecay(source, receiver, true, false);
  }

 private:
  TMainForm& form_;
};

class MainFormDecayHost : public DecayHost {
 public:
  explicit MainFormDecayHost(TMainForm& form) : form_(form) {}
  MainState& State() override { return form_; }
  // Gives a row of the channel box, not a channel index; -1 means no active channel, no box yet or
  // no row selected.
  int ActiveChannelPosition() const override {
    if (form_.channels.ActiveChannel < 0 || !form_.ComboBox1a) return -1;
    return form_.ComboBox1a->currentIndex();
  }
  void ReloadActiveChannel() override {
    const int position = ActiveChannelPosition();
    // ChannelIndexAt turns the row into the channel to load; at -1 nothing is reloaded.
    if (position >= 0) form_.LoadChannel(ChannelIndexAt(form_, position), true);
  }
  void SetCurrentRecord(int source, int receiver) override {
    form_.ClickedRecord = source;
    form_.ClickedReceiver = receiver;
    form_.ShowRecordGraph(source, receiver, false);
    form_.ShowRecordGraphAt(source, receiver, false);
  }
  void DrawObservedData() override { form_.DrawData(true); }
  // Pending events are handled in the middle of the caller's work, so other commands may change
  // the state before this returns.
  void ProcessMessages() override { QApplication::processEvents(); }
  bool TimeDomainVisible() const override { return TDWindowShown(); }
  void DrawTDPoint(int source, int receiver) override { DrawTDPointOnWindow(source, receiver); }
  void SmoothDecayCurve(const std::vector<double>& times, std::vector<double>& values,
                        int scaleMode, bool signedLog, double a, double weight) override {
    // The qv:: prefix is needed: the bare name would find this method itself and recurse without
    // end.
    qv::SmoothDecayCurve(times, values, scaleMode, signedLog, a, weight);
  }

 private:
  TMainForm& form_;
};

// Null when there is no such window or it is of another class, so callers must test it.
Tdecfrm* DecayWindow() {
  return qobject_cast<Tdecfrm*>(ProgramWindow("Tdecfrm"));
}

}  // namespace

void RegisterQualityControlWindows() {
  RegisterWindowFactory("Tdecfrm", [] { return new Tdecfrm; });
  RegisterWindowFactory("Tqcform", [] { return new Tqcform; });
}

void TMainForm::BuildQualityControlMenus() {
  QMenu* extra = BarMenu(menuBar(), "Extra1", "Extra");
  Qualitycontrol1 = AddItem(extra, "Qualitycontrol1", "Quality control module ");
  connect(Qualitycontrol1, &QAction::triggered, this, [this] { Qualitycontrol1Click(); });
}

void TMainForm::Qualitycontrol1Click() {
  auto* form = qobject_cast<Tqcform*>(ProgramWindow("Tqcform"));
  if (!form || !flags.HasData) return;
  // The host lives on the stack until this method returns, so the dialog must not use it after
  // Open.
  MainFormQcHost host(*this);
  // "Appl&&exit" and "Del&&exit" change the readings: the survey's size follows.
  if (form->Open(host) == QDialog::Accepted) ShowSurveySize();
}

void TMainForm::Drawdecay(int source, int receiver, bool save, bool calculated) {
  Tdecfrm* window = DecayWindow();
  if (!window) return;
  // Made at the first drawing and then reused. The window gets only a raw pointer, so the form's
  // shared pointer has to keep the host alive between calls.
  if (!decayHost_) decayHost_ = std::make_shared<MainFormDecayHost>(*this);
  window->SetHost(decayHost_.get());
  window->Drawdecay(source, receiver, save, calculated);
  DrawTDPointOnWindow(source, receiver);
}

}  // namespace qv
