// The Cutting menu: which part of the model views is shown as trusted, and the switches
// of the inversion and the exports that read the cut.

#include "mainwindow/ui/cutting_menus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <utility>

#include "mainwindow/query_dialog.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/main_form_hosts.h"
#include "mainwindow/ui/menu_tracking.h"
#include "mainwindow/ui/overlay_menus.h"
#include "numeric/number_text.h"
#include "platform/messages.h"
#include "presentation/cutting_commands.h"
#include "sections/ui/model_section.h"

namespace qv {

namespace {

// One text for two uses: the explanation given with the greyed item, and the message when the
// handler is reached anyway.
constexpr const char* kSensitivityCutNeeds =
    "The cut follows the sensitivity of the readings to the model: needs a survey and its "
    "model (open a data file or create a survey first).";

// The user cutting-polygon window edits the state's polygon while it is shown.
void ShowUserCuttingWindow(TMainForm& form) {
  // The overlay menus are looked up when the command runs, not while this menu is being built.
  form.OverlayMenus1->ShowUserCuttingDialog();
}

}  // namespace

void (*TCuttingMenus::RunUserCuttingDialog)(TMainForm& form) = &ShowUserCuttingWindow;

// Besides the Cutting submenu this fills in one item of Advanced and two of Inversion. The window
// must already have its AdvancedMenu, since an item is added to it here.
TCuttingMenus::TCuttingMenus(TMainForm& form) : QObject(&form), form_(form) {
  setObjectName("CuttingMenus1");
  QMenu* options = BarMenu(form.menuBar(), "Options1", "Options");
  Cutting1 = SubMenu(options, "Cutting1", "Cutting");
  Nocutting1 = AddItem(Cutting1, "Nocutting1", "No cutting", true);
  Cuttingangle1 = AddItem(Cutting1, "Cuttingangle1", "Cut by angle", true);
  Cutbysensitivity1 = AddItem(Cutting1, "Cutbysensitivity1", "Cut by sensitivity", true);
  Userdefined1 = AddItem(Cutting1, "Userdefined1", "User defined", true);
  Cutting1->addSeparator();
  Cuttingangle2 = AddItem(Cutting1, "Cuttingangle2", "Cutting angle");
  Semitransparent1 = AddItem(Cutting1, "Semitransparent1", "Semitransparent", true);
  Groupcells1 = AddItem(Cutting1, "Groupcells1", "Group cutted off cells", true);
  writepointsoutofcut1 = AddItem(Cutting1, "writepointsoutofcut1", "Write points out of cut", true);
  OFFoutofcut1 = AddItem(form.AdvancedMenu, "OFFoutofcut1", "OFF in cut", true);
  QMenu* inversionMenu = BarMenu(form.menuBar(), "Inversion1", "Inversion");
  Diagonalflatnessfilter1 =
      AddItem(inversionMenu, "Diagonalflatnessfilter1", "Diagonal flatness filter", true);
  Completejacobien1 = AddItem(inversionMenu, "Completejacobien1", "Complete jacobien", true);

  const std::pair<QAction*, const char*> hints[] = {
      {Nocutting1, "The whole model is shown."},
      {Cuttingangle1, "The model is cut by lines slanting down from the outer electrodes."},
      {Cutbysensitivity1, "The model is cut where the data hardly see it."},
      {Userdefined1, "The model is cut by a line you draw."},
      {Cuttingangle2, "Cutting angle in degree from left and right side of model"},
      {Semitransparent1, "The cut-off part is veiled instead of left blank."},
      {Groupcells1, "Cells outside the cut are grouped into larger cells in the inversion."},
      {writepointsoutofcut1, "The grid and XYZ exports keep the points outside the cut."},
      {OFFoutofcut1, "Cells outside the cut take no part in the inversion."},
      {Diagonalflatnessfilter1, "The flatness filter links diagonal neighbours too."},
      {Completejacobien1, "The engine calculates the complete sensitivity matrix."},
  };
  for (const auto& [item, hint] : hints) item->setStatusTip(hint);
  // The sensitivity is that of the survey's readings to the model: without both there is
  // nothing to calculate it from.
  EnableWhen(
      Cutbysensitivity1, [this] { return SensitivityCutCanAct(); }, kSensitivityCutNeeds);
  connect(Cutting1, &QMenu::aboutToShow, this, [this] { Cutting1Click(); });
  // Every bound handler is followed by a refresh from the state, because Qt flips a checkable item
  // on each click. Choosing "No cutting" when it is already in force would otherwise remove its
  // tick. The refresh also shows the real mode after "User defined" has fallen back to no cutting,
  // and the new angle in its caption.
  auto bind = [this](QAction* item, void (TCuttingMenus::*handler)()) {
    connect(item, &QAction::triggered, this, [this, handler] {
      (this->*handler)();
      Cutting1Click();
    });
  };
  bind(Nocutting1, &TCuttingMenus::Nocutting1Click);
  bind(Cuttingangle1, &TCuttingMenus::Cuttingangle1Click);
  bind(Cutbysensitivity1, &TCuttingMenus::Cutbysensitivity1Click);
  bind(Userdefined1, &TCuttingMenus::Userdefined1Click);
  bind(Cuttingangle2, &TCuttingMenus::Cuttingangle2Click);
  bind(Semitransparent1, &TCuttingMenus::Semitransparent1Click);
  // The ticks that other code reads: the item and the state field move together.
  auto tick = [this](QAction* item, bool& field) {
    item->setChecked(field);
    connect(item, &QAction::toggled, this, [&field](bool on) { field = on; });
  };
  tick(Groupcells1, form_.inversion.Groupcells1);
  tick(writepointsoutofcut1, form_.kept.display.ticks.writepointsoutofcut1);
  tick(OFFoutofcut1, form_.kept.display.ticks.OFFoutofcut1);
  tick(Diagonalflatnessfilter1, form_.kept.menus.Diagonalflatnessfilter1);
  tick(Completejacobien1, form_.kept.menus.Completejacobien1);
}

// Every mode tick is compared with the single Mode value, so no two of the four can be ticked
// together. For the items bound by tick, setChecked writes the same value back to the field, which
// changes nothing.
void TCuttingMenus::Cutting1Click() {
  Nocutting1->setChecked(form_.cut.Mode == CutMode::NoCutting);
  Cuttingangle1->setChecked(form_.cut.Mode == CutMode::ByAngle);
  Cutbysensitivity1->setChecked(form_.cut.Mode == CutMode::BySensitivity);
  Userdefined1->setChecked(form_.cut.Mode == CutMode::UserDefined);
  Semitransparent1->setChecked(form_.cut.SemitransparentCutting);
  Cuttingangle2->setText(
      QString::fromStdString("Cutting angle " + FormatValue(form_.cut.CuttingAngle, 1, false)));
  // Settings read from a file or a project since the menu was built.
  Groupcells1->setChecked(form_.inversion.Groupcells1);
  writepointsoutofcut1->setChecked(form_.kept.display.ticks.writepointsoutofcut1);
  OFFoutofcut1->setChecked(form_.kept.display.ticks.OFFoutofcut1);
  Diagonalflatnessfilter1->setChecked(form_.kept.menus.Diagonalflatnessfilter1);
  Completejacobien1->setChecked(form_.kept.menus.Completejacobien1);
}

void TCuttingMenus::Nocutting1Click() {
  form_.cut.Mode = CutMode::NoCutting;
  form_.RepaintModelViews();
}

void TCuttingMenus::Cuttingangle1Click() {
  // The qualifier is needed: inside the class the plain name finds this member, not the free
  // function that does the work on the cut settings.
  qv::Cuttingangle1Click(form_.cut, form_.Hosts());
}

bool TCuttingMenus::SensitivityCutCanAct() const {
  // All three must hold: a model exists, the survey has sources, and the section has at least one
  // column. A LastColumn of 0 is enough, as it means a single column.
  return form_.flags.HasModel && !form_.data.Sources.IsEmpty() &&
         form_.TModelSection2d1->LastColumn >= 0;
}

void TCuttingMenus::Cutbysensitivity1Click() {
  if (!SensitivityCutCanAct()) {
    platform::ShowMessage(kSensitivityCutNeeds);
    return;
  }
  qv::Cutbysensitivity1Click(form_.cut, form_.Hosts());
}

void TCuttingMenus::Userdefined1Click() {
  // The mode is set before the window opens, so views painted meanwhile already follow the user's
  // line.
  form_.cut.Mode = CutMode::UserDefined;
  // With no window function set, the line already in the state decides the outcome.
  if (RunUserCuttingDialog) RunUserCuttingDialog(form_);
  // A line of fewer than two points cuts nothing.
  if (form_.cut.UserCuttingPolygon.Length() < 2) form_.cut.Mode = CutMode::NoCutting;
  form_.RepaintModelViews();
}

void TCuttingMenus::Cuttingangle2Click() {
  // The dialog works on a copy, so Cancel leaves the stored angle alone.
  double angle = form_.cut.CuttingAngle;
  if (!AskNumber("Set cutting angle", "Angle,deg",
                 "Cutting angle in degree from left and right side of model", 85, 1, angle, 1))
    return;
  // Only the angle changes here, not the mode: entering one while "No cutting" is in force does
  // not switch the cut on.
  form_.cut.CuttingAngle = angle;
  form_.RepaintModelViews();
}

void TCuttingMenus::Semitransparent1Click() {
  // The state is flipped here without looking at the item; the refresh after the handler then
  // makes the tick agree with it.
  form_.cut.SemitransparentCutting = !form_.cut.SemitransparentCutting;
  form_.RepaintModelViews();
}

}  // namespace qv
