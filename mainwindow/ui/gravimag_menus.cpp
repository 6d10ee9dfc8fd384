/*
 * Builds the GraviMagnetic submenu and carries out its commands on the gravity and magnetic store
 * that the main form holds. Loading and the field settings work on that store; then the response
 * is recomputed if the polygon chart is visible, and the data window is shown last. Computation
 * goes through one lazily created GravMagModule, whose callbacks are set again at each request and
 * whose model is copied from the chart before a response or an inversion. The data and settings
 * windows come from the window registry, or are made here when it has none. They reach the form
 * through a host object and raw pointers, which the destructor takes back.
 */
#include "mainwindow/ui/gravimag_menus.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>

#include "mainwindow/ui/element_toolbox_link.h"
#include "mainwindow/ui/gm_import_link.h"
#include "mainwindow/ui/layered_menus.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/menu_tracking.h"
#include "mainwindow/ui/model_export_menus.h"
#include "mainwindow/ui/window_registry.h"
#include "methods/gm_settings.h"
#include "methods/ui/gm_import_window.h"
#include "methods/ui/gm_settings_window.h"
#include "methods/ui/gm_window.h"
#include "modeltools/ui/polygon_chart.h"
#include "numeric/number_text.h"
#include "platform/file_replace.h"
#include "platform/messages.h"
#include "sections/ui/model_section.h"

namespace qv {

namespace {

std::optional<std::string> ChooseGMFileWithDialog(TMainForm& form) {
  const QString name = QFileDialog::getOpenFileName(
      &form, QString(), QString(),
      "Gravity and magnetic data (*.gm *.txt *.dat *.csv *.xls *.xlsx);;All files (*)");
  // Qt returns a null string when the dialog is cancelled, so an empty name becomes nullopt here.
  if (name.isEmpty()) return std::nullopt;
  return name.toStdString();
}

// The name is returned as the dialog gives it; Savedata1Click passes it through GMExportFileName
// before anything is written.
std::optional<std::string> ChooseExportFileWithDialog(TMainForm& form) {
  const QString name =
      QFileDialog::getSaveFileName(&form, QString(), QString(), "Data files (*.txt)");
  if (name.isEmpty()) return std::nullopt;
  return name.toStdString();
}

// The "Mesh mode" button is down.
bool InMeshMode(const TMainForm& form) {
  // LayeredMenus1 may be null, and the mode then counts as not mesh.
  return form.LayeredMenus1 && form.LayeredMenus1->MeshModeFlat();
}

// Looks a window up in the registry by its name. The result is null when there is no such window
// and also when the one found is of another class, so callers must test it; Window(),
// SettingsWindow() and LoadData then use a window of their own.
template <class Window>
Window* Program(const char* name) {
  return qobject_cast<Window*>(ProgramWindow(name));
}

// The window's side of the main window.
class MainGMHost : public GMWindowHost {
 public:
  // Both references are kept, so the host must not outlive the form or the menus. TGravimagMenus
  // owns it and takes it out of the registry's window in its destructor.
  MainGMHost(TMainForm& form, TGravimagMenus& menus) : form_(form), menus_(menus) {}
  bool MeshMode() const override { return InMeshMode(form_); }
  bool PolygonMode() const override { return form_.PolygonChartVisible; }
  void ComputeGMResponse() override { menus_.ComputeGMResponse(); }
  // The flags say which surveys the store holds. The ticks of "Invert gravity" and "Invert
  // magnetic" are not consulted, so unticking one does not leave its method out of this
  // calculation.
  void CalcLayeredGravMag() override {
    if (!form_.LayeredMenus1) return;
    LayeredMethods which;
    which.Gravity = form_.methods.gravityMagnetic.GravitySurvey;
    which.Magnetic = form_.methods.gravityMagnetic.MagneticSurvey;
    form_.LayeredMenus1->CalcLayeredMethod(which);
  }
  // Module() creates the module if need be, so the window may ask for a drawing before any
  // response was computed.
  void DrawGMData() override { menus_.Module().DrawGMData(); }
  void SameScale(TPseudoSection2d& section) override {
    if (form_.ModelExportMenus1) form_.ModelExportMenus1->samescale(section);
  }

