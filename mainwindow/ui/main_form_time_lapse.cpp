// The "Time lapse/domain" menu beyond the series (the channel plot, chargeability from
// the decays, clearing and exporting the channels' models, the hand-over to the
// time-domain window), the active-channel list and the two inversion options
// "QNewton-iteration" and "Misfit in percents". The work without a window is in
// mainwindow/time_lapse.h.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QWheelEvent>

#include "dataio/text_filters.h"
#include "engine/res_forward_invers.h"
#include "mainwindow/calc_handover.h"
#include "mainwindow/channels.h"
#include "mainwindow/model_section_transfer.h"
#include "mainwindow/time_lapse.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/menu_tracking.h"
#include "mainwindow/ui/model_export_menus.h"
#include "mainwindow/ui/script_menus.h"
#include "mainwindow/ui/td_form_link.h"
#include "mainwindow/ui/window_registry.h"
#include "platform/file_replace.h"
#include "platform/messages.h"
#include "sections/ui/model_section.h"

namespace qv {

namespace {

// Passes the wheel events of the active-channel list to the window's rule.
class ChannelWheelFilter : public QObject {
 public:
  // The form is also the QObject parent, so Qt deletes the filter with the form and the caller
  // need not keep the pointer.
  explicit ChannelWheelFilter(TMainForm& form) : QObject(&form), form_(form) {}
  // True stops the event before the list sees it, false lets it through. Events other than the
  // wheel pass untouched.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::Wheel) return false;
    return form_.FormMouseWheel(static_cast<QWheelEvent*>(event)->globalPosition().toPoint());
  }

 private:
  TMainForm& form_;
};

}  // namespace

// TimeLapseMenu and ComboBox1a are used without a null test, so both must exist before this runs;
// ScriptMenus1 is needed by the time the menu is first opened.
void TMainForm::BuildTimeLapseMenus() {
  Displaychannelplot1 = AddItem(TimeLapseMenu, "Displaychannelplot1", "Display channel plot");
  Recalculatechargeability1 =
      AddItem(TimeLapseMenu, "Recalculatechargeability1", "Recalculate chargeability");
  Clearall1 = AddItem(TimeLapseMenu, "Clearall1", "Clear all models");
  Savetimeshots1 = AddItem(TimeLapseMenu, "Savetimeshots1", "Save timeshots");
  Fullwaveforminversion1 =
      AddItem(TimeLapseMenu, "Fullwaveforminversion1", "Full waveform inversion ");
  Digitalfilter1 = AddItem(TimeLapseMenu, "Digitalfilter1", "Digital filter");
  const auto bind = [this](QAction* action, void (TMainForm::*handler)()) {
    connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
  };
  bind(Displaychannelplot1, &TMainForm::Displaychannelplot1Click);
  bind(Recalculatechargeability1, &TMainForm::Recalculatechargeability1Click);
  bind(Clearall1, &TMainForm::Clearall1Click);
  bind(Savetimeshots1, &TMainForm::Savetimeshots1Click);
  bind(Fullwaveforminversion1, &TMainForm::Fullwaveforminversion1Click);
  bind(Digitalfilter1, &TMainForm::Digitalfilter1Click);
  connect(TimeLapseMenu, &QMenu::aboutToShow, this, [this] { imelapsedomain1Click(); });

  QMenu* inversionMenu = BarMenu(menuBar(), "Inverseprocedure1", "Inversion");
  QNewtoniteration1 = AddItem(inversionMenu, "QNewtoniteration1", "QNewton-iteration", true);
  Fittinginpercents1 = AddItem(inversionMenu, "Fittinginpercents1", "Misfit in percents", true);
  Longlineinversion1 = AddItem(inversionMenu, "Longlineinversion1", "Long line inversion");
  bind(Longlineinversion1, &TMainForm::Longlineinversion1Click);
  bind(QNewtoniteration1, &TMainForm::QNewtoniteration1Click);
  bind(Fittinginpercents1, &TMainForm::Fittinginpercents1Click);
  // The two flags belong to different settings groups, and reading them at each opening shows
  // changes made outside these menu items.
  connect(inversionMenu, &QMenu::aboutToShow, this, [this] {
    QNewtoniteration1->setChecked(inversion.QNewtoniteration1);
    Fittinginpercents1->setChecked(display.Fittinginpercents1);
  });

  // The list reports the user's choice only (not the program's own selections).
  connect(ComboBox1a, &QComboBox::activated, this,
          [this](int position) { ComboBox1aChange(position); });
  ComboBox1a->installEventFilter(new ChannelWheelFilter(*this));
}

void TMainForm::imelapsedomain1Click() {
  // True only when the polygon chart is hidden and the section is not layered; TimeLapseItems
  // takes it into account for the item states.
  const bool mesh = !PolygonChartVisible && !TModelSection2d1->LayeredMode;
  const TimeLapseItemStates items = TimeLapseItems(*this, mesh);
  // A running series keeps its own start item disabled, whatever the data would allow.
  ScriptMenus1->imelapseinversion1->setEnabled(items.timeLapseInversion && !ScriptMenus1->TimeLapseSeriesRunning);
  Fullwaveforminversion1->setEnabled(items.fullWaveform);
  Recalculatechargeability1->setEnabled(items.recalculateChargeability);
  Digitalfilter1->setEnabled(items.digitalFilter);
  ScriptMenus1->Nextfromprevious1->setChecked(channels.NextFromPrevious);
}

