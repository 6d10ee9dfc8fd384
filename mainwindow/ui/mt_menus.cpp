/*
 * Connects the MT commands of the main window with the MT data store, the calculation engines and
 * the plot window. A loaded file passes through the reader, which puts its questions to windows,
 * into the store; the menu marks are then set from that store, so a handler changes the store
 * first and calls SyncChecks after. The plot window is fetched and bound again at each use, and
 * its request for a forward calculation comes back to MTForward, which picks the engines by
 * layered mode, the Eff flag and the polarisation buttons.
 */
#include "mainwindow/ui/mt_menus.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>

#include "dataio/headless_import_context.h"
#include "dataio/readers/mt_reader.h"
#include "engine/res_forward_invers.h"
#include "mainwindow/calc_handover.h"
#include "mainwindow/ui/element_toolbox_link.h"
#include "mainwindow/ui/layered_menus.h"
#include "mainwindow/ui/line_plan_link.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/menu_tracking.h"
#include "mainwindow/ui/model_export_menus.h"
#include "mainwindow/ui/window_registry.h"
#include "methods/mt_commands.h"
#include "methods/ui/mt_window.h"
#include "methods/ui/station_positions_window.h"
#include "numeric/number_text.h"
#include "platform/messages.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"

namespace qv {

namespace {

std::optional<std::string> ChooseMTFileWithDialog(TMainForm& form) {
  // Qt returns an empty name when the dialog is cancelled, and that becomes no value, so callers
  // need only one test.
  const QString name =
      QFileDialog::getOpenFileName(&form, QString(), QString(), "Import MT data (*.m2d *.mdf)");
  if (name.isEmpty()) return std::nullopt;
  return name.toStdString();
}

// The import's questions answered by the main window's dialogs.
class MTImportHost : public HeadlessImportContext {
 public:
  // Only the two questions below are answered by windows; any other question of the import gets
  // the answer of the base class.
  explicit MTImportHost(TMainForm& form) : form_(form) {}

  std::optional<std::vector<double>> ProjectStationsOnProfile(
      const std::vector<std::array<double, 2>>& points) override {
    return ProjectStationsByWindow(form_, points);
  }
  StationReview ReviewStations(const std::vector<std::string>& names,
                               const std::vector<double>& positions) override {
    return ReviewStationsByWindow(names, positions);
  }

