// The data operations and data options of the main window: the pole-dipole conversions
// and the array change, the options read at the next load or drawing, and the channel
// table.

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>

#include "dataio/synthetic_survey.h"
#include "dataprep/array_change.h"
#include "dataprep/channel_removal.h"
#include "dataprep/pole_dipole_conversion.h"
#include "dataprep/ui/channel_table_dialog.h"
#include "mainwindow/synthetic_survey_command.h"
#include "mainwindow/time_lapse.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/main_form_hosts.h"
#include "mainwindow/ui/menu_tracking.h"
#include "mainwindow/ui/window_registry.h"
#include "numeric/array_helpers.h"
#include "numeric/number_text.h"
#include "platform/chart/line_series.h"
#include "platform/messages.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"

namespace qv {

namespace {

// Default of the AskBoreholeSequence hook. The empty function it returns reads as "cancelled" in
// both callers, which test the result before they touch the survey.
std::function<void(RawImport&)> NoBoreholeSequence(TMainForm&, bool) {
  return {};
}

// The pseudosection view needs positions to lay the records out on.
bool PseudoSectionPossible(const MainState& st) {
  double lo = NoValue, hi = -NoValue;
  for (const source& s : st.data.Sources)
    for (const grpar& r : s.receivers) {
      lo = std::min(lo, r.pseudoX);
      hi = std::max(hi, r.pseudoX);
    }
  // A spread of positions is needed, not just records: if each record has pseudoX 50, lo and hi
  // are both 50 and the test fails. Three data are too few, four are enough. Borehole surveys are
  // refused whatever their positions.
  return st.lists.ElectrodeXPositions.Length() > 1 && hi > lo && DatumCount(st.data.Sources) > 3 &&
         !st.flags.BoreholeSurvey;
}

}  // namespace

// Replaceable hook that asks for a borehole sequence. The flag is false for a new survey and true
// to reopen the design of the present one. The function it returns does the writing into a
// RawImport, so nothing is written until the caller runs it. Callers accept a null hook and an
// empty result alike as a cancel.
std::function<void(RawImport&)> (*TMainForm::AskBoreholeSequence)(TMainForm&, bool) =
    &NoBoreholeSequence;

// TimeLapseMenu and DOIindex1 must exist before this runs: the first gets the "Channels" item and
// the second is only connected here, not created.
void TMainForm::BuildDataOperationMenus() {
  QMenuBar* bar = menuBar();
  QMenu* file = BarMenu(bar, "File1", "File");
  Changearray1 = AddItem(file, "Changearray1", "Change electrodes array");
  CreateBHsurvey1 = AddItem(file, "CreateBHsurvey1", "Create CBH survey");
  // Only a synthetic survey without observed data has an array to exchange.
  connect(file, &QMenu::aboutToShow, this, [this] {
    // Judged at each opening of the menu, so code that changes these flags need not update the
    // action.
    Changearray1->setEnabled(flags.SyntheticSurvey && !flags.HasData && flags.HasModel);
  });

  QMenu* extra = BarMenu(bar, "Extra1", "Extra");
  QMenu* converting = SubMenu(extra, "Arrayconverting1", "Array converting");
  ConvertAMNMNBAMNB1 = AddItem(converting, "ConvertAMNMNBAMNB1", "Convert AMN&&MNB -> AMNB");
  ConvertAMNMNBAMNA1 = AddItem(converting, "ConvertAMNMNBAMNA1", "Convert AMN&&MNB -> AMNA");
  Calculatetrueappres1 = AddItem(converting, "Calculatetrueappres1", "Calculate true app.res");
  extra->addSeparator();
  Removedatawithbigmisfit1 =
      AddItem(extra, "Removedatawithbigmisfit1", "Remove data with big misfit");
  Getsyntheticforbigmisfit1 =
      AddItem(extra, "Getsyntheticforbigmisfit1", "Copy calculated to measured");
  Setuserweights1 = AddItem(extra, "Setuserweights1", "Set user weights");

  QMenu* options = BarMenu(bar, "Options1", "Options");
  ABMNnorming1 = AddItem(options, "ABMNnorming1", "V/AB/MN norming", true);
  Invertvisible1 = AddItem(options, "Invertvisible1", "Invert only visible data", true);
  Removeduplicates1 = AddItem(options, "Removeduplicates1", "Remove duplicates", true);
  Averageduplicates1 = AddItem(options, "Averageduplicates1", "Average duplicates", true);
  Roundelectrodespositions1 =
      AddItem(options, "Roundelectrodespositions1", "Round electrodes positions", true);
  // The ticks are taken from the stored options, not from Qt's own toggling of the clicked item.
  // This matters where one click changes two options: turning "Remove duplicates" on also clears
  // AverageDuplicates, and that tick has to go too.
  const auto syncOptions = [this] {
    ABMNnorming1->setChecked(prep.ABMNNorming);
    Invertvisible1->setChecked(kept.menus.Invertvisible1);
    Removeduplicates1->setChecked(prep.RemoveDuplicates);
    Averageduplicates1->setChecked(prep.AverageDuplicates);
    Roundelectrodespositions1->setChecked(prep.RoundElectrodePositions);
  };
  // Refreshed on opening as well, so that an option changed by anything but these items still
  // shows its present value.
  connect(options, &QMenu::aboutToShow, this, syncOptions);

  Channels1 = AddItem(TimeLapseMenu, "Channels1", "Channels");

  // Connects an item to its handler and brings the ticks in line afterwards, once the handler has
  // changed the state. The lambdas hold copies of handler and syncOptions, because both locals are
  // gone when a click arrives.
  auto bind = [this, syncOptions](QAction* action, void (TMainForm::*handler)()) {
    connect(action, &QAction::triggered, this, [this, handler, syncOptions] {
      (this->*handler)();
      SyncMenuChecks();
      syncOptions();
    });
  };
  bind(Changearray1, &TMainForm::Changearray1Click);
  bind(CreateBHsurvey1, &TMainForm::CreateBHsurvey1Click);
  bind(ConvertAMNMNBAMNB1, &TMainForm::ConvertAMNMNBAMNB1Click);
  bind(ConvertAMNMNBAMNA1, &TMainForm::ConvertAMNMNBAMNA1Click);
  bind(Calculatetrueappres1, &TMainForm::Calculatetrueappres1Click);
  bind(Removedatawithbigmisfit1, &TMainForm::Removedatawithbigmisfit1Click);
  bind(Getsyntheticforbigmisfit1, &TMainForm::Getsyntheticforbigmisfit1Click);
  bind(Setuserweights1, &TMainForm::Setuserweights1Click);
  bind(ABMNnorming1, &TMainForm::ABMNnorming1Click);
  bind(Invertvisible1, &TMainForm::Invertvisible1Click);
  bind(Removeduplicates1, &TMainForm::Removeduplicates1Click);
  // Handled in place, without a Click method. Clearing RemoveDuplicates in both directions is
  // harmless: when averaging is being turned off, removal is already off, since each of the two
  // handlers clears the other option on turning its own on.
  connect(Averageduplicates1, &QAction::triggered, this, [this, syncOptions] {
    prep.AverageDuplicates = !prep.AverageDuplicates;
    prep.RemoveDuplicates = false;
    syncOptions();
  });
  bind(Roundelectrodespositions1, &TMainForm::Roundelectrodespositions1Click);
  bind(Channels1, &TMainForm::Channels1Click);
  bind(DOIindex1, &TMainForm::DOIindex1Click);
}

// ---- Array conversions

void TMainForm::ConvertAMNMNBAMNB1Click() {
  Converttoschlum(true);
}

void TMainForm::ConvertAMNMNBAMNA1Click() {
  Converttoschlum(false);
}

// Common body of both conversions; sum is true for the AMNB item and false for the AMNA item. The
// scales are stored before the conversion, while the panes still show the old data, and restored
// before the redraws that use them.
void TMainForm::Converttoschlum(bool sum) {
  const std::int32_t dataType = display.DataType;
  StoreSectionScales();
  // A refused conversion ends here with no redraw.
  if (!qv::Converttoschlum(*this, *hosts_, sum)) return;
  if (display.DataType != dataType) {
    // The scales of the resistance view come back for the signed resistances.
    const std::int32_t shown = display.DataType;
    // The former type is put back just for this store, so that it runs under the same type as the
    // store before the conversion. The new type must be in place again before RestoreSectionScales
    // and the redraws.
    display.DataType = dataType;
    StoreSectionScales();
    display.DataType = shown;
  }
  RestoreSectionScales();
  if (ModelPointSeries) ModelPointSeries->Clear();
  RefreshModelView();
  DrawData(true);
  DrawData(false);
  SpeedButton6Click();
}

// The question about unsaved work comes first, then the sequence; a cancelled sequence leaves
// before the present survey is replaced.
void TMainForm::CreateBHsurvey1Click() {
  ConfirmSaveChanges();
  const std::function<void(RawImport&)> transfer =
      AskBoreholeSequence ? AskBoreholeSequence(*this, false) : nullptr;
  if (!transfer) return;
  // Reset only after the sequence is confirmed, so a cancel keeps the present value, and before
  // the survey is created, so the new one starts from zero.
  TModelSection2d1->TopoDecay = 0.0;
  CreateBoreholeSurvey(*this, *hosts_, transfer);
  ClearSavedWork();
  Pseudosection1->setEnabled(false);
  // Leaves the pseudosection view just disabled: a borehole survey has no such layout, as
  // PseudoSectionPossible also rules.
  SwitchDataPlot(1);
  BindDataViewEvents();
  DrawData(true);
  // Written after DrawData, so that the drawing cannot replace the text; the update then brings it
  // on screen.
  PseudoSection2d1->Title.text = QString::fromStdString(LocalText("IDS_462", "No data to display"));
  PseudoSection2d1->update();
  PseudoSection2d2->LeftAxis().SetAutomatic(true);
}

// Replaces the records of a synthetic survey by those of another array and keeps the model. The
// new table goes into raw first, by the borehole sequencer or by ChangeSurfaceArray; then
// PrepareData works on it and both panes are set up again.
void TMainForm::Changearray1Click() {
  prep.ArrayChangeInProgress = true;
  // Lowers the flag on each way out, including the two cancels and an exception, so it cannot stay
  // raised after this command.
  struct Lower {
    bool& flag;
    ~Lower() { flag = false; }
  } lower{prep.ArrayChangeInProgress};

  if (flags.BoreholeSurvey) {
    // The sequencer reopens the design of this survey; cables stay as they are.
    const std::function<void(RawImport&)> transfer =
        AskBoreholeSequence ? AskBoreholeSequence(*this, true) : nullptr;
    if (!transfer) return;
    // Marked only after the design is confirmed; a cancelled sequence leaves the flags as they
    // were.
    flags.GeometryChanged = true;
    flags.ModelChanged = true;
    transfer(raw);
  } else if (!ChangeSurfaceArray()) {
    return;
  }
  // Set before PrepareData, so that it already meets a survey with a model, without observed data
  // and with changed geometry.
  flags.HasData = false;
  flags.HasModel = true;
  flags.GeometryChanged = true;
  hosts_->PrepareData(false, true);
  setup.SpinEdit1 = 0;

  // Asked only after PrepareData, because the answer depends on the records and electrode
  // positions of the new array. If a pseudosection is possible, the view in use stays.
  const bool pseudo = PseudoSectionPossible(*this);
  Pseudosection1->setEnabled(pseudo);
  if (!pseudo) SwitchDataPlot(1);
  BindDataViewEvents();
  prepaxises();
  // Pseudo depths and the cutting angle are for surface arrays only, and must be ready before the
  // drawing.
  if (!flags.BoreholeSurvey) {
    hosts_->ComputePseudoDepths();
    hosts_->StoreAutomaticCuttingAngle();
  }
  DrawData(true);
  PseudoSection2d1->Title.text = QString::fromStdString(LocalText("IDS_462", "No data to display"));
  PseudoSection2d1->update();
  PseudoSection2d2->LeftAxis().SetAutomatic(true);
  SpeedButton6Click();
}

// Asks for the new surface array and puts its table and topography into raw. False means a
// cancelled dialog or a sequence that does not fit the electrodes; this method's own writes to raw
// come after both checks. The dialog starts from the present electrode spacing.
bool TMainForm::ChangeSurfaceArray() {
  SurveyDesign design;
  design.electrodeSpacing = ElectrodeSeparation(data.Electrodes);
  const SurveyDesignResult result =
      AskSurveyDesign ? AskSurveyDesign(*this, design) : SurveyDesignResult::Cancelled;
  if (result == SurveyDesignResult::Cancelled) return false;
  flags.GeometryChanged = true;
  flags.ModelChanged = true;

  // The topography kept from the load; without one the present topography stays.
  const arofcomplexM& saved = kept.TopoAsLoaded.IsEmpty() ? raw.TopoPoints : kept.TopoAsLoaded;
  // With another accepted result no table is built here: raw.RawDataTable stays as the dialog left
  // it.
  if (result == SurveyDesignResult::FromArrays) {
    // Built apart, so that the water and the coordinates of the line stay as they are.
    RawImport built;
    BuildSyntheticSurveyTable(built, design);
    // The topographies are compared here, before raw.TopoPoints is overwritten below. If snapping
    // fails, the built table is dropped and the one in raw stays.
    if (!SnapSequenceToElectrodes(built.RawDataTable, data.Electrodes, design.electrodeSpacing,
                                  TopographyUnchanged(raw.TopoPoints, saved)))
      return false;
    raw.RawDataTable = std::move(built.RawDataTable);
  }
  // A copy of its own, so that later changes to raw.TopoPoints do not reach the topography kept
  // from the load.
  raw.TopoPoints = CopyComplexes(saved);
  return true;
}

// ---- Options

void TMainForm::ABMNnorming1Click() {
  // Takes effect at once, unlike the options below: both rebuild marks are set before the two
  // redraws, so neither pane keeps values of the other norming.
  prep.ABMNNorming = !prep.ABMNNorming;
  display.PseudoSectionRebuild = {true, true};
  DrawData(true);
  DrawData(false);
}

void TMainForm::Invertvisible1Click() {
  // Only the setting changes; nothing is redrawn or inverted here.
  kept.menus.Invertvisible1 = !kept.menus.Invertvisible1;
}

void TMainForm::Removeduplicates1Click() {
  // Removing and averaging exclude each other. With averaging on, a first click turns removal on
  // and averaging off; a second click turns removal off and leaves both off.
  prep.RemoveDuplicates = !prep.RemoveDuplicates;
  if (prep.RemoveDuplicates) prep.AverageDuplicates = false;
}

void TMainForm::Roundelectrodespositions1Click() {
  // Switching off asks nothing and keeps the step for the next time.
  prep.RoundElectrodePositions = !prep.RoundElectrodePositions;
  if (!prep.RoundElectrodePositions) return;
  const std::string shown = FormatValue(prep.RoundingStep, 0, true);
  // A cancelled box gives its default text back.
  const std::string answer = platform::InputBox("Set min spacing", "", shown).value_or(shown);
  // A cancel does not undo the switch: rounding stays on, with the step read from the text that
  // was shown.
  prep.RoundingStep = StrToValue(answer, 0.1, 500, true);
}

// ---- Channels

void TMainForm::Channels1Click() {
  // Null if the registry has no such window, and then the command does nothing.
  auto* table = dynamic_cast<Tchfrm*>(ProgramWindow("Tchfrm"));
  if (!table) return;
  // Set before the window is shown, since the deletion runs while it is still open.
  table->OnDeleteUnchecked = [this](const arofboolM& ticks) { RemoveUnselectedChannels(ticks); };
  table->Fill(raw.ChannelList);
  if (ShowModalWindow) ShowModalWindow(*table);
  // Read back however the window was closed. After a deletion the table has been filled again, so
  // its rows match the shortened list.
  table->ReadBack(raw.ChannelList);
  // Taken after the window closes, as a deletion may have refilled the combo meanwhile. The items
  // are renamed in place rather than rebuilt, which keeps the selected channel.
  const int position = ComboBox1a->currentIndex();
  const std::vector<std::string> names = ChannelListNames(*this);
  // Stops at the shorter of the two lists: with three items and two names the third item keeps its
  // text.
  for (int item = 0; item < ComboBox1a->count() && item < static_cast<int>(names.size()); ++item)
    ComboBox1a->setItemText(item, QString::fromStdString(names[item]));
  ComboBox1a->setCurrentIndex(position);
}

// Called from the open channel table. The channels go first; the combo and the table are then
// rebuilt from what is left, so that neither offers a removed channel.
void TMainForm::RemoveUnselectedChannels(const arofboolM& ticks) {
  qv::RemoveUnselectedChannels(*this, ticks);
  ComboBox1a->clear();
  ComboBox1a->setCurrentIndex(-1);
  FillChannelCombo();
  if (auto* table = dynamic_cast<Tchfrm*>(ProgramWindow("Tchfrm"))) table->Fill(raw.ChannelList);
}

}  // namespace qv
