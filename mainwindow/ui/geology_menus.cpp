/*
 * Builds the menu items of the geological editor and the relief commands, and serves the editor as
 * its host. Opening the editor gives it this host first, then the kept drawing, the model section
 * and a copy of the boreholes; the host methods then answer from the main form's current state. A
 * changed drawing comes back through ModelChanged into the same project data that the next opening
 * loads. Dialogs go through the main form's replaceable hooks, and a hook that is not set counts
 * as a cancelled dialog.
 */
#include "mainwindow/ui/geology_menus.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>

#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/main_form_hosts.h"
#include "mainwindow/ui/menu_tracking.h"
#include "mainwindow/ui/window_registry.h"
#include "modeltools/geological_section.h"
#include "platform/chart/chart_export.h"
#include "platform/messages.h"
#include "presentation/ui/section_clipping.h"
#include "presentation/ui/shaded_relief_view.h"
#include "sections/ui/model_section.h"
#include "sections/ui/picture_settings_dialog.h"
#include "sections/ui/pseudo_section.h"

namespace qv {

// Takes the parts in pairs of caption and patterns, so a last part without a partner is dropped.
// Semicolons inside a pattern become blanks, as Qt expects: "Models|*.a;*.b|All|*.*" gives "Models
// (*.a *.b);;All (*.*)".
std::string DialogFilters(const QString& filter) {
  const QStringList parts = filter.split('|');
  QStringList filters;
  for (int i = 0; i + 1 < parts.size(); i += 2)
    filters << parts[i].trimmed() + " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
  return filters.join(";;").toStdString();
}

namespace {

Teditboundfrm* Editor() {
  return qobject_cast<Teditboundfrm*>(ProgramWindow("Teditboundfrm"));
}

// A null widget counts as not shown, so callers can pass a chart pointer without testing it first.
bool Shown(const QWidget* w) {
  return w && w->isVisible();
}

}  // namespace

TGeologyMenus::TGeologyMenus(TMainForm& form) : QObject(&form), form_(form) {
  setObjectName("GeologyMenus1");
  QMenuBar* bar = form_.menuBar();
  QMenu* model = BarMenu(bar, "Model1", "Model");
  Geologicaleditor1 = AddItem(model, "Geologicaleditor1", "Geological editor");
  QMenu* options = BarMenu(bar, "Options1", "Options");
  QMenu* importExport = SubMenu(options, "ImportExport1", "Import/Export");
  Createshadedmap1 = AddItem(importExport, "Createshadedmap1", "Create shaded map");
  Applyrelieffilter1 = AddItem(importExport, "Applyrelieffilter1", "Apply relief filter");
  Perpendiculararray1 = AddItem(options, "Perpendiculararray1", "Perpendicular array", true);
  Precondition1 = AddItem(options, "Precondition1", "Precondition");
  connect(Geologicaleditor1, &QAction::triggered, this, [this] { Geologicaleditor1Click(); });
  connect(Createshadedmap1, &QAction::triggered, this, [this] { Createshadedmap1Click(); });
  connect(Applyrelieffilter1, &QAction::triggered, this, [this] { Applyrelieffilter1Click(); });
  connect(Perpendiculararray1, &QAction::triggered, this, [this] { Perpendiculararray1Click(); });
  // The states are set each time a menu opens, because the flags behind them can change elsewhere
  // in the form.
  connect(importExport, &QMenu::aboutToShow, this, [this] { ImportExport1Click(); });
  connect(options, &QMenu::aboutToShow, this,
          [this] { Perpendiculararray1->setChecked(form_.prep.Perpendiculararray1); });
}

// ---- Relief

void TGeologyMenus::ImportExport1Click() {
  Createshadedmap1->setEnabled(!Shown(form_.PolygonChart1));
  // The filter works on the picture under the section.
  Applyrelieffilter1->setEnabled(form_.kept.BackgroundPictureShown);
}

void TGeologyMenus::Createshadedmap1Click() {
  if (!form_.flags.HasData && !form_.flags.HasModel) return;
  std::string error;
  if (!ShowShadedRelief(form_, *form_.TModelSection2d1, form_.PseudoSection2d3, reliefCorners_,
                        error)) {
    platform::ShowMessage(error, platform::MessageKind::Error);
    return;
  }
  form_.RefreshModelView();
}

void TGeologyMenus::Applyrelieffilter1Click() {
  if (!form_.kept.BackgroundPictureShown) return;
  platform::ChartImageTool& tool = *form_.TModelSection2d1->PictureTool;
  // This is a copy that detaches when written to, so a filter that returns false leaves the tool's
  // picture as it was.
  QImage picture = tool.Picture();
  // Lets pending repaints, such as the closing menu's, finish before the filter takes over.
  QCoreApplication::processEvents();
  if (!ReliefFilterPicture(picture)) return;
  tool.SetPicture(picture);
  form_.TModelSection2d1->Invalidate();
}

void TGeologyMenus::Perpendiculararray1Click() {
  // The flag in prep decides and the tick follows it. Qt has already toggled the item by itself,
  // so setting it from the flag keeps the two in step.
  form_.prep.Perpendiculararray1 = !form_.prep.Perpendiculararray1;
  Perpendiculararray1->setChecked(form_.prep.Perpendiculararray1);
}

// ---- The editor

void TGeologyMenus::Geologicaleditor1Click() {
  Teditboundfrm* editor = Editor();
  if (!editor) return;
  // The host is set before the other calls, so that whatever the editor asks for while loading
  // reaches this object.
  editor->SetHost(this);
  // The project's drawing, when it has one, is where the editor starts.
  if (!form_.kept.models.geologicalEditor.model.groups.IsEmpty())
    editor->LoadKeptModel(form_.kept.models.geologicalEditor);
  editor->TakeModelSection();
  editor->PolygonChart1->ShowParameters = false;
  const bool boreholes = !form_.kept.Boreholes.IsEmpty();
  if (boreholes) {
    // The editor gets its own array, and its borehole objects are built from that array rather
    // than from the project's.
    editor->Boreholes = CopyBoreholeArray(form_.kept.Boreholes);
    editor->BoreholeObjects.Rebuild(editor->Boreholes);
    editor->BoreholeObjects.MarkImageTools();  // the columns stand over the bodies
    // The same label offset and factor make the editor's depth axis read like the model section's.
    const platform::ChartAxis& depth = form_.TModelSection2d1->LeftAxis();
    editor->PolygonChart1->LeftAxis().LabelOffset = depth.LabelOffset;
    editor->PolygonChart1->LeftAxis().LabelFactor = depth.LabelFactor;
    editor->DrawBoreholes();
  }
  editor->show();
  // Showing the window can lay the chart out anew, so the columns are drawn again at the final
  // size, before the scales, polygons and lines.
  if (boreholes) editor->DrawBoreholes();
  editor->PolygonChart1->UpdateScales();
  editor->PolygonChart1->DrawPolygons();
  editor->PolygonChart1->DrawLines();
}

// The model section is preferred, then the contour view. When neither is visible, as under the
// polygon chart, the model section is still the answer.
platform::Chart* TGeologyMenus::SourceSection() {
  if (Shown(form_.TModelSection2d1)) return form_.TModelSection2d1;
  if (Shown(form_.PseudoSection2d3)) return form_.PseudoSection2d3;
  return form_.TModelSection2d1;
}

PictureRect TGeologyMenus::SourceExtent() const {
  const TTModelSection2d& s = *form_.TModelSection2d1;
  return {s.XMin, s.ZMin, s.XMax, s.ZMax};
}

// Later tests override earlier ones: a visible polygon chart wins over the contour view, and that
// over the model section. With none of them visible the result is a null image.
QImage TGeologyMenus::SourcePicture() {
  QImage picture;
  if (Shown(form_.TModelSection2d1)) picture = form_.TModelSection2d1->Image();
  if (Shown(form_.PseudoSection2d3)) picture = form_.PseudoSection2d3->ImageTool->Picture();
  if (TPolygonChart* chart = form_.PolygonChart1; Shown(chart)) {
    // The polygon model over the section's extent, without the borehole columns.
    form_.BoreholeObjects().Show(false);
    const QImage whole = platform::RenderChartImage(*chart);
    // The layout is redone for the size of the rendered image, so that ValueToPixel below gives
    // positions in that image and not in the widget.
    chart->UpdateLayout(QRect(QPoint(0, 0), whole.size()));
    const PictureRect e = SourceExtent();
    const QPointF a(chart->BottomAxis().ValueToPixel(e.left),
                    chart->LeftAxis().ValueToPixel(e.top));
    const QPointF b(chart->BottomAxis().ValueToPixel(e.right),
                    chart->LeftAxis().ValueToPixel(e.bottom));
    // The corners can come in either order, depending on the axis direction, hence normalized().
    // Corners (100, 350) and (700, 50) have a height of -300 and become a cut of 600 by 300 pixels
    // starting at (100, 50).
    picture = whole.copy(QRectF(a, b).normalized().toRect());
    form_.BoreholeObjects().Show(true);
  }
  return picture;
}

int TGeologyMenus::BackgroundTransparency() const {
  return form_.TModelSection2d1->Transparency;
}

arofcomplexM TGeologyMenus::Topography() const {
  return form_.raw.TopoPoints.Clone();
}

TPolygonChart* TGeologyMenus::MainPolygonChart() {
  return form_.PolygonChart1;
}

void TGeologyMenus::BindClipping(platform::ChartImageTool& tool, bool on) {
  if (on) {
    // The qualifier is needed: inside the class the plain name finds this method, which hides the
    // namespace function.
    qv::BindClipping(tool, CuttingPolygonClipping(form_, *form_.TModelSection2d1, form_.Hosts()));
  } else {
    tool.OnBeforeDraw = nullptr;
    tool.OnAfterDraw = nullptr;
  }
}

// The two functions capture the section's pointer, not this object. They read the model as it is
// when they are called, so the result must not be used after the model section is gone.
BoreholeSection TGeologyMenus::BoreholeView() {
  BoreholeSection section;
  TTModelSection2d* model = form_.TModelSection2d1;
  section.surface = [model](double x) { return model->ZWithTopography(0, x); };
  // One topography point makes no surface line, so shifts need at least two.
  section.topoShifts = form_.raw.TopoPoints.Length() >= 2;
  section.palette = model->Palette.ColorTable;
  section.paramMode = form_.view.ParamMode;
  section.valueColour = [model](double v) { return model->ColorOfValue(v); };
  return section;
}

BoreholeFileContext TGeologyMenus::BoreholeContext() const {
  BoreholeFileContext context;
  context.kilometres = ProgramWorksInKilometres(ProgramName());
  return context;
}

std::string TGeologyMenus::ProgramName() const {
  // The polygon block's header names the program's file without its folder.
  return QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString();
}

Tprntset* TGeologyMenus::PictureSettings() {
  return dynamic_cast<Tprntset*>(ProgramWindow("Tprntset"));
}

bool TGeologyMenus::ShowModal(QDialog& dialog) {
  if (!TMainForm::ShowModalWindow) return false;
  TMainForm::ShowModalWindow(dialog);
  return dialog.result() == QDialog::Accepted;
}

// index goes in as the preselected filter and comes back as the chosen one. When the dialog is
// cancelled, index and fileName keep their values; an empty name also returns false, but index has
// been updated by then.
bool TGeologyMenus::ChooseFile(bool save, const QString& filter, int& index,
                               std::string& fileName) {
  TMainForm::ModelFileDialog dialog{DialogFilters(filter), index, {}, save};
  if (!TMainForm::RunModelFileDialog || !TMainForm::RunModelFileDialog(form_, dialog)) return false;
  index = dialog.filterIndex;
  fileName = dialog.fileName;
  return !fileName.empty();
}

void TGeologyMenus::ModelChanged(const PolygonChartModel& model) {
  KeepGeologicalModel(model, form_.kept.models.geologicalEditor);
}

}  // namespace qv