 private:
  TMainForm& form_;
};

}  // namespace

std::optional<std::vector<double>> ProjectStationsByWindow(
    TMainForm& form, const std::vector<std::array<double, 2>>& points) {
  // The plan coordinates are only repacked here; a missing result of the projection is handed on
  // unchanged.
  std::vector<PlanPoint> plan;
  for (const auto& p : points) plan.push_back({p[0], p[1]});
  return ProjectOnProfileByWindow(form, plan);
}

ImportContext::StationReview ReviewStationsByWindow(const std::vector<std::string>& names,
                                                    const std::vector<double>& positions) {
  // The starting answer keeps the given positions and removes no periods. It is returned as it
  // stands when the window or the modal function is not there.
  ImportContext::StationReview review{positions, 0, 0};
  auto* window = qobject_cast<Tstefrm*>(ProgramWindow("Tstefrm"));
  if (!window || !TMainForm::ShowModalWindow) return review;
  std::vector<Tstefrm::Station> rows;
  // Positions are read by the index of the name, so there must be at least as many positions as
  // names.
  for (std::size_t k = 0; k < names.size(); ++k) rows.push_back({names[k], positions[k]});
  window->SetStations(rows);
  // The counts are members of the window and could still hold those of an earlier import, which
  // would then cut periods from this one.
  window->MTFirstPeriodsToRemove = window->MTLastPeriodsToRemove = 0;
  TMainForm::ShowModalWindow(*window);
  review.positions = window->Positions(rows);
  review.removeFirstPeriods = window->MTFirstPeriodsToRemove;
  review.removeLastPeriods = window->MTLastPeriodsToRemove;
  return review;
}

std::optional<std::string> (*TMTMenus::ChooseMTFile)(TMainForm&) = &ChooseMTFileWithDialog;

TMTMenus::TMTMenus(TMainForm& form) : QObject(&form), form_(form) {
  setObjectName("MTMenus1");
  QMenu* options = BarMenu(form_.menuBar(), "Options1", "Options");
  // Without the menu all actions stay null; SyncChecks notices this by the null MTdata1 and
  // returns.
  if (!options) return;
  MTdata1 = SubMenu(options, "MTdata1", "MT data");
  LoadMTdata1 = AddItem(MTdata1, "LoadMTdata1", "Load MT data", true);
  IvertMTdata1 = AddItem(MTdata1, "IvertMTdata1", "Invert MT data", true);
  Mmode1 = AddItem(MTdata1, "Mmode1", "TM inversion", true);
  Emode1 = AddItem(MTdata1, "Emode1", "TE inversion", true);
  ipper1 = AddItem(MTdata1, "ipper1", "Tipper inversion", true);
  DETinversion1 = AddItem(MTdata1, "DETinversion1", "Eff inversion", true);
  ShowMTplot1 = AddItem(MTdata1, "ShowMTplot1", "Show MT plot");
  Withstaticshifts1 = AddItem(MTdata1, "Withstaticshifts1", "With static shifts", true);
  SetweightofMT1 = AddItem(MTdata1, "SetweightofMT1", "Set weight of MT");
  EffBerdimpedance1 = AddItem(MTdata1, "EffBerdimpedance1", "Eff/Berd impedance", true);
  connect(MTdata1, &QMenu::aboutToShow, this, [this] { MTdata1Click(); });
  QMenu* advanced = SubMenu(options, "Advanced1", "Advanced");
  Selectedreference1 = AddItem(advanced, "Selectedreference1", "Selected reference", true);
  connect(advanced, &QMenu::aboutToShow, this,
          [this] { Selectedreference1->setChecked(form_.kept.menus.Selectedreference1); });
  const std::pair<QAction*, void (TMTMenus::*)()> handlers[] = {
      {LoadMTdata1, &TMTMenus::LoadMTdata1Click},
      {IvertMTdata1, &TMTMenus::IvertMTdata1Click},
      {Mmode1, &TMTMenus::Mmode1Click},
      {Emode1, &TMTMenus::Emode1Click},
      {ipper1, &TMTMenus::ipper1Click},
      {DETinversion1, &TMTMenus::DETinversion1Click},
      {ShowMTplot1, &TMTMenus::ShowMTplot1Click},
      {Withstaticshifts1, &TMTMenus::Withstaticshifts1Click},
      {SetweightofMT1, &TMTMenus::SetweightofMT1Click},
      {EffBerdimpedance1, &TMTMenus::EffBerdimpedance1Click},
      {Selectedreference1, &TMTMenus::Selectedreference1Click}};
  // The handler is copied into each lambda, because the loop variable is gone by the time the
  // action fires.
  for (const auto& [action, handler] : handlers)
    connect(action, &QAction::triggered, this, [this, h = handler] { (this->*h)(); });
  SyncChecks();
}

// The marks are written from the store and never read back. Qt flips a checkable item by itself on
// a click, so this call also undoes a flip that the store did not follow.
void TMTMenus::SyncChecks() {
  const MTStore& mt = form_.methods.mt;
  if (!MTdata1) return;
  LoadMTdata1->setChecked(!mt.Stations.IsEmpty());
  IvertMTdata1->setChecked(mt.IvertMTdata1);
  Mmode1->setChecked(mt.Mmode1);
  Emode1->setChecked(mt.Emode1);
  ipper1->setChecked(mt.ipper1);
  DETinversion1->setChecked(mt.DETinversion1);
  DETinversion1->setEnabled(mt.DETinversionEnabled);
  Withstaticshifts1->setChecked(mt.WithStaticShifts);
  // The mark is the inverse of the stored flag: the item is checked while EffBerdImpedance is
  // false.
  EffBerdimpedance1->setChecked(!mt.EffBerdImpedance);
}

void TMTMenus::Selectedreference1Click() {
  bool& selected = form_.kept.menus.Selectedreference1;
  selected = !selected;
  Selectedreference1->setChecked(selected);
}

void TMTMenus::MTdata1Click() {
  // The Eff choice lives in the form's flags as well; it is copied into the store before the marks
  // are drawn from there.
  form_.methods.mt.DETinversion1 = form_.flags.MTEffInversion;
  SyncChecks();
}

// Binds the window anew at each call, so it works with the engine, stations and impedance setting
// of this moment. The engine pointer is borrowed from the form, which keeps ownership. Callers
// must expect null.
Tmtfrm* TMTMenus::Window() {
  auto* w = qobject_cast<Tmtfrm*>(ProgramWindow("Tmtfrm"));
  if (!w) return nullptr;
  w->Engine = form_.MTInvers1.get();
  // With fewer than two nodes there is no range: the answer is false and both arguments stay
  // untouched.
  w->ModelRange = [this](double& a, double& b) {
    const TTModelSection2d* section = form_.TModelSection2d1;
    if (!section || section->XNodes.Length() < 2) return false;
    a = section->XNodes[0];
    b = section->XNodes.back();
    return true;
  };
  w->Forward = [this] { MTForward(); };
  w->SameScaleX = [this, w] {
    if (form_.ModelExportMenus1) form_.ModelExportMenus1->samescalex(*w->PseudoSection2d1);
  };
  if (form_.ForwardInvers) HandOverMTStations(form_, *form_.ForwardInvers);
  if (form_.MTInvers1) form_.MTInvers1->berdImpedance = form_.methods.mt.EffBerdImpedance;
  if (w->PseudoSection2d1) BindToolboxOnActivation(form_, *w, *w->PseudoSection2d1);
  return w;
}

void TMTMenus::OpenMTdata(const std::string& fileName) {
  const TTModelSection2d* section = form_.TModelSection2d1;
  // The reader gets the ends of the model: nodes 0, 50 and 200 give 0 and 200, and without a model
  // both are 0. If the import yields nothing, the store keeps its earlier stations.
  double first = 0, last = 0;
  if (section && section->XNodes.Length() >= 2) {
    first = section->XNodes[0];
    last = section->XNodes.back();
  }
  MTImportHost host(form_);
  const std::optional<MTFileImport> import = ReadMTFile(fileName, host, first, last);
  if (!import) return;
  TakeMTImport(form_.methods.mt, form_.flags.MTEffInversion, *import);
  SyncChecks();
}

void TMTMenus::LoadMTdata1Click() {
  // The click has already flipped the item's mark; this puts it back to the true state before any
  // of the early returns.
  SyncChecks();
  if (!form_.flags.HasData) return;
  const std::optional<std::string> file = ChooseMTFile(form_);
  if (!file) return;
  OpenMTdata(*file);
  const MTStore& mt = form_.methods.mt;
  // OpenMTdata reports no result, so the store is asked instead. After a cancelled or failed
  // import, stations loaded earlier still open the window.
  if (mt.Stations.IsEmpty()) return;
  Tmtfrm* w = Window();
  if (!w) return;
  w->MTMode = MTWindowMode(mt, form_.flags.MTEffInversion);
  w->DrawMTSection(*w->PseudoSection2d1, true, w->GetMTDisplayMode());
  w->show();
}

void TMTMenus::ShowMTplot1Click() {
  const MTStore& mt = form_.methods.mt;
  if (mt.Stations.IsEmpty()) return;
  Tmtfrm* w = Window();
  if (!w) return;
  w->MTMode = MTWindowMode(mt, form_.flags.MTEffInversion);
  w->show();
  w->DrawMTSection(*w->PseudoSection2d1, true, w->GetMTDisplayMode());
  w->DrawMTSection(*w->PseudoSection2d2, false, w->GetMTDisplayMode());
}

void TMTMenus::RedrawOpenWindow() {
  if (form_.methods.mt.Stations.IsEmpty()) return;
  Tmtfrm* w = Window();
  // A closed window is bound again by Window() but not drawn; ShowMTplot1Click draws both sections
  // when it is opened.
  if (!w || !w->isVisible()) return;
  w->DrawMTSection(*w->PseudoSection2d1, true, w->GetMTDisplayMode());
  w->DrawMTSection(*w->PseudoSection2d2, false, w->GetMTDisplayMode());
}

void TMTMenus::IvertMTdata1Click() {
  form_.methods.mt.IvertMTdata1 = !form_.methods.mt.IvertMTdata1;
  SyncChecks();
}

void TMTMenus::Mmode1Click() {
  ToggleTMInversion(form_.methods.mt);
  SyncChecks();
}

void TMTMenus::Emode1Click() {
  ToggleTEInversion(form_.methods.mt);
  SyncChecks();
}

void TMTMenus::ipper1Click() {
  ToggleTipperInversion(form_.methods.mt);
  SyncChecks();
}

void TMTMenus::DETinversion1Click() {
  ToggleEffInversion(form_.methods.mt, form_.flags.MTEffInversion);
  SyncChecks();
}

void TMTMenus::Withstaticshifts1Click() {
  form_.methods.mt.WithStaticShifts = !form_.methods.mt.WithStaticShifts;
  SyncChecks();
}

void TMTMenus::SetweightofMT1Click() {
  MTStore& mt = form_.methods.mt;
  // A cancelled box gives no value and leaves the weights alone.
  if (const auto answer = platform::InputBox("Set common|app.res weight ", "", MTWeightsText(mt)))
    TakeMTWeights(mt, *answer);
}

void TMTMenus::EffBerdimpedance1Click() {
  form_.methods.mt.EffBerdImpedance = !form_.methods.mt.EffBerdImpedance;
  SyncChecks();
}

// Takes one of three routes: the layered calculation, both engines under Eff inversion, or the
// polarisations chosen in the window. Only the layered route redraws the sections itself.
void TMTMenus::MTForward() {
  if (form_.TModelSection2d1->LayeredMode && form_.LayeredMenus1) {
    // Each station a 1D earth under its position.
    LayeredMethods mt;
    mt.MT = true;
    if (!form_.LayeredMenus1->CalcLayeredMethod(mt)) return;
    if (Tmtfrm* w = Window()) {
      w->DrawMTSection(*w->PseudoSection2d1, true, w->GetMTDisplayMode());
      w->DrawMTSection(*w->PseudoSection2d2, false, w->GetMTDisplayMode());
    }
    return;
  }
  if (!form_.MTInvers1 || !form_.ForwardInvers) return;
  // An engine without model nodes has this command run first, before stations are handed over and
  // the joint setup is made.
  if (form_.MTInvers1->modelX.IsEmpty()) form_.SpeedButton6Click();
  ResForwardInvers& calc = *form_.ForwardInvers;
  HandOverMTStations(form_, calc);
  calc.SetupMTJoint();
  MTForwardInvers2d& first = *form_.MTInvers1;
  if (form_.flags.MTEffInversion) {
    first.CalcForward(false);
    if (form_.MTInvers2) form_.MTInvers2->CalcForward(false);
    return;
  }
  // The polarisation shown is the one computed ("D" needs both): the first object in
  // its own mode, the second (on the same stations) in the other one.
  const Tmtfrm* w = qobject_cast<Tmtfrm*>(ProgramWindow("Tmtfrm"));
  // Without a window, or with neither button down, both values are false and TM is computed.
  // SpeedButton4 outranks SpeedButton5, as both is tested first.
  const bool te = w && IsDown(w->SpeedButton5), both = w && IsDown(w->SpeedButton4);
  // If the first engine is in TM mode, a request for TM runs it directly, while one for TE goes to
  // the second engine. With both asked for, each engine therefore runs once, whichever mode the
  // first one has.
  const auto compute = [&](int mode) {
    if (first.mode == mode) {
      first.CalcForward(false);
      return;
    }
    MTForwardInvers2d* second = form_.MTInvers2.get();
    if (!second) return;
    // The second engine takes over stations, frequencies and mode before its stations and mesh are
    // set up, as these steps must work on the new values; only then can it calculate.
    second->stations = first.stations;
    second->omegas = first.omegas;
    second->mode = mode;
    second->SetupStations();
    second->BuildMesh();
    second->CalcForward(false);
  };
  if (both) {
    compute(kMTModeTM);
    compute(kMTModeTE);
  } else {
    compute(te ? kMTModeTE : kMTModeTM);
  }
}

}  // namespace qv
