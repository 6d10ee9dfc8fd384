// The "Time lapse/domain" menu beyond the series (the channel plot, chargeability from
// the decays, clearing and exporting the channels' models, the hand-over to the
// time-domain window), the active-channel list and the two inversion options
// "QNewton-iteration" and "Misfit in percents". The work without a window is in
// mainwindow/time_lapse.h.
#include "mainwindow/ui/time_lapse_menus.h"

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

// Passes the wheel events of the active-channel list to the menus' rule.
class ChannelWheelFilter : public QObject {
 public:
  // Owned by the menus through its QObject parent, so the reference it holds stays valid for as
  // long as the filter exists.
  explicit ChannelWheelFilter(TTimeLapseMenus& menus) : QObject(&menus), menus_(menus) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::Wheel) return false;
    // Returning true swallows the wheel event before the list sees it; false lets the list handle
    // it as usual.
    return menus_.ChannelListWheel(static_cast<QWheelEvent*>(event)->globalPosition().toPoint());
  }

 private:
  TTimeLapseMenus& menus_;
};

}  // namespace

TTimeLapseMenus::TTimeLapseMenus(TMainForm& form) : QObject(&form), form_(form) {
  Displaychannelplot1 = AddItem(form_.TimeLapseMenu, "Displaychannelplot1", "Display channel plot");
  Recalculatechargeability1 =
      AddItem(form_.TimeLapseMenu, "Recalculatechargeability1", "Recalculate chargeability");
  Clearall1 = AddItem(form_.TimeLapseMenu, "Clearall1", "Clear all models");
  Savetimeshots1 = AddItem(form_.TimeLapseMenu, "Savetimeshots1", "Save timeshots");
  Fullwaveforminversion1 =
      AddItem(form_.TimeLapseMenu, "Fullwaveforminversion1", "Full waveform inversion ");
  Digitalfilter1 = AddItem(form_.TimeLapseMenu, "Digitalfilter1", "Digital filter");
  // Ties an action to a member function. Passing `this` as the context makes Qt drop the
  // connection when the menus are destroyed.
  const auto bind = [this](QAction* action, void (TTimeLapseMenus::*handler)()) {
    connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
  };
  bind(Displaychannelplot1, &TTimeLapseMenus::Displaychannelplot1Click);
  bind(Recalculatechargeability1, &TTimeLapseMenus::Recalculatechargeability1Click);
  bind(Clearall1, &TTimeLapseMenus::Clearall1Click);
  bind(Savetimeshots1, &TTimeLapseMenus::Savetimeshots1Click);
  bind(Fullwaveforminversion1, &TTimeLapseMenus::Fullwaveforminversion1Click);
  bind(Digitalfilter1, &TTimeLapseMenus::Digitalfilter1Click);
  // The items' states are worked out each time the menu opens, so code that changes the data or
  // the view need not update them.
  connect(form_.TimeLapseMenu, &QMenu::aboutToShow, this, [this] { imelapsedomain1Click(); });

  QMenu* inversionMenu = BarMenu(form_.menuBar(), "Inverseprocedure1", "Inversion");
  QNewtoniteration1 = AddItem(inversionMenu, "QNewtoniteration1", "QNewton-iteration", true);
  Fittinginpercents1 = AddItem(inversionMenu, "Fittinginpercents1", "Misfit in percents", true);
  // The action is kept in a field of the form, and its click goes to the form's own handler; this
  // class only creates and connects it.
  form_.Longlineinversion1 = AddItem(inversionMenu, "Longlineinversion1", "Long line inversion");
  connect(form_.Longlineinversion1, &QAction::triggered, this,
          [this] { form_.Longlineinversion1Click(); });
  bind(QNewtoniteration1, &TTimeLapseMenus::QNewtoniteration1Click);
  bind(Fittinginpercents1, &TTimeLapseMenus::Fittinginpercents1Click);
  // The ticks are read from the settings on each opening, because the settings hold the state and
  // may have been changed by something other than a click here.
  connect(inversionMenu, &QMenu::aboutToShow, this, [this] {
    QNewtoniteration1->setChecked(form_.inversion.QNewtoniteration1);
    Fittinginpercents1->setChecked(form_.display.Fittinginpercents1);
  });

  // The list reports the user's choice only (not the program's own selections).
  connect(form_.ComboBox1a, &QComboBox::activated, this,
          [this](int position) { ComboBox1aChange(position); });
  form_.ComboBox1a->installEventFilter(new ChannelWheelFilter(*this));
}

