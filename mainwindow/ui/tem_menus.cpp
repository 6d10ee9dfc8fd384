/*
 * Builds the TDEM submenu and carries out its commands on the main window's state: soundings are
 * loaded, plotted and recomputed, and the settings of the joint inversion edited. A successful
 * load fills methods.tdem and sets flags.HasTDEM, which the plot and the recomputation after a
 * forward run depend on. RecomputeTEMStations has two paths: in mesh mode survey, model and
 * stations go to the calculation object in turn, otherwise the layered menus calculate the curves.
 * The plot window and the dialogs are looked up by name at each use and may be absent, so each
 * result is tested for null.
 */
#include "mainwindow/ui/tem_menus.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>
#include <cctype>
#include <filesystem>

#include "engine/res_forward_invers.h"
#include "mainwindow/calc_handover.h"
#include "mainwindow/ui/layered_menus.h"
#include "mainwindow/ui/line_plan_link.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/menu_tracking.h"
#include "mainwindow/ui/tdem_cone_window.h"
#include "mainwindow/ui/window_registry.h"
#include "methods/tem_commands.h"
#include "methods/tem_files.h"
#include "methods/ui/station_positions_window.h"
#include "methods/ui/tdem_plot_window.h"
#include "numeric/number_text.h"
#include "platform/messages.h"
#include "sections/ui/model_section.h"

