/*
 * Builds the Inversion menu and its submenus, adds items to the Script, File and Extra menus and
 * an undo button to the toolbar, and turns clicks into changes of the main form's settings. The
 * settings are the state and the ticks merely mirror them: the usual path is that a handler
 * changes a setting and calls SyncTicks, which writes the ticks back. Opening a submenu does the
 * same and also enables or hides what the present mode does not offer. File choice, the layered
 * term dialog, filter loading and histograms go through replaceable static function pointers.
 */
#include "mainwindow/ui/inversion_menus.h"
#include "mainwindow/ui/polygon_mode_menus.h"

#include <QAction>
#include <QActionGroup>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>
#include <cmath>

#include "engine/res_forward_invers.h"
#include "mainwindow/inversion_menu_commands.h"
#include "mainwindow/language.h"
#include "mainwindow/query_dialog.h"
#include "mainwindow/ui/layered_menus.h"
#include "mainwindow/ui/layered_term_dialog.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/menu_tracking.h"
#include "mainwindow/ui/settings_window_layout.h"
#include "mainwindow/ui/window_registry.h"
#include "numeric/number_text.h"
#include "platform/messages.h"
#include "presentation/ui/histogram_form.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"

namespace qv {

namespace {

// The InversionStyle of the focused inversion. Loadflatnessfilter1Click sets it, and
// Smoothness2Click enables the reference model items for it.
constexpr int kFocusedStyle = 4;
// The FlatnessFilterSource that goes with a filter taken from a file.
constexpr int kOwnFilterFromFile = 2;

// Both the menu and the action that shows it in its parent get a name, since findChild looks
// objects up that way. The suffix keeps the two apart: Method1 is the menu, Method1Item its
// action.
QMenu* AddMenu(QMenu* parent, const char* name, const char* caption) {
  QMenu* menu = parent->addMenu(caption);
  menu->setObjectName(name);
  menu->menuAction()->setObjectName(QString(name) + "Item");
  return menu;
}

// Finds a menu of the bar by its exact caption, so changing a caption where the menu is made
// breaks the lookup here and gives null.
QMenu* TopMenu(QMenuBar* bar, const QString& caption) {
  for (QAction* action : bar->actions())
    if (action->menu() && action->text() == caption) return action->menu();
  return nullptr;
}

// A cancelled dialog gives an empty string, which Loadflatnessfilter1Click takes as no file.
std::string DialogFlatnessFilterFile() {
  return QFileDialog::getOpenFileName(nullptr, "Load flatness filter", QString(),
                                      "MOD2D file (*.mod2d)")
      .toStdString();
}

// The program's window when it has its windows, else one made for this once.
void ModalLayeredTermDialog(TMainForm& form) {
  Thrzsm own(&form);
  auto* window = qobject_cast<Thrzsm*>(ProgramWindow("Thrzsm"));
  Thrzsm& dialog = window ? *window : own;
  // The order matters: the dialog is filled from the settings, run, and read back. The result of
  // exec() is not looked at here, so Take is called after any way of closing.
  dialog.Show(form.inversionMenus);
  CentreOnOwner(dialog, &form);
  dialog.exec();
  dialog.Take(form.inversionMenus);
}

}  // namespace

// This pointer and the next are tested before each call, so setting one to null leaves its step
// out.
std::string (*TInversionMenus::ChooseFlatnessFilterFile)() = &DialogFlatnessFilterFile;
void (*TInversionMenus::RunLayeredTermDialog)(TMainForm& form) = &ModalLayeredTermDialog;
namespace {
// The chosen model on the current mesh becomes the focusing model of the focused
// inversion, in the calculation's parameter space (the transforms in force now); a file
// that cannot be read leaves the one there was.
bool LoadFlatnessReference(TMainForm& form, const std::string& path) {
  // Reading and converting happen in a local grid that is moved into the settings at the very end.
  // A bad value in the last column therefore still leaves the former model whole.
  ararofdoubleM grid;
  if (!form.ReadFlatnessReferenceModel(path, grid)) return false;
  const ResForwardInvers& calc = *form.ForwardInvers;
  const bool ip = form.view.ParamMode == 1;
  for (arofdoubleM& column : grid)
    for (double& v : column) {
      // Resistivity must be positive, while IP may be zero or negative: -3 is accepted in IP mode
      // and refused in resistivity mode. NaN and infinity are refused in both.
      if (!std::isfinite(v) || (!ip && v <= 0.0)) {
        platform::ShowMessage(path + ": the model holds a value that is not a " +
                              (ip ? "number" : "positive resistivity") +
                              "; the flatness filter was not loaded.");
        return false;
      }
      v = ip ? calc.IPToModel(v) : calc.ResToModel(v);
    }
  form.inversionMenus.FlatnessFilterGrid = std::move(grid);
  return true;
}
}  // namespace

bool (*TInversionMenus::LoadFlatnessFilterFile)(TMainForm& form,
                                                const std::string& path) = &LoadFlatnessReference;
// Null by default; Hipsogram1Click then uses the program's own histogram window if the registry
// has one.
void (*TInversionMenus::ShowHistograms)(TMainForm& form, const HistogramValues& values,
                                        double& lower, double& upper) = nullptr;

// The "Inversion" menu must already be on the bar, since it is used without a test, and the model
// section must exist, because the closing call of Inverseprocedure1Click reads its mode. Items are
// made first and connected afterwards, so the pointers handed to bind are final.
TInversionMenus::TInversionMenus(TMainForm& form) : QObject(&form), form_(form) {
  setObjectName("InversionMenus1");
  QMenuBar* bar = form.menuBar();
  Inverseprocedure1 = TopMenu(bar, "Inversion");
  QMenu* inv = Inverseprocedure1;
  inv->setObjectName("Inverseprocedure1");
  inv->addSeparator();

  Method1 = AddMenu(inv, "Method1", "Method");
  GaussNewton1 = AddItem(Method1, "GaussNewton1", "Gauss-Newton", true);
  IncompleteGN1 = AddItem(Method1, "IncompleteGN1", "Incomplete G-N", true);
  IncompletebiGN1 = AddItem(Method1, "IncompletebiGN1", "Incomplete bi G-N", true);
  NLPCG1 = AddItem(Method1, "NLPCG1", "NLPCG", true);
  Method1->addSeparator();
  internaliter1 = AddItem(Method1, "internaliter1", "Subiter number");
  Buffered1 = AddItem(Method1, "Buffered1", "Buffered", true);
  Buffered1->setChecked(true);

  Resolution1 = AddMenu(inv, "Resolution1", "Resolution");
  Suppressborderinfluence1 = AddItem(Resolution1, "Suppressborderinfluence1", "x 1", true);
  x51 = AddItem(Resolution1, "x51", "x 2", true);
  x101 = AddItem(Resolution1, "x101", "x 4", true);
  x81 = AddItem(Resolution1, "x81", "x 8", true);
  x161 = AddItem(Resolution1, "x161", "full normed", true);

  Norm1 = AddMenu(inv, "Norm1", "Norm");
  L01 = AddItem(Norm1, "L01", "L0", true);
  L11 = AddItem(Norm1, "L11", "L1", true);
  L21 = AddItem(Norm1, "L21", "L2", true);

  Smoothness2 = AddMenu(inv, "Smoothness2", "Smoothness");
  m0startmodel1 = AddItem(Smoothness2, "m0startmodel1", "m0 - start model", true);
  m0medianmodel1 = AddItem(Smoothness2, "m0medianmodel1", "m0 - median model", true);
  m0previousmodel1 = AddItem(Smoothness2, "m0previousmodel1", "m0 - previous model", true);
  Smoothness2->addSeparator();
  Robust1 = AddItem(Smoothness2, "Robust1", "Robust", true);
  Naturalsmoothness1 = AddItem(Smoothness2, "Naturalsmoothness1", "Natural smoothness", true);
  Averagewindow1 = AddItem(Smoothness2, "Averagewindow1", "Average window 8x4", true);

  Optimization1 = AddMenu(inv, "Optimization1", "Optimization");
  Limbasedinv1 = AddItem(Optimization1, "Limbasedinv1", "Lim based inv", true);
  Linesearch1 = AddItem(Optimization1, "Linesearch1", "Line search", true, StayOpenTag);
  Fulloptimization1 = AddItem(Optimization1, "Fulloptimization1", "Full", true);
  Factor1 = AddItem(Optimization1, "Factor1", "Factor");
  Layeredterm1 = AddItem(Optimization1, "Layeredterm1", "Layered term", true);

  Soover1 = AddMenu(inv, "Soover1", "Solver");
  CG1 = AddItem(Soover1, "CG1", "CG", true);
  Seidel1 = AddItem(Soover1, "Seidel1", "Seidel", true);
  // The solver choice is hidden, yet its items are still made, connected and ticked, so SyncTicks
  // can use them without a test.
  Soover1->menuAction()->setVisible(false);

  Wholemodelinv1 = AddItem(inv, "Wholemodelinv1", "Whole model inv", true);
  Norms1 = AddMenu(inv, "Norms1", "Norms");
  Automaticsresscale1 = AddItem(Norms1, "Automaticsresscale1", "Automatic sres scale", true);
  Automaticethascale1 = AddItem(Norms1, "Automaticethascale1", "Automatic  IP  scale", true);
  Loadflatnessfilter1 = AddItem(inv, "Loadflatnessfilter1", "Load flatness filter");
  IPunits1 = AddMenu(inv, "IPunits1", "IP units");
  percents1 = AddItem(IPunits1, "percents1", "percents", true);
  mVV1 = AddItem(IPunits1, "mVV1", "mV/V", true);

  Staticshifts1 = AddMenu(inv, "Staticshifts1", "Static shifts");
  Notsuppress1 = AddItem(Staticshifts1, "Notsuppress1", "Not suppress", true);
  SuppressPshift1 = AddItem(Staticshifts1, "SuppressPshift1", "Suppress P-static shift", true);
  SuppressCstaticshift1 =
      AddItem(Staticshifts1, "SuppressCstaticshift1", "Suppress C-static shift", true);
  Errorgates1 = AddItem(inv, "Errorgates1", "Error gates", true);

  // "Script" › "Preset", before "Help".
  QMenu* script = new QMenu("Script", bar);
  script->setObjectName("Script1");
  // Stays null if the bar has no "Help"; insertMenu then appends, and "Script" becomes the last
  // menu.
  QAction* help = nullptr;
  for (QAction* action : bar->actions())
    if (action->text() == "Help") help = action;
  bar->insertMenu(help, script);
  Preset1 = AddMenu(script, "Preset1", "Preset");
  stable11 = AddItem(Preset1, "stable11", "stable 1");
  stable11->setToolTip(
      "Stable step by step strategy for noisy data inversion.| It starts from 8x8 grouped cells, "
      "reduces group size on every | next megaiteration. Start model is result of previous "
      "megaiteration.");
  PCsuppress1 = AddItem(Preset1, "PCsuppress1", "PC-suppress");
  PCsuppress1->setToolTip(
      "Special procedure based on inversion approach  for galvanic shifts suppression.");

  // The language items exist only when there is a "File" menu, which is why SyncTicks and
  // File1Click test them for null. They are hidden but keep working.
  if (QMenu* file = TopMenu(bar, "File")) {
    N22 = AddItem(file, "N22", "Русский", true);
    English1 = AddItem(file, "English1", "English", true);
    N22->setVisible(false);
    English1->setVisible(false);
    connect(file, &QMenu::aboutToShow, this, [this] { File1Click(); });
  }
  if (auto* extra = bar->findChild<QMenu*>("Extra1"))
    Hipsogram1 = AddItem(extra, "Hipsogram1", "Model&&Data histograms");
  if (auto* tools = form.findChild<QToolBar*>("ToolBar1")) {
    SpeedButton8 = new QToolButton;
    SpeedButton8->setObjectName("SpeedButton8");
    SpeedButton8->setText("Undo");
    SpeedButton8->setToolTip(
        "UnDo and ReDo(right click) \r\nCan be used to switch between iterations results\r\n");
    // A tool button reports clicks of the left button only. The filter sees the press itself, and
    // with it the right button, which means redo here.
    SpeedButton8->installEventFilter(this);
    tools->addWidget(SpeedButton8);
  }

  // Skips null items, because those of the File and Extra menus may not have been made. The
  // handler is captured by value, as the lambda outlives the constructor.
  auto bind = [this](QAction* action, void (TInversionMenus::*handler)()) {
    if (action) connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
  };
  auto opens = [this](QMenu* menu, void (TInversionMenus::*handler)()) {
    connect(menu, &QMenu::aboutToShow, this, [this, handler] { (this->*handler)(); });
  };
  bind(GaussNewton1, &TInversionMenus::GaussNewton1Click);
  bind(IncompleteGN1, &TInversionMenus::IncompleteGN1Click);
  bind(IncompletebiGN1, &TInversionMenus::IncompletebiGN1Click);
  bind(NLPCG1, &TInversionMenus::NLPCG1Click);
  bind(internaliter1, &TInversionMenus::internaliter1Click);
  bind(Buffered1, &TInversionMenus::Buffered1Click);
  // The position in this array is the stored level: "x 1" is 0, "x 2" is 1, "x 4" is 2, "x 8" is 3
  // and "full normed" is 4. SyncTicks lists the items in the same order, and the two must stay
  // alike.
  const QAction* levels[] = {Suppressborderinfluence1, x51, x101, x81, x161};
  for (int level = 0; level < 5; ++level)
    connect(levels[level], &QAction::triggered, this, [this, level] { SetResolution(level); });
  // The stored codes do not follow the captions: L0 is 2, L1 is 0 and L2 is 1. SyncTicks reads
  // them back with the same mapping.
  connect(L01, &QAction::triggered, this, [this] { SetNorm(2); });
  connect(L11, &QAction::triggered, this, [this] { SetNorm(0); });
  connect(L21, &QAction::triggered, this, [this] { SetNorm(1); });
  // Here too the code is not the menu position: the start model is 2, the median model 0 and the
  // previous model 1.
  connect(m0startmodel1, &QAction::triggered, this, [this] { SetReferenceModel(2); });
  connect(m0medianmodel1, &QAction::triggered, this, [this] { SetReferenceModel(0); });
  connect(m0previousmodel1, &QAction::triggered, this, [this] { SetReferenceModel(1); });
  bind(Robust1, &TInversionMenus::Robust1Click);
  // This item and the next take the state Qt has just given the item, so setting and tick agree
  // without SyncTicks.
  connect(Naturalsmoothness1, &QAction::triggered, this,
          [this](bool on) { form_.inversion.NaturalSmoothness = on; });
  connect(Averagewindow1, &QAction::triggered, this,
          [this](bool on) { form_.kept.menus.Averagewindow1 = on; });
  bind(Limbasedinv1, &TInversionMenus::Limbasedinv1Click);
  bind(Wholemodelinv1, &TInversionMenus::Wholemodelinv1Click);
  bind(Automaticethascale1, &TInversionMenus::Automaticethascale1Click);
  bind(Automaticsresscale1, &TInversionMenus::Automaticsresscale1Click);
  bind(Loadflatnessfilter1, &TInversionMenus::Loadflatnessfilter1Click);
  // The factor turns percents into the unit shown. One percent is 10 mV/V, so a value of 2.5 shows
  // as 25 with the factor 10.
  connect(percents1, &QAction::triggered, this, [this] { SetIPUnit(1.0); });
  connect(mVV1, &QAction::triggered, this, [this] { SetIPUnit(10.0); });
  bind(Layeredterm1, &TInversionMenus::Layeredterm1Click);
  bind(Notsuppress1, &TInversionMenus::Notsuppress1Click);
  bind(SuppressPshift1, &TInversionMenus::SuppressPshift1Click);
  bind(SuppressCstaticshift1, &TInversionMenus::SuppressCstaticshift1Click);
  bind(Errorgates1, &TInversionMenus::Errorgates1Click);
  bind(CG1, &TInversionMenus::CG1Click);
  bind(Seidel1, &TInversionMenus::Seidel1Click);
  bind(Linesearch1, &TInversionMenus::Linesearch1Click);
  bind(Fulloptimization1, &TInversionMenus::Fulloptimization1Click);
  bind(Factor1, &TInversionMenus::Factor1Click);
  bind(stable11, &TInversionMenus::stable11Click);
  bind(PCsuppress1, &TInversionMenus::PCsuppress1Click);
  bind(N22, &TInversionMenus::N22Click);
  bind(English1, &TInversionMenus::English1Click);
  bind(Hipsogram1, &TInversionMenus::Hipsogram1Click);
  opens(Inverseprocedure1, &TInversionMenus::Inverseprocedure1Click);
  opens(Method1, &TInversionMenus::SyncTicks);
  opens(Staticshifts1, &TInversionMenus::SyncTicks);
  opens(Resolution1, &TInversionMenus::Resolution1Click);
  opens(Norm1, &TInversionMenus::Norm1Click);
  opens(Smoothness2, &TInversionMenus::Smoothness2Click);
  opens(Norms1, &TInversionMenus::Norms1Click);
  opens(IPunits1, &TInversionMenus::IPunits1Click);
  opens(Soover1, &TInversionMenus::Soover1Click);
  opens(Optimization1, &TInversionMenus::Optimization1Click);
  // Brings the ticks and the availability of items in line with the settings before a menu is
  // first opened.
  Inverseprocedure1Click();
}

// True when neither the polygon chart nor the layered model is in use. The section is looked at
// only while the polygon chart is hidden.
bool TInversionMenus::MeshMode() const {
  return !form_.PolygonChartVisible && !form_.TModelSection2d1->LayeredMode;
}

// Writes the ticks from the settings and never the other way. It is needed after a click because
// Qt toggles a checkable item by itself: choosing "Gauss-Newton" when it is already chosen would
// untick it and leave the group with no tick. setChecked does not emit triggered, so the handlers
// are not run again from here.
void TInversionMenus::SyncTicks() {
  const InversionMenus& m = form_.inversionMenus;
  const InversionSettings& inv = form_.inversion;
  QAction* methods[] = {GaussNewton1, IncompleteGN1, IncompletebiGN1, NLPCG1};
  for (int i = 0; i < 4; ++i) methods[i]->setChecked(m.Method == i);
  Buffered1->setChecked(inv.BufferedSensitivities);
  QAction* levels[] = {Suppressborderinfluence1, x51, x101, x81, x161};
  for (int i = 0; i < 5; ++i) levels[i]->setChecked(m.ResolutionLevel == i);
  L01->setChecked(m.l2smooth1 == 2);
  L11->setChecked(m.l2smooth1 == 0);
  L21->setChecked(m.l2smooth1 == 1);
  m0startmodel1->setChecked(inv.StartModelAsApriori == 2);
  m0medianmodel1->setChecked(inv.StartModelAsApriori == 0);
  m0previousmodel1->setChecked(inv.StartModelAsApriori == 1);
  Robust1->setChecked(m.Robust);
  Naturalsmoothness1->setChecked(inv.NaturalSmoothness);
  Averagewindow1->setChecked(form_.kept.menus.Averagewindow1);
  Limbasedinv1->setChecked(m.Limbasedinv1);
  Wholemodelinv1->setChecked(m.Wholemodelinv1);
  Automaticethascale1->setChecked(m.Automaticethascale1);
  Automaticsresscale1->setChecked(m.Automaticsresscale1);
  // Comparing doubles exactly works because SetIPUnit is called with just these two constants. Any
  // other factor leaves both items unticked.
  percents1->setChecked(form_.display.IPUnitFactor == 1.0);
  mVV1->setChecked(form_.display.IPUnitFactor == 10.0);
  Notsuppress1->setChecked(m.StaticShiftMode == 0);
  SuppressPshift1->setChecked(m.StaticShiftMode == 1);
  SuppressCstaticshift1->setChecked(m.StaticShiftMode == 2);
  Errorgates1->setChecked(form_.display.Errorgates1);
  CG1->setChecked(m.msolver == 0);
  Seidel1->setChecked(m.msolver == 1);
  Linesearch1->setChecked(m.optimdf);
  Fulloptimization1->setChecked(m.Fulloptimization1);
  Layeredterm1->setChecked(m.LayeredTerm);
  if (N22) N22->setChecked(Language == 1);
  if (English1) English1->setChecked(Language == 0);
}

// ---- Method

void TInversionMenus::GaussNewton1Click() {
  // The methods are numbered by their place in the methods array of SyncTicks, so the four
  // handlers here and that array have to change together.
  form_.inversionMenus.Method = 0;
  SyncTicks();
}

void TInversionMenus::IncompleteGN1Click() {
  form_.inversionMenus.Method = 1;
  SyncTicks();
}

void TInversionMenus::IncompletebiGN1Click() {
  form_.inversionMenus.Method = 2;
  SyncTicks();
}

void TInversionMenus::NLPCG1Click() {
  form_.inversionMenus.Method = 3;
  SyncTicks();
}

void TInversionMenus::internaliter1Click() {
  // No SyncTicks follows, as this item carries no tick.
  AskInternalIterations(form_);
}

void TInversionMenus::Buffered1Click() {
  // The setting is inverted, not read from the item, so the method gives the same result when
  // called without a click.
  form_.inversion.BufferedSensitivities = !form_.inversion.BufferedSensitivities;
  SyncTicks();
}

// ---- Resolution, norm, reference model

void TInversionMenus::SetResolution(int level) {
  form_.inversionMenus.ResolutionLevel = level;
  SyncTicks();
}

void TInversionMenus::Resolution1Click() {
  SyncTicks();
}

void TInversionMenus::Norm1Click() {
  SyncTicks();
}

void TInversionMenus::SetNorm(int norm) {
  form_.inversionMenus.l2smooth1 = norm;
  SyncTicks();
}

void TInversionMenus::SetReferenceModel(int kind) {
  form_.inversion.StartModelAsApriori = kind;
  SyncTicks();
}

void TInversionMenus::Smoothness2Click() {
  SyncTicks();
  // The averaging window and the m0 choices are enabled for style 1 and for the focused style;
  // "Robust" and "Natural smoothness" stay as they are. This is worked out when the submenu opens,
  // as SyncTicks sets ticks but no availability.
  const int style = form_.inversion.InversionStyle;
  const bool reference = style == 1 || style == kFocusedStyle;
  for (QAction* item : {Averagewindow1, m0startmodel1, m0medianmodel1, m0previousmodel1})
    item->setEnabled(reference);
}

void TInversionMenus::Robust1Click() {
  form_.inversionMenus.Robust = !form_.inversionMenus.Robust;
  SyncTicks();
}

void TInversionMenus::Limbasedinv1Click() {
  form_.inversionMenus.Limbasedinv1 = !form_.inversionMenus.Limbasedinv1;
  SyncTicks();
}

void TInversionMenus::Wholemodelinv1Click() {
  form_.inversionMenus.Wholemodelinv1 = !form_.inversionMenus.Wholemodelinv1;
  SyncTicks();
}

// ---- Norms of the data

void TInversionMenus::Norms1Click() {
  SyncTicks();
  // Each automatic scale is offered only where it applies: the first for signed resistances, the
  // second while IP is the parameter shown. The caption of the second depends on the settings, so
  // it is built anew at each opening.
  Automaticsresscale1->setEnabled(form_.raw.SignedResistance);
  Automaticethascale1->setEnabled(form_.view.ParamMode == 1);
  Automaticethascale1->setText(QString::fromStdString(IPScaleCaption(form_.inversionMenus)));
}

void TInversionMenus::Automaticethascale1Click() {
  ToggleAutomaticIPScale(form_);
  SyncTicks();
}

void TInversionMenus::Automaticsresscale1Click() {
  ToggleAutomaticSresScale(form_);
  SyncTicks();
}

void TInversionMenus::Loadflatnessfilter1Click() {
  const std::string file = ChooseFlatnessFilterFile ? ChooseFlatnessFilterFile() : std::string();
  if (!file.empty() && file.find("mod2d") != std::string::npos) {
    if (LoadFlatnessFilterFile) LoadFlatnessFilterFile(form_, file);
  }
  form_.inversion.InversionStyle = kFocusedStyle;
  form_.inversion.FlatnessFilterSource = kOwnFilterFromFile;
}

void TInversionMenus::SetIPUnit(double factor) {
  // Changes how IP is displayed, not the stored values, so redrawing the model view and both data
  // plots is enough and nothing is recalculated.
  form_.display.IPUnitFactor = factor;
  SyncTicks();
  form_.RefreshModelView();
  form_.DrawData(true);
  form_.DrawData(false);
}

void TInversionMenus::IPunits1Click() {
  SyncTicks();
}

void TInversionMenus::Layeredterm1Click() {
  if (RunLayeredTermDialog) RunLayeredTermDialog(form_);
  // The dialog can change LayeredTerm, and the click has already toggled the tick, so the tick is
  // written back from the setting.
  SyncTicks();
}

// ---- Static shifts and error gates

void TInversionMenus::SuppressPshift1Click() {
  // The modes are 0 for no suppression, 1 for the P shift and 2 for the C shift.
  // SetStaticShiftMode comes first, since SyncTicks reads the mode it leaves.
  SetStaticShiftMode(form_, 1);
  SyncTicks();
}

void TInversionMenus::SuppressCstaticshift1Click() {
  SetStaticShiftMode(form_, 2);
  SyncTicks();
}

void TInversionMenus::Notsuppress1Click() {
  SetStaticShiftMode(form_, 0);
  SyncTicks();
}

void TInversionMenus::Errorgates1Click() {
  form_.display.Errorgates1 = !form_.display.Errorgates1;
  // Each observed curve has a flag of its own, so the new state is handed to them one by one. The
  // chart, which may be missing, is repainted once after the last.
  for (platform::LineSeries* curve : form_.ObsGraphs.Series)
    curve->ErrorGates = form_.display.Errorgates1;
  if (form_.ObsGraphs.Chart) form_.ObsGraphs.Chart->update();
  SyncTicks();
}

// Besides the ticks, this sets what the present mode allows. The long line item and the iterations
// item are not made by this class, so they are looked up by name and may be absent. Static shift
// suppression is disabled for the layered model.
void TInversionMenus::Inverseprocedure1Click() {
  SyncTicks();
  const bool mesh = MeshMode();
  if (auto* longLine = form_.findChild<QAction*>("Longlineinversion1")) longLine->setEnabled(mesh);
  const bool layered = form_.TModelSection2d1->LayeredMode;
  for (QAction* item : {Notsuppress1, SuppressPshift1, SuppressCstaticshift1})
    item->setEnabled(!layered);
  auto* iterations = form_.findChild<QAction*>("Viewiterations1");
  if (iterations && form_.ForwardInvers) {
    const ariterrec& history = form_.ForwardInvers->IterHistory.lists[0];
    const TTModelSection2d& s = *form_.TModelSection2d1;
    // The iterations are offered when there are at least two and the first has the shape of the
    // present section, which hides them after a change of mesh size. LastColumn and LastRow are
    // indices: a LastColumn of 39 asks for 40 columns. The order of the tests matters, as the
    // length and emptiness checks guard the indexing after them.
    const bool shaped = history.Length() >= 2 && history[0].grid.Length() == s.LastColumn + 1 &&
                        !history[0].grid.IsEmpty() && history[0].grid[0].Length() == s.LastRow + 1;
    iterations->setVisible(mesh && shaped);
  }
}

// ---- Histograms and undo

void TInversionMenus::Hipsogram1Click() {
  // Histograms compare the model with the data, so both must be there.
  if (!form_.flags.HasData || !form_.flags.HasModel) return;
  TTModelSection2d& section = *form_.TModelSection2d1;
  // Has to precede the reading of ValueLayers, whose first layer supplies the model values.
  section.MergeValueLayers();
  if (section.ValueLayers.IsEmpty()) return;
  const HistogramValues values = CollectHistogramValues(section.ValueLayers[0], form_.data.Sources);
  // The limits start from the present colour scale. If the user leaves them alone they come back
  // as the same numbers, and the comparison further down ends the method without a repaint.
  double lower = section.ScaleMin, upper = section.ScaleMax;
  if (ShowHistograms) {
    ShowHistograms(form_, values, lower, upper);
  } else if (auto* window = qobject_cast<Tdistrfrm*>(ProgramWindow("Tdistrfrm"))) {
    const bool resistivity = form_.view.ParamMode != 1;
    window->ModelValues = values.model;
    window->DataValues = values.data;
    window->LowerLimit = lower;
    window->UpperLimit = upper;
    // Resistivity gets a logarithmic axis. IP may be zero or negative, which such an axis cannot
    // show, so it gets a linear one.
    window->Chart1->BottomAxis().Logarithmic = resistivity;
    window->SetAxisTitles(resistivity);
    window->BuildHistograms();
    if (TMainForm::ShowModalWindow) TMainForm::ShowModalWindow(*window);
    // NoValue means that the window gives no limit, and the present one is then kept. The two
    // limits are judged separately.
    if (window->LowerLimit != NoValue) lower = window->LowerLimit;
    if (window->UpperLimit != NoValue) upper = window->UpperLimit;
  }
  if (lower == section.ScaleMin && upper == section.ScaleMax) return;
  section.ScaleMin = lower;
  section.ScaleMax = upper;
  section.RepaintImage();
  section.update();
}

// Steps through the history of the model in view: the right button goes forward, any other goes
// back.
void TInversionMenus::SpeedButton8MouseDown(Qt::MouseButton button) {
  // The polygon model's own history comes with its chart.
  if (form_.PolygonChartVisible) {
    if (TPolygonModeMenus* polygons = form_.PolygonModeMenus1)
      polygons->UndoButtonDown(button == Qt::RightButton);
    // Leaves even when there is no polygon menu object, so the section's history is not moved
    // behind a visible polygon chart.
    return;
  }
  if (!form_.flags.HasModel) return;
  TTModelSection2d& section = *form_.TModelSection2d1;
  if (button == Qt::RightButton)
    section.HistoryForward();
  else
    section.HistoryBack();
  // The layered model's window shows the layers the section went back (or on) to.
  if (TLayeredMenus* layered = form_.LayeredMenus1; layered && layered->LayeredModeFlat()) {
    // Must follow the history step, since it passes on the layers the section holds now; the view
    // is refreshed after that.
    layered->LayersToConstructor();
    form_.RefreshModelView();
  }
  form_.flags.ModelChanged = true;
}

// Catches presses on the undo button before the button sees them. Returning true ends the event
// there, so the button does not also treat it as a click of its own; other events go on to
// QObject. The cast is valid because a MouseButtonPress event is a QMouseEvent.
bool TInversionMenus::eventFilter(QObject* watched, QEvent* event) {
  if (watched == SpeedButton8 && event->type() == QEvent::MouseButtonPress) {
    SpeedButton8MouseDown(static_cast<QMouseEvent*>(event)->button());
    return true;
  }
  return QObject::eventFilter(watched, event);
}

// ---- Language, solver and optimisation

void TInversionMenus::N22Click() {
  // The codes are 1 for Russian and 0 for English. Captions already built are not changed here,
  // hence the request to restart the program.
  Language = 1;
  platform::ShowMessage("Перезапустите программу");
  SyncTicks();
}

void TInversionMenus::English1Click() {
  Language = 0;
  platform::ShowMessage("Reload application");
  SyncTicks();
}

void TInversionMenus::File1Click() {
  // Repeats the two language lines of SyncTicks, the only ticks this class has in the "File" menu.
  if (N22) N22->setChecked(Language == 1);
  if (English1) English1->setChecked(Language == 0);
}

void TInversionMenus::Seidel1Click() {
  // The solver code is 1 for Seidel and 0 for CG, as SyncTicks reads it.
  form_.inversionMenus.msolver = 1;
  SyncTicks();
}

void TInversionMenus::CG1Click() {
  form_.inversionMenus.msolver = 0;
  SyncTicks();
}

void TInversionMenus::Soover1Click() {
  SyncTicks();
}

void TInversionMenus::Optimization1Click() {
  SyncTicks();
  const InversionMenus& m = form_.inversionMenus;
  // The factor can be set only while line search is off. Its present value is part of the caption,
  // so the text is renewed at each opening.
  Factor1->setEnabled(!m.optimdf);
  Factor1->setText(QString::fromStdString("Factor " + FormatValue(m.facdec, 0, true)));
}

void TInversionMenus::Linesearch1Click() {
  form_.inversionMenus.optimdf = !form_.inversionMenus.optimdf;
  // Used instead of a bare SyncTicks because the "Factor" item depends on this switch and must be
  // enabled or disabled along with it.
  Optimization1Click();
}

void TInversionMenus::Fulloptimization1Click() {
  form_.inversionMenus.Fulloptimization1 = !form_.inversionMenus.Fulloptimization1;
  SyncTicks();
}

void TInversionMenus::Factor1Click() {
  // The upper bound 3 is passed before the lower bound 1, matching the range in the prompt. The
  // caption is not renewed here; Optimization1Click does that when the submenu opens next.
  AskNumber("Factor", "1..3", "How fast smoothing factor will fall with iterations", 3.0, 1.0,
            form_.inversionMenus.facdec, 1);
}

}  // namespace qv
