/*
 * Moves boreholes between the main form's list and two other places: a layered-model file and the
 * borehole editor window. Reading converts soundings to borehole records in a separate list, which
 * replaces the caller's list at the end. Editing works on a copy in the editor's layer form, and
 * the copy is converted back after the window closes. The borehole objects on the main charts are
 * freed before editing and rebuilt afterwards from the new list.
 */
#include "mainwindow/ui/borehole_menus.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <fstream>

#include "mainwindow/ui/main_form.h"
#include "modeltools/ui/borehole_chart.h"
#include "modeltools/ui/borehole_editor_form.h"
#include "modeltools/ui/polygon_chart.h"
#include "platform/chart/chart_export.h"
#include "presentation/mod1d_boreholes.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"

namespace qv {

namespace {

int AskParameter(QWidget* parent, const std::vector<std::string>& choices) {
  QDialog dialog(parent);
  dialog.setWindowTitle("Parameters");
  dialog.resize(200, 150);
  auto* box = new QComboBox(&dialog);
  box->setGeometry(25, 50, 150, box->sizeHint().height());
  for (const std::string& c : choices) box->addItem(QString::fromStdString(c));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
  buttons->setGeometry(25, 100, 150, buttons->sizeHint().height());
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  // Half of the 200 by 150 dialog size, which centres it on the primary screen.
  if (QScreen* screen = QGuiApplication::primaryScreen())
    dialog.move(screen->geometry().center() - QPoint(100, 75));
  dialog.exec();  // whatever closes it, the selected entry is taken
  // With no choices the box has no current entry and this is -1.
  return box->currentIndex();
}

}  // namespace

int (*ChooseMod1dParameter)(QWidget*, const std::vector<std::string>&) = &AskParameter;

std::string Load1dcarotd(QWidget* parent, const std::string& path, BoreholeList& list) {
  std::ifstream in(path);
  if (!in) return "The model file " + path + " could not be opened.";
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    // getline splits at the line feed, so files with Windows line ends would leave a carriage
    // return on each line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  std::vector<SoundingBorehole> soundings;
  // Goes through the replaceable pointer rather than AskParameter, so a replacement also takes
  // effect here.
  const auto choose = [parent](const std::vector<std::string>& names) {
    return ChooseMod1dParameter(parent, names);
  };
  // A false result leaves `list` untouched and returns an empty text, just as success does, so a
  // caller cannot tell the two apart by the text.
  if (!Load1dcarotd(lines, choose, soundings)) return {};
  BoreholeList read;
  for (const SoundingBorehole& s : soundings) {
    carotagedata b;
    b.position = s.Position;
    b.x = s.X;
    b.y = s.Y;
    b.z = s.Z;
    b.columnWidth = s.WidthPercent;
    b.displayKind = s.Kind;
    // The order of these three numbers matters, since they are stored by place and not by name.
    b.ints = {s.NormType, s.DataIndex, s.CurveColor};
    b.logScale = s.LogValues;
    b.curve = s.Curve;
    b.displayCurve = s.DisplayCurve;
    b.layerColors = s.LayerColors;
    b.layerPatterns = s.LayerPatterns;
    b.layerTexts = s.LayerTexts;
    b.layerDepths = s.Depths;
    b.valueRange = {s.ValueMin, s.ValueMax};
    read.Append(b);
  }
  list = read;
  return {};
}

TBoreholeMenus::TBoreholeMenus(TMainForm& form) : QObject(&form), form_(form) {}

TBoreholeMenus::~TBoreholeMenus() = default;

// The same window serves each opening, which is why the command below frees the series left in it
// before filling it again.
Tbhfrm1& TBoreholeMenus::Editor() {
  if (!editor_) editor_ = std::make_unique<Tbhfrm1>(&form_);
  return *editor_;
}

void TBoreholeMenus::Createboreholedata1Click() {
  if (form_.data.Electrodes.IsEmpty()) return;
  Tbhfrm1& editor = Editor();
  TTModelSection2d& section = *form_.TModelSection2d1;
  form_.BoreholeObjects().Free();
  editor.FreeBoreholeSeries();
  editor.Chart1->BottomAxis().SetMinMax(section.XMin, section.XMax);
  editor.Chart1->LeftAxis().LabelOffset = section.LeftAxis().LabelOffset;
  editor.Chart1->LeftAxis().LabelFactor = section.LeftAxis().LabelFactor;
  // Holds a reference to the section, so the section must exist for as long as the editor may ask
  // for the surface.
  editor.Surface = [&section](double x) { return section.ZWithTopography(0, x); };
  editor.FileContext.kilometres =
      ProgramWorksInKilometres(QCoreApplication::applicationFilePath().toStdString());
  editor.FileContext.topoPoints = form_.raw.TopoPoints;

  // The list in the editor's per-layer form.
  editor.Boreholes = CopyBoreholeArray(form_.kept.Boreholes);
  // The conversions must come before BuildBoreholeSeries, which draws from the editor's list.
  // Boreholes of display kind 0 skip the change from depths to thicknesses.
  for (carotagedata& b : editor.Boreholes) {
    ToEditorLayers(b);
    if (b.displayKind != 0) DepthsToThicknesses(b);
  }
  for (int i = 0; i < editor.Boreholes.Length(); ++i) editor.BuildBoreholeSeries(i);

  // The visible section as the background, over the model's extent.
  platform::Chart* shown = nullptr;
  // The order of the list decides when several charts are visible: the model section wins, then
  // the pseudo-section, then the polygon chart.
  for (platform::Chart* chart : {static_cast<platform::Chart*>(form_.TModelSection2d1),
                                 static_cast<platform::Chart*>(form_.PseudoSection2d3),
                                 static_cast<platform::Chart*>(form_.PolygonChart1)})
    if (!shown && chart && chart->isVisible()) shown = chart;
  QImage picture;
  if (shown == form_.TModelSection2d1) {
    picture = section.Image();
  } else if (shown) {
    // These charts are drawn whole, axes included, so the picture is cut down to the plot area;
    // otherwise it would not line up with the extent given below.
    const QImage whole = platform::RenderChartImage(*shown);
    picture = whole.copy(shown->PlotRect());
  }
  if (!picture.isNull())
    editor.SetBackground(picture, {section.XMin, section.ZMin}, {section.XMax, section.ZMax});

  if (!editor.Boreholes.IsEmpty()) {
    editor.Current = 0;
    editor.FillLayerGrid(0);
  }
  // Shown once so that the chart has its size for the column pictures.
  editor.show();
  editor.SpeedButton6Click();
  editor.hide();
  // No answer is asked of the window: whatever its list holds on closing becomes the form's list.
  Tbhfrm1::RunModal(editor);

  // Back in the section form.
  BoreholeList back = CopyBoreholeArray(editor.Boreholes);
  for (carotagedata& b : back) FromEditorLayers(b);
  editor.FreeBoreholeSeries();
  form_.kept.Boreholes = back;
  // The curves are prepared in the stored list before Rebuild, which makes the chart objects from
  // that same list.
  PrepareLogCurves(form_.kept.Boreholes);
  form_.BoreholeObjects().Rebuild(form_.kept.Boreholes);
  form_.Drawc();
}

}  // namespace qv
