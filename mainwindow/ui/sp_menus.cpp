/*
 * Runs the self-potential commands of the main window on one shared store, form_.methods.SPPoints,
 * and on the form's calculation object. Loading from a file or from the survey replaces the store,
 * runs the forward calculation and shows the window. CalcSPonly is the centre: it prepares grid,
 * model, sources and redox function, and both inversions call it back for their trial runs.
 * VolumeSourceMode tells it whether the explicit volume sources take part, and running_ keeps it
 * from being entered twice.
 */
#include "mainwindow/ui/sp_menus.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>

#include "engine/res_forward_invers.h"
#include "mainwindow/calc_handover.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/menu_tracking.h"
#include "mainwindow/ui/polygon_mode_menus.h"
#include "mainwindow/ui/table_export_menus.h"
#include "mainwindow/ui/tool_window_placement.h"
#include "mainwindow/ui/window_registry.h"
#include "methods/self_potential_commands.h"
#include "methods/ui/redox_dialog.h"
#include "methods/ui/sp_window.h"
#include "modeltools/ui/polygon_chart.h"
#include "numeric/array_helpers.h"
#include "numeric/interpolation.h"
#include "numeric/number_text.h"
#include "platform/chart/line_series.h"
#include "platform/messages.h"
#include "sections/ui/model_section.h"