 private:
  TMainForm& form_;
  TGravimagMenus& menus_;
};

}  // namespace

// Both pointers are called without a null test, so a replacement must be a real function.
std::optional<std::string> (*TGravimagMenus::ChooseGMFile)(TMainForm&) = &ChooseGMFileWithDialog;
std::optional<std::string> (*TGravimagMenus::ChooseExportFile)(TMainForm&) =
    &ChooseExportFileWithDialog;

// The names are the keys that Window(), SettingsWindow() and the destructor pass to Program. If
// one differed, the lookup would give null and a second window would be made beside the registered
// one.
void RegisterGMWindows() {
  RegisterWindowFactory("Tgmfrm", [] { return new Tgmfrm; });
  RegisterWindowFactory("TFMsetup", [] { return new TFMsetup; });
  RegisterWindowFactory("Tmagfrm", [] { return new Tmagfrm; });
}

TGravimagMenus::TGravimagMenus(TMainForm& form) : QObject(&form), form_(form) {
  setObjectName("GravimagMenus1");
  // Made before the early return below, so Window() has a host to hand out even when no menu was
  // built.
  host_ = std::make_unique<MainGMHost>(form_, *this);
  QMenu* options = BarMenu(form_.menuBar(), "Options1", "Options");
  // Without an "Options" menu the item pointers stay null, which Options1Click checks before it
  // touches them.
  if (!options) return;
  GraviMagnetic1 = SubMenu(options, "GraviMagnetic1", "GraviMagnetic");
  Loadnewdata1 = AddItem(GraviMagnetic1, "Loadnewdata1", "Load new data", true);
  Addnewdata1 = AddItem(GraviMagnetic1, "Addnewdata1", "Add new data ");
  Savedata1 = AddItem(GraviMagnetic1, "Savedata1", "Save data");
  Fieldsettings1 = AddItem(GraviMagnetic1, "Fieldsettings1", "Field settings");
  Sub1 = AddItem(GraviMagnetic1, "Sub1", "Subtract median grav");
  Subtractmedianmag1 = AddItem(GraviMagnetic1, "Subtractmedianmag1", "Subtract median mag");
  Inversion1 = AddItem(GraviMagnetic1, "Inversion1", "Inversion");
  Invertgravity1 = AddItem(GraviMagnetic1, "Invertgravity1", "Invert gravity", true);
  Invertmagnetic1 = AddItem(GraviMagnetic1, "Invertmagnetic1", "Invert magnetic", true);
  Setweightofgravity1 = AddItem(GraviMagnetic1, "Setweightofgravity1", "Set weight of gravity");
  Setweightofmagnetic1 = AddItem(GraviMagnetic1, "Setweightofmagnetic1", "Set weight of magnetic");
  DiplayGMwindow1 = AddItem(GraviMagnetic1, "DiplayGMwindow1", "Diplay GM window");
  connect(options, &QMenu::aboutToShow, this, [this] { Options1Click(); });
  connect(GraviMagnetic1, &QMenu::aboutToShow, this, [this] { GraviMagnetic1Click(); });
  const std::pair<QAction*, void (TGravimagMenus::*)()> handlers[] = {
      {Loadnewdata1, &TGravimagMenus::Loadnewdata1Click},
      {Addnewdata1, &TGravimagMenus::Addnewdata1Click},
      {Savedata1, &TGravimagMenus::Savedata1Click},
      {Fieldsettings1, &TGravimagMenus::Fieldsettings1Click},
      {Sub1, &TGravimagMenus::Sub1Click},
      {Subtractmedianmag1, &TGravimagMenus::Subtractmedianmag1Click},
      {Inversion1, &TGravimagMenus::Inversion1Click},
      {Invertgravity1, &TGravimagMenus::Invertgravity1Click},
      {Invertmagnetic1, &TGravimagMenus::Invertmagnetic1Click},
      {Setweightofgravity1, &TGravimagMenus::Setweightofgravity1Click},
      {Setweightofmagnetic1, &TGravimagMenus::Setweightofmagnetic1Click},
      {DiplayGMwindow1, &TGravimagMenus::DiplayGMwindow1Click}};
  // The member pointer is copied into the lambda because the array is gone once the constructor
  // returns.
  for (const auto& [action, handler] : handlers)
    connect(action, &QAction::triggered, this, [this, h = handler] { (this->*h)(); });
}

TGravimagMenus::~TGravimagMenus() {
  // The program's windows outlive the form: they must not call back into it.
  if (auto* w = Program<Tgmfrm>("Tgmfrm"); w && w->Host == host_.get()) w->Host = nullptr;
  // A pointer is cleared only while it is still the one set from here, because another form's
  // menus may have taken the window over in the meantime.
  if (auto* w = Program<TFMsetup>("TFMsetup"); w && w->Store == &form_.methods.gravityMagnetic)
    w->Store = nullptr;
  if (auto* w = Program<Tmagfrm>("Tmagfrm"); w && w->Store == &form_.methods.gravityMagnetic) {
    w->Store = nullptr;
    w->Service = nullptr;
  }
  // These stay null when the registry supplied the window, and deleting null does nothing; a
  // window of the registry is never stored in them. The host is a member and goes after this body,
  // so an own window is deleted while its host still exists.
  delete ownWindow_;
  delete ownSettings_;
  delete ownMag_;
}

void TGravimagMenus::Options1Click() {
  if (!GraviMagnetic1) return;
  GraviMagnetic1->menuAction()->setVisible(true);
  const bool layered = form_.LayeredMenus1 && form_.LayeredMenus1->LayeredModeFlat();
  // Visibility follows the mode: the polygon inversion goes with the polygon chart, the two
  // switches below with the layered model. GraviMagnetic1Click sets this item again when the
  // submenu itself opens, and then also asks that the chart exists.
  Inversion1->setVisible(form_.PolygonChartVisible);
  Invertgravity1->setVisible(layered);
  Invertmagnetic1->setVisible(layered);
}

void TGravimagMenus::GraviMagnetic1Click() {
  Inversion1->setVisible(form_.PolygonChartVisible && form_.PolygonChart1);
  // The tick means that the store holds points. Qt toggles a checkable item at each click, so the
  // state has to be written back from the store; Loadnewdata1Click calls this method after loading
  // for that reason, even when the file dialog was cancelled.
  Loadnewdata1->setChecked(!form_.methods.gravityMagnetic.GMPoints.IsEmpty());
}

bool TGravimagMenus::InvertGravity() const {
  const GravityMagneticStore& gm = form_.methods.gravityMagnetic;
  // The tick is toggled without a look at the data, so it can be on while the store holds no
  // gravity survey; the second test makes that case false.
  return gm.Invertgravity1 && gm.GravitySurvey;
}

bool TGravimagMenus::InvertMagnetic() const {
  const GravityMagneticStore& gm = form_.methods.gravityMagnetic;
  return gm.Invertmagnetic1 && gm.MagneticSurvey;
}

// Prefers the registry's window and otherwise keeps one own window for later calls. The host is
// set at each call, because a window of the registry can outlive a form and come here with no host
// or with another one.
Tgmfrm& TGravimagMenus::Window() {
  Tgmfrm* w = Program<Tgmfrm>("Tgmfrm");
  if (!w) {
    if (!ownWindow_) ownWindow_ = new Tgmfrm;
    w = ownWindow_;
  }
  w->Host = host_.get();
  if (w->PseudoSection2d1) BindToolboxOnActivation(form_, *w, *w->PseudoSection2d1);
  return *w;
}

TFMsetup& TGravimagMenus::SettingsWindow() {
  TFMsetup* w = Program<TFMsetup>("TFMsetup");
  if (!w) {
    if (!ownSettings_) ownSettings_ = new TFMsetup;
    w = ownSettings_;
  }
  Tmagfrm* mag = Program<Tmagfrm>("Tmagfrm");
  if (!mag) {
    if (!ownMag_) ownMag_ = new Tmagfrm;
    mag = ownMag_;
  }
  // Assigned at each call, so that the dialog works on this form's store and follows its present
  // coordinates and zone.
  w->Store = &form_.methods.gravityMagnetic;
  w->GeoCoords = form_.raw.GeoCoords;
  w->UtmZone = form_.kept.UtmZone;
  w->MagWindow = mag;
  // With ShowModalWindow set, the outcome is read from the dialog afterwards, so that function
  // must have the dialog closed when it returns. Both branches give QDialog's result code.
  w->ShowModal = [](QDialog& dialog) {
    if (!TMainForm::ShowModalWindow) return dialog.exec();
    TMainForm::ShowModalWindow(dialog);
    return dialog.result();
  };
  // Host and key are read from the form when the service is asked for, so a change made after this
  // call is still picked up.
  mag->Service = [this] {
    return GeomagService{form_.services.GeomagServiceHost, form_.services.GeomagApiKey};
  };
  return *w;
}

// Creates the module at the first call and ties it to the form's store. The callbacks are assigned
// at each call, since Curves points at a window that may have changed. Asking for the module
// therefore has side effects: through Window() it can create the data window, and it sets that
// window's host.
GravMagModule& TGravimagMenus::Module() {
  if (!module_) module_ = std::make_unique<GravMagModule>(form_.methods.gravityMagnetic);
  GravMagModule& m = *module_;
  m.Curves = &Window();
  m.ShowObservationSettings = [this] { ShowObservationSettings(SettingsWindow()); };
  // processEvents delivers user input as well, so during a long run clicks would reach the main
  // form if Inversion1Click did not disable it.
  m.ProcessMessages = [] { QCoreApplication::processEvents(); };
  m.CloseWindow = [this] { Window().hide(); };
  m.DrawPolygons = [this] {
    if (form_.PolygonChart1) form_.PolygonChart1->DrawPolygons();
  };
  return m;
}

// Starts from an empty model, so nothing of an earlier chart stays behind. Without a chart the
// model holds at most the section's x nodes.
void TGravimagMenus::PrepareModule() {
  GravMagModule& m = Module();
  m.Model = GMPolygonModel{};
  if (form_.TModelSection2d1) m.Model.xNodes = form_.TModelSection2d1->XNodes;
  TPolygonChart* chart = form_.PolygonChart1;
  if (!chart) return;
  m.Model.polygons = chart->Model.polygons;
  m.Model.nodes = chart->Model.nodes;
  // A surface needs two points. Topography is taken if it is in use and has them; otherwise a flat
  // line at depth 0 spans the nodes, so x nodes 0, 5 and 20 give (0, 0) to (20, 0). With fewer
  // than two nodes the surface stays as the empty model has it.
  if (chart->Model.useTopography && chart->Model.topographyDepths.Length() >= 2) {
    m.Model.surface = chart->Model.topographyDepths;
  } else if (m.Model.xNodes.Length() >= 2) {
    m.Model.surface = arofcomplexM{{m.Model.xNodes[0], 0.0}, {m.Model.xNodes.back(), 0.0}};
  }
}

void TGravimagMenus::ComputeGMResponse() {
  if (!form_.PolygonChart1) return;
  // Must come first, so that the response belongs to the polygons the chart holds now.
  PrepareModule();
  Module().ComputeGMResponse();
}

void TGravimagMenus::LoadData(bool append) {
  Texpdfrm1* importer = Program<Texpdfrm1>("Texpdfrm1");
  std::unique_ptr<Texpdfrm1> own;
  if (!importer) {
    // Lives until this method returns, so the importer may be used only within this call.
    own = std::make_unique<Texpdfrm1>();
    importer = own.get();
  }
  importer->ProjectPositions = GMImportProjection(form_);
  GMLoadHost host;
  // A cancelled file dialog reaches the loader as an empty name.
  host.ChooseFile = [this] { return ChooseGMFile(form_).value_or(std::string()); };
  host.ShowImportWindow = [](Texpdfrm1& w) {
    if (TMainForm::ShowModalWindow) {
      TMainForm::ShowModalWindow(w);
      return w.result() == QDialog::Accepted;
    }
    return w.exec() == QDialog::Accepted;
  };
  host.ShowMessage = [](const std::string& text) { platform::ShowMessage(text); };
  survey& store = form_.methods.gravityMagnetic;
  if (!LoadGMData(append, store, *importer, host)) return;
  // A new load that left the store empty has nothing to compute or show.
  if (!append && store.GMPoints.IsEmpty()) return;
  // The response is computed before the window is shown, because DiplayGMwindow1Click draws the
  // data as it stands then.
  if (form_.PolygonChartVisible) ComputeGMResponse();
  DiplayGMwindow1Click();
}

void TGravimagMenus::Loadnewdata1Click() {
  LoadData(false);
  GraviMagnetic1Click();
}

void TGravimagMenus::Addnewdata1Click() {
  LoadData(true);
}

void TGravimagMenus::Savedata1Click() {
  const std::optional<std::string> chosen = ChooseExportFile(form_);
  if (!chosen) return;
  platform::WriteFileReplacing(GMExportFileName(*chosen),
                               GMExportText(form_.methods.gravityMagnetic));
}

void TGravimagMenus::AskObservationSettings() {
  // The defaults go into the store before the dialog opens on it; derived afterwards, they would
  // come too late to be proposed.
  DeriveGMFieldDefaults(form_.methods.gravityMagnetic, form_.raw.GeoCoords);
  ShowObservationSettings(SettingsWindow());
}

void TGravimagMenus::Fieldsettings1Click() {
  if (form_.methods.gravityMagnetic.GMPoints.IsEmpty()) return;
  AskObservationSettings();
  // AskObservationSettings reports no outcome, so the response is recomputed after any closing of
  // the dialog.
  if (form_.PolygonChartVisible) ComputeGMResponse();
  DiplayGMwindow1Click();
}

void TGravimagMenus::Sub1Click() {
  // The argument chooses the data: 0 is gravity, and Subtractmedianmag1Click passes 1 for
  // magnetic.
  Module().SubtractGMMedian(0);
}

void TGravimagMenus::Subtractmedianmag1Click() {
  Module().SubtractGMMedian(1);
  arofdoubleM& s = form_.methods.gravityMagnetic.GMFieldSettings;
  // The added field is put back to zero once the median has been subtracted. The strict comparison
  // keeps the index in range, as entry AddField exists only if the length is at least AddField +
  // 1.
  if (s.Length() > gmsetting::AddField) s[gmsetting::AddField] = 0.0;
}

// Inverts the polygon model for the surveys present, magnetic before gravity. PrepareModule runs
// once before both, so the gravity run is not preceded by a fresh copy of the chart's model. The
// state is pushed to the undo history before and after, which keeps the starting model as well as
// the result.
void TGravimagMenus::Inversion1Click() {
  TPolygonChart* chart = form_.PolygonChart1;
  if (!chart) return;
  const survey& store = form_.methods.gravityMagnetic;
  chart->PushUndo();
  form_.setEnabled(false);
  PrepareModule();
  if (store.MagneticSurvey) Module().InvertPolygonGM(true, 10);
  if (store.GravitySurvey) Module().InvertPolygonGM(false, 10);
  // The inversion wrote into working copies of the arrays it shares with the chart.
  form_.setEnabled(true);
  chart->PushUndo();
  // Copies the model from the chart once more, so the response drawn next belongs to what the
  // chart holds after the inversion.
  ComputeGMResponse();
  Module().DrawGMData();
  form_.DrawData(true);
}

// A checkable item ticks itself when triggered; the handlers keep the tick in step
// with their own switch whoever triggers them.
void TGravimagMenus::Invertgravity1Click() {
  // A reference into the store, so InvertGravity() sees the new value at once.
  bool& tick = form_.methods.gravityMagnetic.Invertgravity1;
  tick = !tick;
  Invertgravity1->setChecked(tick);
}

void TGravimagMenus::Invertmagnetic1Click() {
  bool& tick = form_.methods.gravityMagnetic.Invertmagnetic1;
  tick = !tick;
  Invertmagnetic1->setChecked(tick);
}

void TGravimagMenus::AskWeightInto(const char* caption, double& weight) {
  const std::string proposed = FormatValue(weight, 0, true);
  // Cancelled: the weight stays exactly (the proposed text may be rounded).
  const std::optional<std::string> answer = platform::InputBox(caption, "", proposed);
  if (!answer) return;
  const std::string& typed = *answer;
  // The message below says that the weight stays, so TakeWeightText has to leave it alone for the
  // same texts that StrToValue turns into NoValue.
  TakeWeightText(weight, typed);
  if (StrToValue(typed) == NoValue)
    platform::ShowMessage("The weight \"" + typed + "\" is not a number; the weight stays " +
                          proposed + ".");
}

void TGravimagMenus::Setweightofgravity1Click() {
  AskWeightInto("Set weight for gravity data", form_.joint.WeightGravity);
}

void TGravimagMenus::Setweightofmagnetic1Click() {
  AskWeightInto("Set weight for magnetic data", form_.joint.WeightMagnetic);
}

// Shows the data window, in mesh mode with the sections as well, and lines its curves up with the
// model section. An empty store shows nothing.
void TGravimagMenus::DiplayGMwindow1Click() {
  const survey& store = form_.methods.gravityMagnetic;
  if (store.GMPoints.IsEmpty()) return;
  Tgmfrm& w = Window();
  const bool mesh = InMeshMode(form_);
  w.ShowSection(mesh);
  if (mesh) {
    const MenuTicks& ticks = form_.kept.menus;
    // Grid 2 is gravity and grid 3 magnetic. The ticks are those of the kept menus, not the
    // inversion switches. With both surveys present and ticked, both are drawn into the same
    // section, gravity first.
    if (store.GravitySurvey && ticks.Gravitydata1)
      form_.Drawsect(form_.kept.JointGrids[2], 2, *w.PseudoSection2d1);
    if (store.MagneticSurvey && ticks.Magneticdata1)
      form_.Drawsect(form_.kept.JointGrids[3], 3, *w.PseudoSection2d1);
  }
  // The curves take the section's margins after the drawing above, so that equal x values stand
  // below each other in the two plots.
  w.Chart1->MarginLeft = w.PseudoSection2d1->MarginLeft;
  w.Chart1->MarginRight = w.PseudoSection2d1->MarginRight;
  if (form_.TModelSection2d1) {
    const platform::ChartAxis& bottom = form_.TModelSection2d1->BottomAxis();
    // Automatic scaling is switched off so that the chart keeps the model section's x range
    // instead of fitting its own data. Without a model section the axis is left as it was.
    w.Chart1->BottomAxis().SetAutomatic(false);
    w.Chart1->BottomAxis().SetMinMax(bottom.Minimum(), bottom.Maximum());
  }
  Module().DrawGMData();
  w.show();
}

}  // namespace qv