namespace qv {
namespace {

// A cancelled dialog gives an empty list, which the load command takes as nothing new to read.
std::vector<std::string> ChooseWithDialog(TMainForm& form) {
  std::vector<std::string> names;
  for (const QString& name : QFileDialog::getOpenFileNames(&form, QString(), QString(),
                                                           "Lunderhof/USF files (*.tdf *.usf)"))
    names.push_back(name.toStdString());
  return names;
}

std::string Lower(std::string text) {
  // std::tolower is undefined for negative values, which a plain char can hold for bytes beyond
  // ASCII, hence the unsigned char.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The "Stations positions" window, modal, over the stations just read.
void EditPositions(DynArray<tem::TEMPositionRow>& rows) {
  auto* window = qobject_cast<Tstefrm*>(ProgramWindow("Tstefrm"));
  if (!window) return;
  std::vector<Tstefrm::Station> stations;
  for (const tem::TEMPositionRow& row : rows) {
    const double p = StrToValue(row.PositionText);
    // A position text that StrToValue turns into NoValue is offered as 0, so the window gets a
    // usable number for each station.
    stations.push_back({row.Name, p == NoValue ? 0.0 : p});
  }
  window->SetStations(stations);
  if (TMainForm::ShowModalWindow) TMainForm::ShowModalWindow(*window);
  const std::vector<double> positions = window->Positions(stations);
  // The shorter of the two lists ends the loop, so rows without a returned position stay as they
  // were. An unchecked row keeps its position text; only a checked one takes the edited value.
  for (int i = 0; i < rows.Length() && i < static_cast<int>(positions.size()); ++i) {
    rows[i].Checked = window->IsChecked(i);
    if (rows[i].Checked) rows[i].PositionText = FormatValue(positions[i], 2, true);
  }
}

}  // namespace

std::vector<std::string> (*TTEMMenus::ChooseTEMFiles)(TMainForm&) = &ChooseWithDialog;

void RegisterTEMWindows() {
  RegisterWindowFactory("Ttdfrm", [] { return new Ttdfrm; });
}

TTEMMenus::TTEMMenus(TMainForm& form) : QObject(&form), form_(form) {
  setObjectName("TEMMenus1");
  QMenu* options = BarMenu(form_.menuBar(), "Options1", "Options");
  // Without the Options menu the action pointers stay null and nothing is connected.
  if (!options) return;
  DEMdata1 = SubMenu(options, "DEMdata1", "TDEM data");
  LoadTDEMdata1 = AddItem(DEMdata1, "LoadTDEMdata1", "Load TDEM data", true);
  ShowTDEMdata1 = AddItem(DEMdata1, "ShowTDEMdata1", "Show TDEM data");
  InvertTDEMdata1 = AddItem(DEMdata1, "InvertTDEMdata1", "Invert TDEM data", true);
  DEMcone1 = AddItem(DEMdata1, "DEMcone1", "TDEM cone");
  SetweightofTDEM1 = AddItem(DEMdata1, "SetweightofTDEM1", "Set weight of TDEM");
  Datafactor1 = AddItem(DEMdata1, "Datafactor1", "Data factor");
  DPparameter1 = AddItem(DEMdata1, "DPparameter1", "for DP parameter", true);
  // The ticks and the visibility of the cone item depend on state that changes outside this menu,
  // so they are refreshed at each opening.
  connect(DEMdata1, &QMenu::aboutToShow, this, [this] { DEMdata1Click(); });
  // The lambda drops the bool that triggered carries, so handlers need no argument; with `this` as
  // context the connection ends with this object.
  auto bind = [this](QAction* action, void (TTEMMenus::*handler)()) {
    connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
  };
  bind(LoadTDEMdata1, &TTEMMenus::LoadTDEMdata1Click);
  bind(ShowTDEMdata1, &TTEMMenus::ShowTDEMdata1Click);
  bind(InvertTDEMdata1, &TTEMMenus::InvertTDEMdata1Click);
  bind(DEMcone1, &TTEMMenus::DEMcone1Click);
  bind(SetweightofTDEM1, &TTEMMenus::SetweightofTDEM1Click);
  bind(Datafactor1, &TTEMMenus::Datafactor1Click);
  bind(DPparameter1, &TTEMMenus::DPparameter1Click);
}

Ttdfrm* TTEMMenus::Window() {
  // The registry can hold a window of another type under this name; the cast then gives null and
  // callers go on without a plot.
  auto* window = qobject_cast<Ttdfrm*>(ProgramWindow("Ttdfrm"));
  // The window is made after the main window: it is linked at every use.
  if (window) {
    window->OnStatusText = [this](const std::string& text) { form_.ShowStatus(1, text); };
    window->OnRecompute = [this] { RecomputeTEMStations(); };
  }
  return window;
}

bool TTEMMenus::MeshMode() const {
  return !form_.PolygonChartVisible && !form_.TModelSection2d1->LayeredMode;
}

void TTEMMenus::DEMdata1Click() {
  LoadTDEMdata1->setChecked(form_.flags.HasTDEM);
  InvertTDEMdata1->setChecked(form_.methods.tdem.InvertTDEMdata1);
  DPparameter1->setChecked(form_.methods.tdem.DPParameter);
  DEMcone1->setVisible(MeshMode());
}

void TTEMMenus::RecomputeTEMStations() {
  if (MeshMode()) {
    if (form_.view.ParamMode == 1) return;  // polarizability: no TEM response
    ResForwardInvers& calc = *form_.ForwardInvers;
    // The stations need no mesh, but the section's forward run comes first as for any
    // computed curve.
    if (calc.nodeCount == 0 && form_.flags.HasData) form_.RunForward(false);
    // The stations' layered models cut out of the section's current resistivity grid.
    const TTModelSection2d& section = *form_.TModelSection2d1;
    HandOverSurvey(form_, section, form_.CalcOptions(), calc);
    // The model follows the survey in the same calculation object, and the stations follow both. A
    // refused model returns here, before any station is handed over, and the plot is not redrawn.
    if (!HandOverModel(form_, section, calc, false)) return;
    Ttdfrm* window = Window();
    // The pool belongs to the plot window, so without one the handover receives null.
    HandOverTEMStations(form_, calc, window ? window->Pool() : nullptr);
    calc.SetupTDEMJoint();
    if (!calc.UpdateTEMStationModels()) return;
    if (window) window->DrawTDEMData(form_.methods.tdem.Data, form_.flags.HasTDEM);
    return;
  }
  LayeredMethods tdem;
  // With TDEM as the one method switched on here, the layered calculation is asked for these
  // curves; if it reports failure the plot is not redrawn.
  tdem.TDEM = true;
  if (!form_.LayeredMenus1 || !form_.LayeredMenus1->CalcLayeredMethod(tdem)) return;
  if (Ttdfrm* window = Window()) window->DrawTDEMData(form_.methods.tdem.Data, true);
}

void TTEMMenus::ForwardDone() {
  // RecomputeTEMStations starts a forward run of its own only while the calculation object has no
  // nodes, so a call from here, after a run that laid them, does not start another.
  if (form_.flags.HasTDEM && MeshMode()) RecomputeTEMStations();
}

void TTEMMenus::RedrawPlot() {
  if (!form_.flags.HasTDEM) return;
  if (auto* window = qobject_cast<Ttdfrm*>(ProgramWindow("Ttdfrm")))
    window->DrawTDEMData(form_.methods.tdem.Data, true);
}

void TTEMMenus::HandOverShownChannels(ResForwardInvers& calc) {
  JointDataRows& rows = calc.jointRows;
  const Ttdfrm* window = qobject_cast<Ttdfrm*>(ProgramWindow("Ttdfrm"));
  rows.temWindowVisible = window && window->isVisible();
  const int channels = form_.methods.tdem.Data.TEMProfile.ChannelList.Length();
  // One flag is made per channel of the profile, even when the plot is hidden. In a shown plot
  // only drawn series are asked: with 5 channels and 3 series, flags 0 to 2 are set and 3 and 4
  // stay as created.
  rows.temHiddenCurves = arofboolM(channels);
  if (!rows.temWindowVisible) return;
  const int drawn = static_cast<int>(window->ObsCurves.Series.size());
  for (int k = 0; k < channels && k < drawn; ++k)
    rows.temHiddenCurves[k] = !window->ChannelActive(k);
}

void TTEMMenus::LoadTDEMdata1Click() {
  // A click flips the tick of a checkable action, so it is first set back to whether soundings are
  // loaded; otherwise the early return below would leave a wrong tick.
  LoadTDEMdata1->setChecked(form_.flags.HasTDEM);
  if (!form_.flags.HasData) return;
  const std::vector<std::string> paths = ChooseTEMFiles(form_);
  TDEMStore& tdem = form_.methods.tdem;
  if (!paths.empty()) {
    const TTModelSection2d& section = *form_.TModelSection2d1;
    tdem.TEMLayers = CopyLayers(section.Layers);
    // The lower-cased name of the first file picks the reader, so "Line.TDF" counts as "line.tdf".
    // The tdf reader gets that first file alone, the usf reader all chosen files.
    const std::string first = Lower(std::filesystem::path(paths.front()).filename().string());
    std::string message;
    bool read = false, tried = true;
    TMainForm& form = form_;
    // A single sounding has its place on the line as much as several.
    const tem::TEMProjection project = [&form](const std::vector<PlanPoint>& points) {
      return ProjectOnProfileByWindow(form, points, true);
    };
    if (first.find("tdf") != std::string::npos)
      read = tem::ReadTdfFile(paths.front(), tdem.Data, message, section.XNodes, &EditPositions,
                              project);
    else if (first.find("usf") != std::string::npos) {
      arofstrM all;
      for (const std::string& path : paths) all.Append(path);
      read = tem::ReadUsfFiles(all, tdem.Data, message, section.XNodes, &EditPositions, project);
    } else
      tried = false;
    // The flag is set on success and not cleared on failure, so soundings loaded earlier still
    // count as present. A name that matches neither reader leaves `tried` false and brings no
    // message.
    if (read) form_.flags.HasTDEM = true;
    if (tried && !read) platform::ShowMessage(message, platform::MessageKind::Error);
  }
  LoadTDEMdata1->setChecked(form_.flags.HasTDEM);
  // A cancelled dialog also comes through here: with soundings already loaded, the plot is still
  // shown.
  if (!form_.flags.HasTDEM) return;
  if (Ttdfrm* window = Window()) {
    const platform::ChartAxis& from = form_.TModelSection2d1->BottomAxis();
    platform::ChartAxis& to = window->Chart1->BottomAxis();
    // Offset and factor of the labels come from the section's axis, so both charts label the same
    // position alike.
    to.LabelOffset = from.LabelOffset;
    to.LabelFactor = from.LabelFactor;
  }
  ShowTDEMdata1Click();
}

void TTEMMenus::ShowTDEMdata1Click() {
  Ttdfrm* window = Window();
  if (!form_.flags.HasTDEM || !window) return;
  const TTModelSection2d& section = *form_.TModelSection2d1;
  // The plot takes the section's horizontal range and side margins, and automatic scaling is
  // turned off so that drawing the data does not replace that range.
  window->Chart1->BottomAxis().SetMinMax(section.BottomAxis().Minimum(),
                                         section.BottomAxis().Maximum());
  window->Chart1->BottomAxis().SetAutomatic(false);
  window->Chart1->MarginLeft = section.MarginLeft;
  window->Chart1->MarginRight = section.MarginRight;
  window->DrawTDEMData(form_.methods.tdem.Data, true);
  window->show();
}

void TTEMMenus::InvertTDEMdata1Click() {
  // The click has already flipped the tick, so its present state is the new setting.
  form_.methods.tdem.InvertTDEMdata1 = InvertTDEMdata1->isChecked();
}

void TTEMMenus::DEMcone1Click() {
  auto* dialog = qobject_cast<Tfrmtdemcn*>(ProgramWindow("Tfrmtdemcn"));
  if (!dialog) return;
  tem::TEMConeSettings& cone = form_.methods.tdem.Cone;
  dialog->Show(cone);
  if (TMainForm::ShowModalWindow) TMainForm::ShowModalWindow(*dialog);
  dialog->Take(cone);
}

void TTEMMenus::SetweightofTDEM1Click() {
  // A reference into the joint settings: an accepted entry takes effect there directly, and a
  // cancelled box leaves the weight alone.
  double& weight = form_.joint.WeightTDEM;
  if (auto answer =
          platform::InputBox("Set weight for TDEM data", "", FormatValue(weight, 0, true)))
    tem::ApplyTEMWeightEntry(weight, *answer);
}

void TTEMMenus::Datafactor1Click() {
  double& factor = form_.methods.tdem.Model.TEMDataFactor;
  // The range "0.001:1000" is only prompt text here; ApplyTEMDataFactorEntry decides what is
  // accepted.
  if (auto answer = platform::InputBox("Data be factored to this value ", "0.001:1000",
                                       FormatValue(factor, 0, true)))
    tem::ApplyTEMDataFactorEntry(factor, *answer);
}

void TTEMMenus::DPparameter1Click() {
  form_.methods.tdem.DPParameter = DPparameter1->isChecked();
}

}  // namespace qv