namespace qv {

namespace {

// A cancelled dialog gives an empty name, which becomes nullopt, so callers need not test for an
// empty string.
std::optional<std::string> ChooseSPFileWithDialog(TMainForm& form) {
  const QString name = QFileDialog::getOpenFileName(&form, QString(), QString(), QString());
  if (name.isEmpty()) return std::nullopt;
  return name.toStdString();
}

// The 101 colours of the volume sources, blue through white to red (0x00BBGGRR).
const arofintM& VolumeSourceRamp() {
  // The static ramp is built on the first call and shared by later ones. DrawVolumeSources indexes
  // it directly, so its length and the range of VolumeSourceColorIndex have to agree.
  static const arofintM ramp = InterpolateColors(100, arofintM{0xFF0000, 0xFFFFFF, 0x0000FF}, 2);
  return ramp;
}

}  // namespace

std::optional<std::string> (*TSPMenus::ChooseSPFile)(TMainForm&) = &ChooseSPFileWithDialog;

// The form is the QObject parent and deletes this object, so the reference form_ stays valid for
// the object's working life.
TSPMenus::TSPMenus(TMainForm& form) : QObject(&form), form_(form) {
  setObjectName("SPMenus1");
  QMenu* options = BarMenu(form_.menuBar(), "Options1", "Options");
  Selfpotential1 = SubMenu(options, "Selfpotential1", "Self potential");
  // The trailing true goes to the two items whose tick is set from the program's state, this one
  // and "Use polygons resistivity".
  Loaddata1 = AddItem(Selfpotential1, "Loaddata1", "Load SP data", true);
  Removedata1 = AddItem(Selfpotential1, "Removedata1", "Remove SP data");
  GetfromERT1 = AddItem(Selfpotential1, "GetfromERT1", "Get SP from ERT");
  ExporttoGrenwick1 = AddItem(Selfpotential1, "ExporttoGrenwickSP1", "Export to Grenwick");
  RedoxfactorvsZ1 = AddItem(Selfpotential1, "RedoxfactorvsZ1", "Redox factor vs Z");
  Usepolygonsresistivity1 =
      AddItem(Selfpotential1, "Usepolygonsresistivity1", "Use polygons resistivity", true);
  Invertredox1 = AddItem(Selfpotential1, "Invertredox1", "Invert redox factor");
  Invertvolumesources1 = AddItem(Selfpotential1, "Invertvolumesources1", "Invert volume sources");
  Removevolumesources1 = AddItem(Selfpotential1, "Removevolumesources1", "Remove volume sources");
  DisplaySPwindow1 = AddItem(Selfpotential1, "DisplaySPwindow1", "Display SP window");
  // The submenu belongs to polygon modelling.
  connect(options, &QMenu::aboutToShow, this,
          [this] { Selfpotential1->menuAction()->setVisible(form_.PolygonChartVisible); });
  // The ticks are brought up to date on opening, because points and settings also change through
  // other commands.
  connect(Selfpotential1, &QMenu::aboutToShow, this, [this] { Selfpotential1Click(); });
  // The handler pointer is captured by value, since the connection outlives this constructor. The
  // checked argument of triggered is dropped, so handlers that need the tick read it from the
  // action.
  auto bind = [this](QAction* action, void (TSPMenus::*handler)()) {
    connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
  };
  bind(Loaddata1, &TSPMenus::Loaddata1Click);
  bind(Removedata1, &TSPMenus::Removedata1Click);
  bind(GetfromERT1, &TSPMenus::GetfromERT1Click);
  bind(RedoxfactorvsZ1, &TSPMenus::RedoxfactorvsZ1Click);
  bind(Usepolygonsresistivity1, &TSPMenus::Usepolygonsresistivity1Click);
  bind(Invertredox1, &TSPMenus::Invertredox1Click);
  bind(Invertvolumesources1, &TSPMenus::Invertvolumesources1Click);
  bind(Removevolumesources1, &TSPMenus::Removevolumesources1Click);
  bind(DisplaySPwindow1, &TSPMenus::DisplaySPwindow1Click);
  // The exporter is looked up when the item is chosen, not here, so it may be created after this
  // object.
  connect(ExporttoGrenwick1, &QAction::triggered, this, [this] {
    if (form_.TableExportMenus1) form_.TableExportMenus1->ExporttoGrenwick1Click();
  });
}

TSPMenus::~TSPMenus() = default;

Tspfrm* TSPMenus::Window() {
  auto* w = qobject_cast<Tspfrm*>(ProgramWindow("Tspfrm"));
  // The callback is set again at each lookup, so a window made anew has it too. The pointer can be
  // null, which callers have to test.
  if (w) w->CalcSPonly = [this] { CalcSPonly(true); };
  return w;
}

Tredfrm* TSPMenus::RedoxWindow() {
  return qobject_cast<Tredfrm*>(ProgramWindow("Tredfrm"));
}

void TSPMenus::Selfpotential1Click() {
  Loaddata1->setChecked(!form_.methods.SPPoints.IsEmpty());
  Usepolygonsresistivity1->setChecked(form_.kept.display.ticks.Usebackgroundresistivity1);
}

void TSPMenus::Loaddata1Click() {
  if (const auto name = ChooseSPFile(form_)) LoadSPFile(*name);
  // Whatever the dialog's outcome: the points held now are shown, one alone is no profile.
  Loaddata1->setChecked(!form_.methods.SPPoints.IsEmpty());
  // A single point hides the window just as none does; two points are the least that get
  // calculated and shown.
  if (form_.methods.SPPoints.Length() <= 1) {
    if (Tspfrm* w = Window()) w->hide();
    return;
  }
  // The result is not tested: the window opens with the loaded points even when the forward run
  // could not be made.
  CalcSPonly(true);
  DisplaySPwindow1Click();
}

void TSPMenus::LoadSPFile(const std::string& fileName) {
  std::string error;
  // Two outcomes are kept apart: no value means the file could not be read and error says why,
  // while an empty list means it was read but held no readings.
  const auto points = ReadSPFile(fileName, error);
  if (!points) {
    platform::ShowMessage(error, platform::MessageKind::Error);
    return;
  }
  if (points->IsEmpty()) {
    // Read first, then replace: a file without readings keeps the loaded ones.
    platform::ShowMessage(fileName + ": no line holds a position, M, N and a self-potential value.",
                          platform::MessageKind::Warning);
    return;
  }
  form_.methods.SPPoints = *points;
}

void TSPMenus::Removedata1Click() {
  if (form_.methods.SPPoints.IsEmpty()) {
    platform::ShowMessage("There are no self-potential points to remove.");
    return;
  }
  killdatasp();
  form_.ShowStatus(7, "The self-potential points were removed.");
}

// Empties the store and closes the window without a question or a message. The menu command adds
// those around it, and other callers have to do so themselves if the user should know.
void TSPMenus::killdatasp() {
  form_.methods.SPPoints = SPPointList();
  if (Tspfrm* w = Window()) w->close();
}

void TSPMenus::GetfromERT1Click() {
  // The points are gathered into a local list first, so a survey without self-potential values
  // leaves the loaded points as they were.
  const SPPointList points = SPPointsFromReadings(form_.data.Sources, form_.data.Electrodes);
  if (points.IsEmpty()) {
    platform::ShowMessage(
        "Get SP from ERT: the readings of the survey carry no self-potential values.");
    return;
  }
  form_.methods.SPPoints = points;
  CalcSPonly(true);
  DisplaySPwindow1Click();
}

void TSPMenus::RedoxfactorvsZ1Click() {
  Tredfrm* dialog = RedoxWindow();
  if (!dialog) return;
  // The dialog is filled before the modal call and read after it returns, so form_.methods.redox
  // does not change while the dialog is open. No forward run follows; new settings count from the
  // next CalcSPonly.
  dialog->Fill(form_.methods.redox);
  TMainForm::ShowModalWindow(*dialog);
  dialog->ReadBack(form_.methods.redox);
}

void TSPMenus::Usepolygonsresistivity1Click() {
  // Only the setting is stored. CalcSPonly reads it at its next run, so the curve on screen stays
  // until then.
  form_.kept.display.ticks.Usebackgroundresistivity1 = Usepolygonsresistivity1->isChecked();
}

void TSPMenus::Invertredox1Click() {
  InvertRedox();
}
void TSPMenus::Invertvolumesources1Click() {
  InvertLaySp();
}

void TSPMenus::Removevolumesources1Click() {
  // The series does not exist before the first volume-source inversion, so both a null pointer and
  // an empty series mean there is nothing to remove.
  if (!VolumeSourceSeries || VolumeSourceSeries->Count() == 0) {
    platform::ShowMessage(
        "There are no volume sources to remove: \"Invert volume sources\" makes them.");
    return;
  }
  // The series itself is kept for the next inversion. Only the drawing goes; the list of sources
  // in the calculation object is not touched.
  VolumeSourceSeries->Clear();
  form_.ShowStatus(7, "The volume sources were removed.");
}

void TSPMenus::DisplaySPwindow1Click() {
  if (form_.methods.SPPoints.IsEmpty()) {
    platform::ShowMessage(
        "There are no self-potential points to show: load them first "
        "(\"Load SP data\" or \"Get SP from ERT\").");
    return;
  }
  Tspfrm* w = Window();
  if (!w) return;
  const TTModelSection2d* section = form_.TModelSection2d1;
  // With a section present, the window takes over its axis limits and margins, so that a position
  // on the line lies at the same place across both. Without one it opens with the scale it has.
  if (section) {
    const platform::ChartAxis& bottom = section->BottomAxis();
    w->AlignWithSection(bottom.Minimum(), bottom.Maximum(), section->MarginLeft,
                        section->MarginRight);
  }
  DrawdataSp();
  PlaceBelowMenus(*w, form_);
  w->show();
}

void TSPMenus::DrawdataSp() {
  if (Tspfrm* w = Window()) w->DrawdataSp(form_.methods.SPPoints);
}

// Needs a model section: the pointer is dereferenced without a test, and both callers test it
// first. Without a polygon chart the cells are worked out from empty node and polygon lists.
ararofboolM TSPMenus::SourceCells() const {
  const TTModelSection2d& section = *form_.TModelSection2d1;
  if (!form_.PolygonChart1) return poltofixed(section, Tnodes(), AllSpolygon());
  const PolygonChartModel& model = form_.PolygonChart1->Model;
  return poltofixed(section, model.nodes, model.polygons);
}

// Returns false when a run is already under way, when points, section or calculation object are
// absent, or when a step fails. The order matters: bring the resistivity run up to date, choose
// the resistivity grid, hand over survey and model, adjust the model, set the sources and redox
// law, then calculate. The draw flag also goes to the resistivity run.
bool TSPMenus::CalcSPonly(bool draw) {
  if (running_ || form_.methods.SPPoints.IsEmpty() || !form_.TModelSection2d1 ||
      !form_.ForwardInvers)
    return false;
  // Set before RunForward, so that a CalcSP call made in the course of that run returns at once
  // instead of starting a second calculation on the same object.
  running_ = true;
  // The destructor clears running_ on every way out, the early returns included. Otherwise one
  // failed run would block all later ones.
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{running_};
  if (form_.flags.ModelChanged && !form_.RunForward(draw)) return false;
  TTModelSection2d& section = *form_.TModelSection2d1;
  // The length tests below do not notice nodes that moved while their number stayed the same. Such
  // a change reaches newMesh through GeometryChanged, so code that moves nodes has to set that
  // flag.
  ResForwardInvers& calc = *form_.ForwardInvers;
  // The mesh is built anew unless it was built for this very grid.
  const bool newMesh = form_.flags.GeometryChanged || calc.nodeCount == 0 ||
                       form_.raw.WaterLevel != NoValue ||
                       calc.gridX.Length() != section.XNodes.Length() ||
                       calc.gridDepth.Length() != section.ZNodes.Length();
  // The resistivity grid of the run. "Use polygons resistivity" picks the cells filled from
  // the polygons or the polygon model kept per cell; in polarizability mode the two trade
  // places (its model grid is the polarizability) and the run is one of resistivity.
  const bool ipMode = form_.view.ParamMode == 1;
  // The comparison works as an exclusive or: setting on in resistivity mode gives true, on in
  // polarizability mode false, off in polarizability mode true, off in resistivity mode false.
  const bool filledCells = form_.kept.display.ticks.Usebackgroundresistivity1 != ipMode;
  // The cells are filled before the hand-over below, so that the model handed over already holds
  // the polygons' values.
  if (filledCells && form_.PolygonModeMenus1) form_.PolygonModeMenus1->FillMeshFromPolygons();
  HandOverSurvey(form_, section, form_.CalcOptions(), calc);
  if (!HandOverModel(form_, section, calc, false)) return false;
  // Lengths are compared before the first columns, so grid[0] and calc.model[0] are read only when
  // both grids have a column. Only the first column is measured, which relies on rectangular
  // grids.
  auto sameShape = [&calc](const ararofdoubleM& grid) {
    return !grid.IsEmpty() && grid.Length() == calc.model.Length() &&
           grid[0].Length() == calc.model[0].Length();
  };
  if (ipMode) {
    // The hand-over follows the mode of the view, so the calculation object is put back to
    // resistivity here. If the other grid does not match in shape, the model handed over stays.
    calc.ipMode = 0;
    if (sameShape(section.OtherValues)) calc.model = CopyDoubleMatrix(section.OtherValues);
  }
  if (filledCells) {
    // The background conductivity is the reciprocal of the mean resistivity: a mean of 50 gives
    // 0.02. A mean that is missing or not positive leaves the value from the hand-over, which also
    // avoids a division by zero.
    const double mean = MatrixMeanValid(calc.model);
    if (mean > 0.0 && mean != NoValue) calc.bgConductivity = 1.0 / mean;
  } else if (sameShape(form_.kept.PolygonRho)) {
    calc.model = CopyDoubleMatrix(form_.kept.PolygonRho);
  }
  // SPCalcMode, SPSourceCells, SPVolumeSources and VolumeSourceMode of the calculation
  // object, and the redox function.
  calc.cellFixed = SourceCells();
  calc.SPPoints = form_.methods.SPPoints;
  const RedoxSettings& redox = form_.methods.redox;
  calc.spLaw = redox.RedoxKind;
  calc.spA = redox.RedoxA;
  calc.spB = redox.RedoxB;
  calc.spC = redox.RedoxC;
  // InvertLaySp sets VolumeSourceMode around its trial runs; in other runs the explicit sources
  // stay out.
  calc.spExplicitSources = VolumeSourceMode;
  calc.spMode = true;
  const bool ok = calc.CalcForward(newMesh);
  // Both switches go back before the result is looked at, so a failed run does not leave the
  // shared calculation object in self-potential mode for the next resistivity run.
  calc.spMode = false;
  calc.spExplicitSources = false;
  if (ok && draw) DrawdataSp();
  return ok;
}

void TSPMenus::CalcSP() {
  CalcSPonly(true);
}

// One point with an observed value is enough. The inversions ask this before their first forward
// run, and what becomes the start of the message.
bool TSPMenus::HasReadings(const char* what) const {
  for (const sppoint& p : form_.methods.SPPoints)
    if (p.observed != NoValue) return true;
  platform::ShowMessage(std::string(what) + ": there are no self-potential readings to fit.",
                        platform::MessageKind::Warning);
  return false;
}

void TSPMenus::InvertRedox() {
  if (!HasReadings("Invert redox factor")) return;
  // The redox function drives the borders of the electronic bodies only.
  bool anySource = false;
  // Without a section anySource stays false and the command ends with the message below, so
  // SourceCells is not called on a null section.
  if (form_.TModelSection2d1)
    for (const arofboolM& column : SourceCells())
      for (bool cell : column) anySource = anySource || cell;
  if (!anySource) {
    platform::ShowMessage(
        "Invert redox factor: no polygon is marked \"electronic\" (Body parameters), so the "
        "model has no self-potential source. A, B and C stay as they are.",
        platform::MessageKind::Warning);
    return;
  }
  form_.ShowStatus(7, "Inversion in progress");
  SPMisfits misfits;
  // The qv:: prefix is needed: inside the class the plain name finds the member function, which
  // hides the free one. The callback passes on only the draw flag, because CalcSPonly reads the
  // redox settings from form_.methods.redox, the same object that is given to the inversion.
  const SPInversionResult result = qv::InvertRedox(
      form_.methods.redox, form_.methods.SPPoints, [this](bool draw) { return CalcSPonly(draw); },
      &misfits);
  ReportInversion("Invert redox factor", result, misfits);
  if (result == SPInversionResult::Unchanged)
    platform::ShowMessage(
        "Invert redox factor: the self-potential readings do not change with the redox "
        "function (its sources reach none of them). A, B and C stay as they are.",
        platform::MessageKind::Warning);
}

void TSPMenus::InvertLaySp() {
  if (!form_.ForwardInvers || !form_.TModelSection2d1 || !form_.PolygonChart1) return;
  const PolygonChartModel& model = form_.PolygonChart1->Model;
  // A reference, not a copy: the inversion changes the strengths in the calculation object's own
  // list, which is where the trial runs take them from.
  spsources& sources = form_.ForwardInvers->spsources;
  sources = VolumeSourceNodes(*form_.TModelSection2d1, model.nodes, model.polygons);
  if (sources.IsEmpty()) {
    platform::ShowMessage("Invert volume sources: no node of the mesh lies inside a polygon.",
                          platform::MessageKind::Warning);
    return;
  }
  if (!HasReadings("Invert volume sources")) return;
  form_.ShowStatus(7, "Inversion in progress");
  // The series is made once and reused, so its look is set up only here. Its order is left alone
  // because the sources are scattered points and not a curve.
  if (!VolumeSourceSeries) {
    VolumeSourceSeries = new platform::LineSeries(form_.PolygonChart1);
    VolumeSourceSeries->setObjectName("VolumeSourceSeries");
    VolumeSourceSeries->XOrder = platform::ValueOrder::None;
    VolumeSourceSeries->LineVisible = false;
    VolumeSourceSeries->ShowInLegend = false;
    VolumeSourceSeries->Pointer.visible = true;
    VolumeSourceSeries->Pointer.style = platform::PointerStyle::Circle;
    VolumeSourceSeries->Pointer.horizSize = VolumeSourceSeries->Pointer.vertSize = 3;
    VolumeSourceSeries->Pointer.pen.visible = false;
    // The intensities as small frameless labels, so that the coloured points show.
    VolumeSourceSeries->Marks.visible = true;
    VolumeSourceSeries->Marks.transparent = true;
    VolumeSourceSeries->Marks.font.size = 6;
    VolumeSourceSeries->Marks.arrowLength = 4;
  } else if (VolumeSourceSeries->ParentChart() != form_.PolygonChart1) {
    // The polygon chart is no longer the one the series was made for, so the series moves over to
    // the present chart.
    VolumeSourceSeries->SetChart(form_.PolygonChart1);
  }
  // Must be on for each trial run, or CalcSPonly would leave out the sources whose strengths are
  // being fitted.
  VolumeSourceMode = true;
  SPMisfits misfits;
  const SPInversionResult result = InvertVolumeSources(
      sources, form_.methods.SPPoints, [this](bool draw) { return CalcSPonly(draw); },
      [this](const spsources& s, double lo, double hi) { DrawVolumeSources(s, lo, hi); }, &misfits);
  // Switched off before anything is reported, so that later forward runs work with the redox
  // function alone.
  VolumeSourceMode = false;
  ReportInversion("Invert volume sources", result, misfits);
  if (result == SPInversionResult::Unchanged)
    platform::ShowMessage(
        "Invert volume sources: the self-potential readings do not change with the "
        "intensities of the sources. Nothing was changed.",
        platform::MessageKind::Warning);
}

void TSPMenus::ReportInversion(const char* what, SPInversionResult result,
                               const SPMisfits& misfits) {
  const auto misfit = [](double v) { return FormatValue(v, 2, true); };
  if (result == SPInversionResult::ForwardFailed) {
    form_.ShowStatus(7, "");
    platform::ShowMessage(
        std::string(what) + ": a self-potential forward run failed; the inversion stopped.",
        platform::MessageKind::Warning);
    return;
  }
  // Outcomes other than a finished inversion just clear the progress text here. The callers
  // explain the Unchanged case, because its wording depends on what was fitted.
  if (result != SPInversionResult::Done) {
    form_.ShowStatus(7, "");
    return;
  }
  const std::string change = misfit(misfits.before) + " to " + misfit(misfits.after);
  // Finishing is not the same as improving: "done" is shown only if the misfit fell, and otherwise
  // the user is also told that the parameters are those of the last step.
  if (misfits.Fell()) {
    form_.ShowStatus(7, "Inversion done: RMS misfit " + change);
    return;
  }
  form_.ShowStatus(7, "Inversion did not lower the RMS misfit: " + change);
  platform::ShowMessage(std::string(what) + ": the RMS misfit of the readings did not fall (" +
                            change + "); the parameters are as the last step left them.",
                        platform::MessageKind::Warning);
}

// Serves as the drawing callback of InvertVolumeSources. The two limits set the span of the
// colours, so one strength can change colour between calls when the limits change.
void TSPMenus::DrawVolumeSources(const spsources& sources, double smallest, double largest) {
  if (!VolumeSourceSeries) return;
  // Each call draws the full set anew; without clearing, the points of earlier steps would pile
  // up.
  VolumeSourceSeries->Clear();
  const arofintM& ramp = VolumeSourceRamp();
  for (const spsource& s : sources)
    VolumeSourceSeries->AddXY(s.x, s.z, QString::fromStdString(FormatValue(s.strength, 0, true)),
                              ramp[VolumeSourceColorIndex(s.strength, smallest, largest)]);
  VolumeSourceSeries->ParentChart()->Invalidate();
}

}  // namespace qv