void TTimeLapseMenus::imelapsedomain1Click() {
  // The mesh counts as present only when neither the polygon chart nor the layered mode is in use.
  const bool mesh = !form_.PolygonChartVisible && !form_.TModelSection2d1->LayeredMode;
  const TimeLapseItemStates items = TimeLapseItems(form_, mesh);
  // While a time-lapse series is running its own item stays disabled, whatever the data would
  // allow.
  form_.ScriptMenus1->imelapseinversion1->setEnabled(items.timeLapseInversion &&
                                                     !form_.ScriptMenus1->TimeLapseSeriesRunning);
  Fullwaveforminversion1->setEnabled(items.fullWaveform);
  Recalculatechargeability1->setEnabled(items.recalculateChargeability);
  Digitalfilter1->setEnabled(items.digitalFilter);
  form_.ScriptMenus1->Nextfromprevious1->setChecked(form_.channels.NextFromPrevious);
}

// Switches to the channel chosen in the list. The channel on screen is stored before the new one
// is loaded over it, otherwise its latest state would be lost. The list is disabled meanwhile so
// that no second choice can be made during the switch. `position` is a place in the list, not a
// channel number, and `ChannelIndexAt` converts it.
void TTimeLapseMenus::ComboBox1aChange(int position) {
  if (!form_.isVisible() || !form_.ChannelComboVisible() || form_.ComboBox1a->count() == 0) return;
  form_.ComboBox1a->setEnabled(false);
  form_.StoreChannel(form_.channels.ActiveChannel);
  form_.LoadChannel(ChannelIndexAt(form_, position), true);
  form_.SpeedButton6Click();
  form_.ComboBox1a->setEnabled(true);
}

// Tells the filter whether to swallow a wheel turn: yes when the list has the focus but the
// pointer is outside it, so that scrolling elsewhere doesn't change the channel by accident. With
// the pointer over the list, or the focus in another widget, the event passes.
bool TTimeLapseMenus::ChannelListWheel(QPoint globalPosition) {
  if (QApplication::focusWidget() != form_.ComboBox1a) return false;
  return !form_.ComboBox1a->rect().contains(form_.ComboBox1a->mapFromGlobal(globalPosition));
}

void TTimeLapseMenus::Displaychannelplot1Click() {
  // -1 means that nothing has been picked. If either index is missing both go to 0, so record 3
  // with receiver -1 gives the first receiver of record 0.
  if (form_.ClickedRecord == -1 || form_.ClickedReceiver == -1)
    form_.ClickedRecord = form_.ClickedReceiver = 0;
  form_.Drawdecay(form_.ClickedRecord, form_.ClickedReceiver, true, false);
  if (QWidget* plot = ProgramWindow("Tdecfrm")) plot->show();
  // Repeats the drawing once the window has been shown; the first call came before `show`.
  form_.Drawdecay(form_.ClickedRecord, form_.ClickedReceiver, true, false);
}

void TTimeLapseMenus::Recalculatechargeability1Click() {
  // A false result ends the command with no redraw and no new misfit.
  if (!ChargeabilityFromDecay(form_)) return;
  for (int s = 0; s < form_.data.Sources.Length(); ++s)
    for (int r = 0; r < form_.data.Sources[s].receivers.Length(); ++r) form_.CalcEtaAO(s, r);
  // The rebuild mark has to be set before `DrawData(true)`, which draws the pane it belongs to.
  form_.display.PseudoSectionRebuild[0] = true;
  form_.DrawData(true);
  // The calculation object gets the changed sources before `CalcRMS`, so that the misfit shown
  // belongs to the new chargeabilities.
  form_.ForwardInvers->data = form_.data.Sources;
  form_.ForwardInvers->lastRMS = form_.ForwardInvers->CalcRMS();
  form_.ShowRms(form_.ForwardInvers->lastRMS, 0);
}