// Leaves one channel and enters another. The model on screen is stored while ActiveChannel still
// names the channel being left; loading first would put the new channel's model in its place.
void TMainForm::ComboBox1aChange(int position) {
  if (!isVisible() || !ChannelComboVisible() || ComboBox1a->count() == 0) return;
  // Disabled during the switch so that a second choice cannot be made halfway through it.
  ComboBox1a->setEnabled(false);
  StoreChannel(channels.ActiveChannel);
  // A list position is not a channel index, so it is translated first.
  LoadChannel(ChannelIndexAt(*this, position), true);
  SpeedButton6Click();
  ComboBox1a->setEnabled(true);
}

// Tells the event filter whether to swallow a wheel turn. With the list focused, turns made away
// from it are swallowed so that they do not change the channel. In a list 120 wide and 24 high, a
// pointer at local (50, 40) gives true, and one at (50, 10) gives false and scrolls the list.
bool TMainForm::FormMouseWheel(QPoint globalPosition) {
  if (QApplication::focusWidget() != ComboBox1a) return false;
  return !ComboBox1a->rect().contains(ComboBox1a->mapFromGlobal(globalPosition));
}

void TMainForm::Displaychannelplot1Click() {
  // An index of -1 means there is no clicked point. Both are then reset together, so that a record
  // is not paired with a receiver of another one.
  if (ClickedRecord == -1 || ClickedReceiver == -1) ClickedRecord = ClickedReceiver = 0;
  Drawdecay(ClickedRecord, ClickedReceiver, false, false);
  if (QWidget* plot = ProgramWindow("Tdecfrm")) plot->show();
  Drawdecay(ClickedRecord, ClickedReceiver, false, false);
}

// Stops without redrawing when no chargeability was obtained from the decays. Otherwise CalcEtaAO
// has to run for every receiver before the pane is drawn and the sources are given to the engine.
void TMainForm::Recalculatechargeability1Click() {
  if (!ChargeabilityFromDecay(*this)) return;
  for (int s = 0; s < data.Sources.Length(); ++s)
    for (int r = 0; r < data.Sources[s].receivers.Length(); ++r) CalcEtaAO(s, r);
  display.PseudoSectionRebuild[0] = true;
  DrawData(true);
  // The engine computes the misfit from its own data, so the new sources are assigned first;
  // otherwise the misfit shown would belong to the old values.
  ForwardInvers->data = data.Sources;
  ForwardInvers->lastRMS = ForwardInvers->CalcRMS();
  ShowRms(ForwardInvers->lastRMS, 0);
}

// The active channel is stored before the clearing, so the model on screen cannot come back
// afterwards, and the selected channel is then loaded again to show the cleared state.
void TMainForm::Clearall1Click() {
  if (raw.ChannelList.IsEmpty()) return;
  StoreChannel(channels.ActiveChannel);
  ClearAllChannelModels(*this);
  LoadChannel(ChannelIndexAt(*this, ComboBox1a->currentIndex()), true);
}

void TMainForm::Savetimeshots1Click() {
  const auto names = ScriptMenus1->RunScriptDialog(*this, kTimeshotsDialog);
  // An empty list means that no file was chosen. Of the names only the first is used, with its
  // extension changed: shots.txt becomes shots.dat.
  if (names.empty()) return;
  SaveTimeshots(ChangeExtension(names[0], ".dat"));
}

// Writes the timeshots and then a .bln file of the same name beside them. False can mean that
// either file failed, so the .dat file may exist even then; only its own failure is reported here.
bool TMainForm::SaveTimeshots(const std::string& fileName) {
  // The channel grids are compared with the model on screen.
  StoreChannel(channels.ActiveChannel);
  TakeModelSection(*TModelSection2d1, *this);
  if (!platform::WriteFileReplacing(fileName, TimeshotsText(*this))) {
    platform::ShowMessage("The timeshots were not written to " + fileName + ".",
                          platform::MessageKind::Error);
    return false;
  }
  return ModelExportMenus1->SaveCuttingBln(ChangeExtension(fileName, ".bln"));
}

void TMainForm::Fullwaveforminversion1Click() {
  // The check answers with a text: empty lets the window open, anything else is shown as the
  // reason for stopping.
  const std::string unassigned = FullWaveformCheck(*this);
  if (!unassigned.empty()) {
    platform::ShowMessage(unassigned);
    return;
  }
  OpenTDWindow(*this);
}

void TMainForm::Digitalfilter1Click() {
  // The empty test has to come first, as it guards the access to element 0. The first channel's
  // kind decides for the whole list, and kinds numbered above IntegralChargeability are turned
  // away.
  if (raw.ChannelList.IsEmpty() || raw.ChannelList[0].Kind > channelkind::IntegralChargeability)
    return;
  ShowTDTimeFilter(*this);
}

void TMainForm::QNewtoniteration1Click() {
  inversion.QNewtoniteration1 = !inversion.QNewtoniteration1;
  QNewtoniteration1->setChecked(inversion.QNewtoniteration1);
}

void TMainForm::Fittinginpercents1Click() {
  display.Fittinginpercents1 = !display.Fittinginpercents1;
  Fittinginpercents1->setChecked(display.Fittinginpercents1);
  // Only the misfit display, AddDataType 1, depends on this option here; in other displays
  // flipping the flag is enough.
  if (view.ParamMode != 1 || display.AddDataType != 1) return;
  display.PseudoSectionRebuild = {true, true};
  DrawData(true);
  DrawData(false);
  if (!flags.HasData) return;
  // The engine keeps its own settings and data, so both are renewed before CalcRMS; otherwise the
  // number shown would still follow the former option.
  ForwardInvers->ApplySettings(EngineSettings(*this, *TModelSection2d1, CalcOptions()));
  ForwardInvers->data = data.Sources;
  ForwardInvers->lastRMS = ForwardInvers->CalcRMS();
  ShowRms(ForwardInvers->lastRMS, 0);
}

}  // namespace qv
