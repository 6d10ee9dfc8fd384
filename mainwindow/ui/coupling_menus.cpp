/*
 * Builds the menu items that choose and tune the second model of a coupled inversion, and keeps
 * them in step with the settings held in the main window. The settings are the reference: ticks
 * are gathered from them, changed by a command and then written back to both the settings and the
 * items. The six method items share one click path, which hands the facts about the loaded data to
 * the selection rules. Opening a submenu refreshes its ticks, so settings changed elsewhere show
 * up there. The partner's range is kept twice, in the settings and in the calculation object when
 * there is one, so commands that may change it update both.
 */
#include "mainwindow/ui/coupling_menus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <string>

#include "engine/res_forward_invers.h"
#include "mainwindow/cross_gradient_commands.h"
#include "mainwindow/query_dialog.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/menu_tracking.h"
#include "numeric/number_text.h"
#include "platform/chart/image_tool.h"
#include "platform/messages.h"
#include "sections/ui/model_section.h"

namespace qv {

namespace {

// These values index kMethods, so both lists must keep the same order: kIP is 3 and kMethods[3] is
// SecondMethod::IP. An item added to one needs its partner at the same place in the other.
enum Item { kSeismic, kGravity, kMagnetic, kIP, kImage, kVelocityOff };

constexpr SecondMethod kMethods[] = {
    SecondMethod::Seismic, SecondMethod::Gravity,         SecondMethod::Magnetic,
    SecondMethod::IP,      SecondMethod::BackgroundImage, SecondMethod::BackgroundVelocityOff};

// A dialog of text fields, each proposing its text; the texts as answered, or false after
// Cancel.
bool AskTexts(const char* caption, std::vector<std::pair<const char*, const char*>> fields,
              std::vector<std::string>& texts) {
  // The caller must pass at least as many texts as fields, because both are read with the same
  // index.
  QueryDialog dialog;
  CreateQueryDialog(dialog, caption);
  for (std::size_t k = 0; k < fields.size(); ++k)
    AddQueryField(dialog, fields[k].first, fields[k].second, texts[k]);
  if (!CurrentQueryPresenter().Present(dialog)) return false;
  // The answers are copied back only after the dialog is accepted, so Cancel leaves this step
  // undone and the caller returns without storing anything.
  for (std::size_t k = 0; k < fields.size(); ++k) texts[k] = dialog.fields[k].text;
  return true;
}

}  // namespace

// The window is the QObject parent, so Qt deletes this object with it and form_ stays valid for
// the handlers. All items are created before the signals are bound and before the first SetTicks,
// which dereferences seven of them.
TCouplingMenus::TCouplingMenus(TMainForm& form) : QObject(&form), form_(form) {
  setObjectName("CouplingMenus1");
  QMenu* options = BarMenu(form_.menuBar(), "Options1", "Options");
  QMenu* inversion = SubMenu(options, "Inversion2", "Inversion");
  Crossgradient1 = SubMenu(inversion, "Crossgradient1", "Cross-gradient");
  Pushingfactor1 = AddItem(Crossgradient1, "Pushingfactor1", "Pushing factor");
  Offlayersnum1 = AddItem(Crossgradient1, "Offlayersnum1", "Off-layers num");
  DownOfflayersnum1 = AddItem(Crossgradient1, "DownOfflayersnum1", "Down Off-layers num");
  MinMaxpar1 = AddItem(Crossgradient1, "MinMaxpar1", "MinMax range");
  Alernativecriteria1 = AddItem(Crossgradient1, "Alernativecriteria1", "CC criteria", true);
  Crossgradient1->addSeparator();
  Seismic2 = AddItem(Crossgradient1, "Seismic2", "Seismic data", true);
  BackgroundVoff1 = AddItem(Crossgradient1, "BackgroundVoff1", "Background V off", true);
  Gravitydata1 = AddItem(Crossgradient1, "Gravitydata1", "Gravity data", true);
  Magneticdata1 = AddItem(Crossgradient1, "Magneticdata1", "Magnetic data", true);
  IPdata1 = AddItem(Crossgradient1, "IPdata1", "IP data", true);
  BGimage1 = AddItem(Crossgradient1, "BGimage1", "BG image", true);
  QMenu* advanced = SubMenu(options, "Advanced1", "Advanced");
  CorrelationCC1 = SubMenu(advanced, "CorrelationCC1", "Correlation CC");
  Auto2 = AddItem(CorrelationCC1, "Auto2", "Auto", true);
  Positive1 = AddItem(CorrelationCC1, "Positive1", "Positive", true);
  Negative1 = AddItem(CorrelationCC1, "Negative1", "Negative", true);
  Any1 = AddItem(CorrelationCC1, "Any1", "Any", true);
  QMenu* cutting = SubMenu(options, "Cutting1", "Cutting");
  Bondbypseudosection1 = AddItem(cutting, "Bondbypseudosection1", "Pseudosection bounded", true);
  // The Cutting submenu is also filled by TCuttingMenus, whose own refresh does not touch this
  // item; its tick is therefore renewed here each time the submenu opens.
  connect(cutting, &QMenu::aboutToShow, this,
          [this] { Bondbypseudosection1->setChecked(form_.cut.PseudosectionBounded); });

  connect(Crossgradient1, &QMenu::aboutToShow, this, [this] { Crossgradient1Click(); });
  connect(CorrelationCC1, &QMenu::aboutToShow, this, [this] { CorrelationCC1Click(); });
  // The signal carries a checked flag that the lambda drops, so handlers need no parameter. Qt
  // emits triggered for a user's action but not for setChecked, so a handler may reset ticks
  // without starting itself again.
  auto bind = [this](QAction* action, void (TCouplingMenus::*handler)()) {
    connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
  };
  bind(Pushingfactor1, &TCouplingMenus::Pushingfactor1Click);
  bind(Offlayersnum1, &TCouplingMenus::Offlayersnum1Click);
  bind(DownOfflayersnum1, &TCouplingMenus::DownOfflayersnum1Click);
  bind(MinMaxpar1, &TCouplingMenus::MinMaxpar1Click);
  bind(Alernativecriteria1, &TCouplingMenus::Alernativecriteria1Click);
  bind(Seismic2, &TCouplingMenus::Seismic2Click);
  bind(BackgroundVoff1, &TCouplingMenus::BackgroundVoff1Click);
  bind(Gravitydata1, &TCouplingMenus::Gravitydata1Click);
  bind(Magneticdata1, &TCouplingMenus::Magneticdata1Click);
  bind(IPdata1, &TCouplingMenus::IPdata1Click);
  bind(BGimage1, &TCouplingMenus::BGimage1Click);
  bind(Bondbypseudosection1, &TCouplingMenus::Bondbypseudosection1Click);
  int mode = 0;
  // The position in this list is the stored mode: Auto 0, Positive 1, Negative 2, Any 3. The
  // lambda captures mode by value before the comma operator moves on to the increment, so each
  // item keeps its own number. CorrelationCC1Click depends on the same order.
  for (QAction* item : {Auto2, Positive1, Negative1, Any1})
    connect(item, &QAction::triggered, this, [this, mode] { SetCorrelationMode(mode); }), ++mode;
  SetTicks(Ticks());
}

// Collects the ticks from the settings, not from the menu items, which Qt may already have
// flipped. Five live with the menu ticks, while BGimage1 lives with the display ticks.
SecondMethodTicks TCouplingMenus::Ticks() const {
  const MenuTicks& m = form_.kept.menus;
  const DisplayTicks& d = form_.kept.display.ticks;
  SecondMethodTicks t;
  t.Seismic2 = m.Seismic2;
  t.Gravitydata1 = m.Gravitydata1;
  t.Magneticdata1 = m.Magneticdata1;
  t.IPdata1 = m.IPdata1;
  t.BackgroundVoff1 = m.BackgroundVoff1;
  t.BGimage1 = d.BGimage1;
  return t;
}

// Stores the ticks and then shows them, so the settings and the items cannot differ afterwards.
// The CC criteria tick is not part of the argument; it is only redrawn from its own setting.
void TCouplingMenus::SetTicks(const SecondMethodTicks& t) {
  MenuTicks& m = form_.kept.menus;
  m.Seismic2 = t.Seismic2;
  m.Gravitydata1 = t.Gravitydata1;
  m.Magneticdata1 = t.Magneticdata1;
  m.IPdata1 = t.IPdata1;
  m.BackgroundVoff1 = t.BackgroundVoff1;
  form_.kept.display.ticks.BGimage1 = t.BGimage1;
  Seismic2->setChecked(t.Seismic2);
  Gravitydata1->setChecked(t.Gravitydata1);
  Magneticdata1->setChecked(t.Magneticdata1);
  IPdata1->setChecked(t.IPdata1);
  BackgroundVoff1->setChecked(t.BackgroundVoff1);
  BGimage1->setChecked(t.BGimage1);
  Alernativecriteria1->setChecked(form_.kept.display.ticks.Alernativecriteria1);
}

void TCouplingMenus::Crossgradient1Click() {
  // This must come first: the visibility tests below read the items, which have to match the
  // settings by then.
  SetTicks(Ticks());
  const GravityMagneticStore& gm = form_.methods.gravityMagnetic;
  Seismic2->setEnabled(!form_.methods.refraction.SeismicSurvey.IsEmpty());
  // This item only matters beside seismic data, so it is hidden until that is ticked. The range
  // item works the other way and disappears while IP data is ticked.
  BackgroundVoff1->setVisible(Seismic2->isChecked());
  Magneticdata1->setEnabled(gm.MagneticSurvey);
  Gravitydata1->setEnabled(gm.GravitySurvey);
  // IP data can be the partner only in parameter mode 0, so having IP readings is not enough.
  IPdata1->setEnabled(form_.raw.HasIP && form_.view.ParamMode == 0);
  MinMaxpar1->setVisible(!IPdata1->isChecked());
  const TTModelSection2d* section = form_.TModelSection2d1;
  if (section && section->isVisible()) {
    const bool picture = section->PictureTool && section->PictureTool->Active;
    BGimage1->setEnabled(picture);
    // Greying alone would leave a ticked picture coupling in force, so the tick is also cleared in
    // the settings. When the section is absent or hidden, neither the tick nor the enabled state
    // changes.
    if (!picture) {
      SecondMethodTicks t = Ticks();
      t.BGimage1 = false;
      SetTicks(t);
    }
  }
}

// Common path of the six method items. Qt has already flipped the clicked item, but Ticks reads
// the settings, so the rules receive the ticks as they were before the click. SetTicks then
// replaces Qt's flip with the outcome, including changes to the other items.
void TCouplingMenus::SecondMethodClick(int item) {
  SecondMethodData data;
  data.firstArrivals = !form_.methods.refraction.SeismicSurvey.IsEmpty();
  data.gravity = form_.methods.gravityMagnetic.GravitySurvey;
  data.magnetics = form_.methods.gravityMagnetic.MagneticSurvey;
  data.ipData = form_.raw.HasIP;
  data.resistivityMode = form_.view.ParamMode == 0;
  data.maxres1 = form_.startModel.maxres1;
  SecondMethodTicks t = Ticks();
  // A reference to the kept range, so a range set during the call is stored without a further
  // step.
  complex& range = form_.kept.PartnerRange;
  ClickSecondMethod(kMethods[item], data, t, range);
  SetTicks(t);
  // The calculation object has its own copy of the range; it may not exist yet, hence the test.
  if (form_.ForwardInvers) form_.ForwardInvers->PartnerRange = range;
}

void TCouplingMenus::Seismic2Click() {
  SecondMethodClick(kSeismic);
}
void TCouplingMenus::BackgroundVoff1Click() {
  SecondMethodClick(kVelocityOff);
}
void TCouplingMenus::Gravitydata1Click() {
  SecondMethodClick(kGravity);
}
void TCouplingMenus::Magneticdata1Click() {
  SecondMethodClick(kMagnetic);
}
void TCouplingMenus::IPdata1Click() {
  SecondMethodClick(kIP);
}
void TCouplingMenus::BGimage1Click() {
  SecondMethodClick(kImage);
}

void TCouplingMenus::Alernativecriteria1Click() {
  // The item can be read directly here because Qt flips it before it emits triggered.
  form_.kept.display.ticks.Alernativecriteria1 = Alernativecriteria1->isChecked();
}

void TCouplingMenus::Pushingfactor1Click() {
  // The range offered in the caption depends on the criterion: 0..3 with CC criteria ticked,
  // 1..100 without it.
  const char* caption = form_.kept.display.ticks.Alernativecriteria1 ? "Pushing factor 0..3"
                                                                     : "Pushing factor 1..100";
  const auto answer =
      platform::InputBox(caption, "", FormatValue(form_.kept.CrossGradientPushing, 0, true));
  // Cancel gives an empty answer, and the factor then stays as it was.
  if (answer) form_.kept.CrossGradientPushing = PushingFactorFromText(*answer);
}

void TCouplingMenus::Offlayersnum1Click() {
  // The order ties these texts to the fields below: the first is the upper count, the second the
  // lower one. The lower count is the same setting that DownOfflayersnum1Click edits.
  std::vector<std::string> texts{
      std::to_string(form_.kept.CrossGradientOffLayers),
      std::to_string(form_.kept.display.terms.CrossGradientDownOffLayers)};
  if (!AskTexts("Num of independent layers",
                {{"Upper", "If models differ in upper part increase"},
                 {"Lower", "If models differ in lower part increase"}},
                texts))
    return;
  TakeOffLayers(texts[0], texts[1], form_.kept.CrossGradientOffLayers,
                form_.kept.display.terms.CrossGradientDownOffLayers);
}

void TCouplingMenus::DownOfflayersnum1Click() {
  std::int32_t& rows = form_.kept.display.terms.CrossGradientDownOffLayers;
  const auto answer =
      platform::InputBox("Num of independent bottom layers 0..10", "", std::to_string(rows));
  // Cancel and an accepted number both end here without a message. A refused text goes on to the
  // warning, which prints the count through the reference.
  if (!answer || TakeDownOffLayers(*answer, rows)) return;
  // A text that is no whole number keeps the number.
  platform::ShowMessage("'" + *answer +
                            "' is not a whole number: the number of bottom layers stays " +
                            std::to_string(rows) + ".",
                        platform::MessageKind::Warning);
}

void TCouplingMenus::MinMaxpar1Click() {
  complex& range = form_.kept.PartnerRange;
  // The complex number serves as a pair: re holds the minimum and im the maximum.
  std::vector<std::string> texts{FormatValue(range.re, 1, true), FormatValue(range.im, 1, true)};
  if (!AskTexts("MinMax of joint parameter",
                {{"min", "Set minimal value"}, {"max", "Set maximal value"}}, texts))
    return;
  TakePartnerRange(texts[0], texts[1], range);
  // Without this an existing calculation object would go on with the former range.
  if (form_.ForwardInvers) form_.ForwardInvers->PartnerRange = range;
}

void TCouplingMenus::Bondbypseudosection1Click() {
  // The new state is taken from the item, and the views are repainted because the trimming changes
  // what they show.
  form_.cut.PseudosectionBounded = Bondbypseudosection1->isChecked();
  form_.RepaintModelViews();
}

void TCouplingMenus::CorrelationCC1Click() {
  const int mode = form_.kept.display.terms.CorrelationCC;
  int k = 0;
  // Ticks the one item whose position equals the mode: for 2 that is Negative1. A mode outside
  // 0..3 would leave all four unticked.
  for (QAction* item : {Auto2, Positive1, Negative1, Any1}) item->setChecked(k++ == mode);
}

void TCouplingMenus::SetCorrelationMode(int mode) {
  form_.kept.display.terms.CorrelationCC = mode;
  // Choosing the item that is already ticked makes Qt untick it; this refresh ticks it again and
  // clears the other three.
  CorrelationCC1Click();
}

}  // namespace qv