void TTimeLapseMenus::Clearall1Click() {
  if (form_.raw.ChannelList.IsEmpty()) return;
  // Storing must come before clearing: done afterwards, it would put the model on screen back into
  // a channel just emptied. The reload at the end then brings the cleared state to the screen.
  form_.StoreChannel(form_.channels.ActiveChannel);
  ClearAllChannelModels(form_);
  form_.LoadChannel(ChannelIndexAt(form_, form_.ComboBox1a->currentIndex()), true);
}

void TTimeLapseMenus::Savetimeshots1Click() {
  const auto names = form_.ScriptMenus1->RunScriptDialog(form_, kTimeshotsDialog);
  if (names.empty()) return;
  // The chosen extension is replaced: "shots.txt" is written as "shots.dat", with "shots.bln"
  // beside it.
  SaveTimeshots(ChangeExtension(names[0], ".dat"));
}

// Writes the table first and the outline file only if that succeeded. The result is true only when
// both were written; a failed table is reported here.
bool TTimeLapseMenus::SaveTimeshots(const std::string& fileName) {
  // The channel grids are compared with the model on screen.
  form_.StoreChannel(form_.channels.ActiveChannel);
  TakeModelSection(*form_.TModelSection2d1, form_);
  if (!platform::WriteFileReplacing(fileName, TimeshotsText(form_))) {
    platform::ShowMessage("The timeshots were not written to " + fileName + ".",
                          platform::MessageKind::Error);
    return false;
  }
  return form_.ModelExportMenus1->SaveCuttingBln(ChangeExtension(fileName, ".bln"));
}

void TTimeLapseMenus::Fullwaveforminversion1Click() {
  // An empty text means that the check passed; otherwise the text is itself the message for the
  // user, and the window isn't opened.
  const std::string unassigned = FullWaveformCheck(form_);
  if (!unassigned.empty()) {
    platform::ShowMessage(unassigned);
    return;
  }
  OpenTDWindow(form_);
}

void TTimeLapseMenus::Digitalfilter1Click() {
  // The empty test must stand first, since it guards the access to element 0. Only the first
  // channel's kind is looked at, and kinds numbered above `IntegralChargeability` have no filter
  // window.
  if (form_.raw.ChannelList.IsEmpty() ||
      form_.raw.ChannelList[0].Kind > channelkind::IntegralChargeability)
    return;
  ShowTDTimeFilter(form_);
}

void TTimeLapseMenus::QNewtoniteration1Click() {
  form_.inversion.QNewtoniteration1 = !form_.inversion.QNewtoniteration1;
  // The action is set from the setting, so the two agree even if they differed before the click.
  // `setChecked` doesn't emit `triggered`, so this handler isn't called again.
  QNewtoniteration1->setChecked(form_.inversion.QNewtoniteration1);
}

void TTimeLapseMenus::Fittinginpercents1Click() {
  form_.display.Fittinginpercents1 = !form_.display.Fittinginpercents1;
  Fittinginpercents1->setChecked(form_.display.Fittinginpercents1);
  // The setting is already stored at this point; only the added data type 1 in parameter mode 1
  // needs the panes and the misfit brought up to date at once.
  if (form_.view.ParamMode != 1 || form_.display.AddDataType != 1) return;
  form_.display.PseudoSectionRebuild = {true, true};
  form_.DrawData(true);
  form_.DrawData(false);
  // Without data the panes are still redrawn, but there is no misfit to compute.
  if (!form_.flags.HasData) return;
  // The settings are rebuilt from the form and applied before `CalcRMS`, so the misfit is computed
  // with the option just switched.
  form_.ForwardInvers->ApplySettings(
      EngineSettings(form_, *form_.TModelSection2d1, form_.CalcOptions()));
  form_.ForwardInvers->data = form_.data.Sources;
  form_.ForwardInvers->lastRMS = form_.ForwardInvers->CalcRMS();
  form_.ShowRms(form_.ForwardInvers->lastRMS, 0);
}

}  // namespace qv
