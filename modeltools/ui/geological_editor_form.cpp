/*
 * Builds the window for editing a geological section over a polygon chart. The mode buttons pick
 * how the editing object reads the mouse, while the menu commands load, save or change the chart's
 * model directly. Commands that change the model adjust it, redraw, push an undo step and then
 * call ModelEdited, which passes the model to the host. The host also supplies file names,
 * topography, the source picture and the dialogs. The background picture is placed by the two
 * points of Series1, its left top and right bottom corners.
 */
#include "modeltools/ui/geological_editor_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStatusBar>
#include <QToolBar>
#include <filesystem>

#include "dataio/ui/unicode_pictures.h"
#include "modeltools/geological_section.h"
#include "modeltools/polygon_import.h"
#include "modeltools/ui/box_setup_form.h"
#include "modeltools/ui/polygon_tool_icons.h"
#include "numeric/array_helpers.h"
#include "numeric/number_text.h"
#include "platform/chart/chart_export.h"
#include "platform/chart/series_style_text.h"
#include "platform/chart/style_text.h"
#include "platform/messages.h"
#include "presentation/ui/chart_preview.h"
#include "sections/ui/picture_settings_dialog.h"

namespace qv {

// Rows stand in button order, and the number, not the row or the text, goes to SetMode: "Delete
// node" is 4 for polygons and 1002 for lines. The toolbar puts its separator before 1001, so the
// line modes must stay together behind the polygon modes.
const GeologicalEditMode kGeologicalEditModes[20] = {
    {"Add polygon", 0},
    {"Add sub-polygon to other", 1},
    {"Divide polygon", 2},
    {"Couple two nodes", 3},
    {"Delete node", 4},
    {"Move node", 5},
    {"UnCouple two nodes", 6},
    {"Add node", 7},
    {"Delete sub-polygon", 8},
    {"Uncouple sub-polygon from polygon", 9},
    {"Move polygon", 10},
    {"Move sub-polygon", 11},
    {"Add line", 1001},
    {"Delete node", 1002},
    {"Move node", 1003},
    {"Add node", 1004},
    {"Delete line", 1005},
    {"Create polygon from two lines", 1006},
    {"Create polygon from two lines", 1007},
    {"Move line", 1008},
};

namespace {

namespace fs = std::filesystem;

// New polygons of the editor are cross-hatched in light grey.
constexpr platform::ChartColor kHatchColour = 12632257;

// Replaces what follows the last dot, or adds the extension when there is none: "north" and
// "north.plg" both give "north.sec", but "line.5" gives "line.sec".
std::string WithExtension(const std::string& fileName, const char* extension) {
  return fs::path(fileName).replace_extension(extension).string();
}

// The result keeps its dot, as in ".svg", and is empty for a name without an extension. The cast
// to unsigned char is needed because tolower is undefined for negative char values.
std::string LowerExtension(const std::string& fileName) {
  std::string e = fs::path(fileName).extension().string();
  for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return e;
}

// Polygons that the new box would cut: grow the box around them or squeeze them in.
ResizeAnswer AskResize() {
  return platform::AskYesNo("Cant normally insert polygons, change model size?") ? ResizeAnswer::Yes
                                                                                 : ResizeAnswer::No;
}

// SetModelSize puts these texts into the dialog's fields and parses them back, so the format must
// stay one that StrToValue can read.
QString Shown(double value) {
  return QString::fromStdString(FormatValue(value, 1, true));
}

}  // namespace

// The chart comes first because the series, the image tool and the editing object are all built on
// it. The toolbar comes last, as its mode buttons work through Editing. host_ points at
// defaultHost_ from the start, so the commands can call it without a null check.
Teditboundfrm::Teditboundfrm(QWidget* parent) : QMainWindow(parent), host_(&defaultHost_) {
  setObjectName("Teditboundfrm");
  setWindowTitle("Geological editor");
  resize(800, 500);
  PolygonChart1 = new TPolygonChart(this);
  PolygonChart1->setObjectName("PolygonChart1");
  PolygonChart1->ShowParameters = false;
  setCentralWidget(PolygonChart1);
  Series1 = new platform::PointSeries(PolygonChart1);
  Series1->Pointer.visible = false;
  Series1->Pointer.inflateMargins = false;
  Series1->ShowInLegend = false;
  Series1->Active = false;  // places the picture; never widens the view
  // The points must keep the order they were added in: SaveFile reads point 0 as left top and
  // point 1 as right bottom, and sorting by value could swap them.
  Series1->XOrder = platform::ValueOrder::None;
  ChartTool1 = new platform::ChartImageTool(PolygonChart1, Series1);
  // The image tool stays off until SetPicture has given it corners.
  ChartTool1->Active = false;
  Editing = std::make_unique<PolygonChartEditing>(*PolygonChart1);
  // Edits made with the mouse reach the host through this callback. Commands that alter the model
  // themselves call ModelEdited on their own.
  PolygonChart1->onchangemodel = [this] { ModelEdited(); };
  PolygonChart1->MouseMoveModel = [this] { ShowMousePosition(); };
  PolygonChart1->installEventFilter(this);
  boxsetup111 = new Tboxsetup111(this);
  StatusPanel = new QLabel(this);
  statusBar()->addWidget(StatusPanel);
  BuildMenus();
  BuildToolBar();
}

Teditboundfrm::~Teditboundfrm() = default;

void Teditboundfrm::BuildMenus() {
  // The handler may be null, in which case the action is created without a connection and the
  // caller makes its own.
  const auto item = [this](QMenu* menu, const char* name, const char* caption,
                           void (Teditboundfrm::*handler)()) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    if (handler) connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    return a;
  };
  QMenu* file = menuBar()->addMenu("File");
  Openfile1 = item(file, "Openfile1", "Load polygons", &Teditboundfrm::Openfile1Click);
  Savefile1 = item(file, "Savefile1", "Save polygons", &Teditboundfrm::Savefile1Click);
  Outputsettings1 =
      item(file, "Outputsettings1", "Output settings", &Teditboundfrm::Outputsettings1Click);
  file->addSeparator();
  // QWidget::close is no void method of this class, so it cannot go through the helper and is
  // connected by hand. Leaving this way still passes through closeEvent, which stores the line
  // styles.
  Exit1 = item(file, "Exit1", "Exit", nullptr);
  connect(Exit1, &QAction::triggered, this, &QWidget::close);
  QMenu* background = menuBar()->addMenu("Background");
  Showbackground1 =
      item(background, "Showbackground1", "Show background", &Teditboundfrm::Showbackground1Click);
  Removebackground1 = item(background, "Removebackground1", "Remove background",
                           &Teditboundfrm::Removebackground1Click);
  Removepicture1 =
      item(background, "Removepicture1", "Remove picture", &Teditboundfrm::Removepicture1Click);
  Printpreview1 =
      item(background, "Printpreview1", "Print preview", &Teditboundfrm::Printpreview1Click);
  Drawcutted1 = item(background, "Drawcutted1", "Draw cutted ", &Teditboundfrm::Drawcutted1Click);
  // Qt flips a checkable action before it emits triggered, so Drawcutted1Click already reads the
  // new state. TakeModelSection reads the same check mark when it binds the clipping.
  Drawcutted1->setCheckable(true);
  QMenu* model = menuBar()->addMenu("Model");
  Automaticscaling1 =
      item(model, "Automaticscaling1", "Automatic scaling", &Teditboundfrm::Automaticscaling1Click);
  Automaticscaling1->setCheckable(true);
  Setmodelsize1 =
      item(model, "Setmodelsize1", "Set model size", &Teditboundfrm::Setmodelsize1Click);
  Addintermnodes1 =
      item(model, "Addintermnodes1", "Add interm nodes", &Teditboundfrm::Addintermnodes1Click);
  Removeallpolygons1 = item(model, "Removeallpolygons1", "Remove all polygons",
                            &Teditboundfrm::Removeallpolygons1Click);
  Getfrommodeling1 =
      item(model, "Getfrommodeling1", "Get from modeling", &Teditboundfrm::Getfrommodeling1Click);
  model->addSeparator();
  Savepolygons1 = item(model, "Savepolygons1", "Save polygons", &Teditboundfrm::Savepolygons1Click);
  Loadpolygons1 = item(model, "Loadpolygons1", "Load polygons", &Teditboundfrm::Loadpolygons1Click);
  QMenu* boreholes = menuBar()->addMenu("Boreholes");
  Loadboreholedata1 = item(boreholes, "Loadboreholedata1", "Load borehole data",
                           &Teditboundfrm::Loadboreholedata1Click);
  Removeboreholedata1 = item(boreholes, "Removeboreholedata1", "Remove borehole data",
                             &Teditboundfrm::Removeboreholedata1Click);
}

void Teditboundfrm::BuildToolBar() {
  QToolBar* bar = addToolBar("Edit");
  bar->setObjectName("ToolBar1");
  UndoButton = new QToolButton(bar);
  UndoButton->setObjectName("UndoButton");
  UndoButton->setText("UnDo");
  UndoButton->setToolTip("UnDo");
  bar->addWidget(UndoButton);
  // The undo button tells the buttons apart: left undoes, right redoes.
  UndoButton->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(UndoButton, &QToolButton::clicked, this, [this] { UndoPressed(Qt::LeftButton); });
  connect(UndoButton, &QWidget::customContextMenuRequested, this,
          [this] { UndoPressed(Qt::RightButton); });
  DefaultLineStyleButton = new QToolButton(bar);
  DefaultLineStyleButton->setObjectName("DefaultLineStyleButton");
  DefaultLineStyleButton->setText("Style");
  DefaultLineStyleButton->setToolTip("Save current lines parameters as default");
  connect(DefaultLineStyleButton, &QToolButton::clicked, this,
          [this] { SaveLineStyleAsDefault(); });
  bar->addWidget(DefaultLineStyleButton);
  bar->addSeparator();
  // One checkable button per row of the mode table. At most one is down, and all may be up, which
  // means no editing mode.
  for (const GeologicalEditMode& m : kGeologicalEditModes) {
    auto* b = new QToolButton(bar);
    b->setCheckable(true);
    // Qt's own exclusive behaviour would not let the user release the button that is down, so the
    // toggled handler below raises the others itself.
    b->setAutoExclusive(false);
    b->setToolTip(m.hint);
    b->setText(m.hint);
    b->setIcon(PolygonToolIcon(m.mode));
    const int mode = m.mode;
    connect(b, &QToolButton::toggled, this, [this, b, mode](bool on) {
      if (on)
        for (QToolButton* other : ModeButtons)
          if (other != b && other->isChecked()) {
            // Without the blocker the raised button would report its own release and switch the
            // mode to -1 in between. Going from "Delete node" to "Move node" therefore makes a
            // single call with 5.
            QSignalBlocker block(other);
            other->setChecked(false);
          }
      ModeButton(mode, on);
    });
    if (m.mode == 1001) bar->addSeparator();
    bar->addWidget(b);
    ModeButtons.push_back(b);
  }
}

// ---- Opening over the main window's section

void Teditboundfrm::CopyAxisSettings(const platform::Chart& source) {
  // Takes over how the axes are labelled but not their ranges, which the caller sets from the
  // model box. The logarithmic setting is carried over for the left axis only.
  for (const auto& [from, to] : {std::pair{&source.LeftAxis(), &PolygonChart1->LeftAxis()},
                                 std::pair{&source.BottomAxis(), &PolygonChart1->BottomAxis()}}) {
    to->LabelOffset = from->LabelOffset;
    to->LabelFactor = from->LabelFactor;
    to->Title.text = from->Title.text;
    to->Labels = from->Labels;
    to->LabelFormatter = from->LabelFormatter;
  }
  PolygonChart1->LeftAxis().Logarithmic = source.LeftAxis().Logarithmic;
}

void Teditboundfrm::TakeModelSection() {
  TPolygonChart& chart = *PolygonChart1;
  platform::ChartBrush hatch;
  hatch.color = kHatchColour;
  hatch.style = platform::BrushStyle::Cross;
  chart.DefaultParams[polyparam::Brush] = platform::BrushToText(hatch);
  // The editing machine has a defaults member of its own, so the hatch must be given to it as well
  // as to the chart.
  Editing->Machine().defaults = chart.DefaultParams;

  const PictureRect extent = host_->SourceExtent();
  // The two types order their values differently: a picture rectangle is left, top, right, bottom,
  // while a box is left, right, top, bottom. Corners 0, 0, 100, 50 become the box 0, 100, 0, 50.
  ModelBox box{extent.left, extent.right, extent.top, extent.bottom};
  const AllSpolygon& groups = chart.Model.polygons;
  // A single group with a single entry does not count as drawn, and the box then stays at the
  // source extent.
  const bool drawn = groups.Length() > 1 || (groups.Length() == 1 && groups[0].Length() > 1);
  const Tnodes& nodes = chart.Model.nodes;
  // Relies on the first three nodes being corners of the model. With nodes (0, 0), (0, 50), (100,
  // 50) the left is 0, the right 100 and the bottom 50, while the top still comes from the extent.
  // The length test guards the access to node 2.
  if (drawn && nodes.Length() >= 3) box = {nodes[0].x, nodes[2].x, extent.top, nodes[1].z};

  Topography = host_->Topography().Clone();
  if (platform::Chart* source = host_->SourceSection()) CopyAxisSettings(*source);
  chart.ShapeSeries->Transparency = host_->BackgroundTransparency();

  chart.LeftAxis().SetAutomatic(false);
  chart.LeftAxis().SetMinMax(box.top, box.bottom);
  chart.BottomAxis().SetAutomatic(false);
  chart.BottomAxis().SetMinMax(box.left, box.right);
  chart.SetTopography(Topography);
  // Only a chart without polygon groups gets a new model, so reopening the window keeps earlier
  // work. Topography counts only from two points up, as one point makes no line.
  if (groups.IsEmpty())
    chart.InitModel(Topography, Topography.Length() >= 2, box.left, box.right, box.top, box.bottom);

  // The picture is placed by the source extent, not by the box, which may have been taken from the
  // nodes above.
  SetPicture(host_->SourcePicture(), extent);
  chart.UpdateScales();
  chart.Title.text.clear();
  host_->BindClipping(*ChartTool1, Drawcutted1->isChecked());
  chart.DrawLines();
  chart.DrawPolygons();
}

// A null picture leaves the image already in the tool and only moves its corners. To drop the
// image, Removepicture1Click sets an empty one directly.
void Teditboundfrm::SetPicture(const QImage& picture, const PictureRect& corners) {
  Series1->Clear();
  Series1->AddXY(corners.left, corners.top);
  Series1->AddXY(corners.right, corners.bottom);
  ChartTool1->SetSeries(Series1);
  ChartTool1->Active = true;
  if (!picture.isNull()) ChartTool1->SetPicture(picture);
  PolygonChart1->Invalidate();
}

// ---- Section files

void Teditboundfrm::OpenSectionFile(const std::string& fileName) {
  // Placement, picture and polygons are all read before the chart is touched, so a failure at any
  // of these steps returns with the current model, picture and corners as they were.
  const std::optional<SectionFilePlacement> placement = ReadSectionFile(fileName);
  if (!placement) return;
  QImage picture;
  if (!LoadPictureW(placement->picturePath, picture) || picture.isNull()) {
    platform::ShowMessage("The picture " + placement->picturePath + " could not be read.",
                          platform::MessageKind::Error);
    return;
  }
  TPolygonChart& chart = *PolygonChart1;
  const PictureRect& r = placement->rect;

  PolygonReadOptions options;
  options.programName = host_->ProgramName();
  options.defaults = chart.DefaultParams;
  std::string error;
  // The polygons go back into the box they were drawn in: the corners, grown to hold
  // every node of the file.
  PolygonChartModel loaded;
  loaded.box = {r.left, r.right, r.top, r.bottom};
  // The answer is a fixed yes, so a node outside the picture's corners widens the box without a
  // question to the user.
  const bool hasBlock = LoadPolygonModel(
      loaded, CopyComplexes(chart.Model.topographyDepths), fileName, options,
      [] { return ResizeAnswer::Yes; }, error);
  // A damaged block is named and changes nothing; a file without one is a picture.
  if (!error.empty()) {
    platform::ShowMessage(error, platform::MessageKind::Error);
    return;
  }
  Corners = r;
  PicturePath = placement->picturePath;
  if (hasBlock) {
    InstallModel(loaded);
  } else {
    // A plain picture gets a fresh model without topography, its box being exactly the picture's
    // corners.
    chart.InitModel({}, false, r.left, r.right, r.top, r.bottom);
    ShowBox();
  }
  // Uses the file's corners rather than the box, so the picture keeps its place when the box has
  // grown. With corners ending at 100 and a node at 120, the box reaches 120 and the picture still
  // ends at 100.
  SetPicture(picture, r);
  setWindowTitle(QString::fromStdString("Geological editor " + fileName));
  chart.Title.text = QString::fromStdString(fs::path(fileName).filename().string());
  chart.UpdateScales();
  chart.DrawLines();
  chart.DrawPolygons();
  ModelEdited();
}

// Whatever extension was typed, the section is written as .sec and the picture's name is derived
// from that name. Returns false after showing a message if either file fails.
bool Teditboundfrm::SaveFile(const std::string& fileName) {
  const std::string sectionName = WithExtension(fileName, ".sec");
  const std::string pictureName = SectionPictureName(sectionName);
  // The picture first: a section file never names a picture that is not there.
  if (!ChartTool1->Picture().isNull() && !SaveBitmapW(pictureName, ChartTool1->Picture())) {
    platform::ShowMessage("The picture " + pictureName + " could not be written.",
                          platform::MessageKind::Error);
    return false;
  }
  // The full path goes into the section file, so it does not depend on the working directory at
  // the time of opening.
  PicturePath = fs::absolute(pictureName).string();
  PictureRect corners = Corners;
  // The two points are where the picture stands now, so they take precedence. Corners serves only
  // when no picture has been placed.
  if (Series1->Count() == 2) corners = {Series1->X(0), Series1->Y(0), Series1->X(1), Series1->Y(1)};
  std::string error;
  if (!SaveGeologicalSection(sectionName, PicturePath, corners, PolygonChart1->Model,
                             host_->ProgramName(), error)) {
    platform::ShowMessage(error, platform::MessageKind::Error);
    return false;
  }
  return true;
}

// A bitmap is written only if the settings dialog exists, its CheckBox1 is off and the name does
// not end in .svg. Otherwise the chart is saved as SVG and the extension is forced: "map.bmp" with
// CheckBox1 on becomes "map.svg".
bool Teditboundfrm::SaveMFFile(const std::string& fileName) {
  Tprntset* settings = host_->PictureSettings();
  if (settings && !settings->CheckBox1->isChecked() && LowerExtension(fileName) != ".svg")
    return settings->SavePictureBmp(QString::fromStdString(fileName), *PolygonChart1);
  const std::string name = WithExtension(fileName, ".svg");
  if (!platform::SaveChartSvg(*PolygonChart1, QString::fromStdString(name))) {
    platform::ShowMessage("The picture " + name + " could not be written.",
                          platform::MessageKind::Error);
    return false;
  }
  return true;
}

// The dialog offers left, right and bottom; the top is carried over from the present box. The
// model changes only if ModelSetupBox accepts the values and ChangeModelBox then succeeds, and
// only in that case are the axes and polygons redrawn.
void Teditboundfrm::SetModelSize(bool forced) {
  TPolygonChart& chart = *PolygonChart1;
  const ModelBox& box = chart.Model.box;
  boxsetup111->Edit1->setText(Shown(box.left));
  boxsetup111->Edit2->setText(Shown(box.right));
  boxsetup111->Edit3->setText(Shown(box.bottom));
  host_->ShowModal(*boxsetup111);
  const double left = StrToValue(boxsetup111->Edit1->text().toStdString());
  const double right = StrToValue(boxsetup111->Edit2->text().toStdString());
  const double bottom = StrToValue(boxsetup111->Edit3->text().toStdString());
  if (ModelSetupBox(left, right, bottom)) {
    chart.UpdateScales();
    if (chart.ChangeModelBox(forced, ModelBox{left, right, box.top, bottom}, AskResize)) {
      ShowBox();
      chart.DrawLines();
      chart.DrawPolygons();
    }
  }
  chart.UpdateScales();
}

// Restores into a separate model and installs it only on success. The host is not notified here.
bool Teditboundfrm::LoadKeptModel(const GeologicalEditorModel& kept) {
  TPolygonChart& chart = *PolygonChart1;
  PolygonChartModel model = chart.Model;
  if (!RestoreGeologicalModel(kept, model)) return false;
  InstallModel(model);
  return true;
}

// InitModel runs first so that the nodes, polygons and lines of the given model are set last and
// stand. The chart's present topography points are kept. The undo step comes at the end so that it
// records the finished model. Callers that want the host to know must call ModelEdited themselves.
void Teditboundfrm::InstallModel(const PolygonChartModel& model) {
  TPolygonChart& chart = *PolygonChart1;
  chart.InitModel(chart.TopographyPoints, model.useTopography, model.box.left, model.box.right,
                  model.box.top, model.box.bottom);
  chart.Model.box = model.box;
  chart.Model.nodes = model.nodes;
  chart.Model.polygons = model.polygons;
  chart.Model.modelLines = CopyLines(model.modelLines);
  ShowBox();
  chart.DrawLines();
  chart.DrawPolygons();
  chart.PushUndo();
}

// Fixes both axes to the model box, with automatic ranges off so that the series cannot change the
// view. Call it after the box has changed and before drawing.
void Teditboundfrm::ShowBox() {
  TPolygonChart& chart = *PolygonChart1;
  const ModelBox& box = chart.Model.box;
  chart.LeftAxis().SetAutomatic(false);
  chart.LeftAxis().SetMinMax(box.top, box.bottom);
  chart.BottomAxis().SetAutomatic(false);
  chart.BottomAxis().SetMinMax(box.left, box.right);
  chart.UpdateScales();
}

void Teditboundfrm::StoreKeptModel(GeologicalEditorModel& kept) const {
  KeepGeologicalModel(PolygonChart1->Model, kept);
}

// The one place in this window that tells the host about the model, so call it after the change is
// complete.
void Teditboundfrm::ModelEdited() {
  host_->ModelChanged(PolygonChart1->Model);
}

// ---- Commands

void Teditboundfrm::Openfile1Click() {
  // The filter index counts from 1 and follows the order of the filter string: 1 is a section
  // file, anything else a polygon file.
  int index = 1;
  std::string name;
  if (!host_->ChooseFile(false, "Section files [*.sec]|*.sec|Polygon files[*.plg]|*.plg", index,
                         name))
    return;
  if (index == 1) {
    OpenSectionFile(name);
    return;
  }
  TPolygonChart& chart = *PolygonChart1;
  PolygonReadOptions options;
  options.programName = host_->ProgramName();
  options.defaults = chart.DefaultParams;
  std::string error;
  if (!chart.LoadPolygonModel(name, options, AskResize, error)) {
    // A failed load with an empty error has nothing to report and ends quietly, without an undo
    // step or a notice to the host.
    if (!error.empty()) platform::ShowMessage(error, platform::MessageKind::Error);
    return;
  }
  ShowBox();
  chart.PushUndo();
  ModelEdited();
}

void Teditboundfrm::Savefile1Click() {
  if (!PolygonChart1->isVisible()) return;
  int index = 1;
  std::string name;
  if (!host_->ChooseFile(
          true, "Section files [*.sec]|*.sec|Picture|*.svg;*.bmp|Polygon files|*.plg", index, name))
    return;
  // The branches depend on the order of the filters above: 1 section, 2 picture, 3 polygons.
  // Reordering that string means reordering these too.
  if (index == 1) {
    SaveFile(name);
  } else if (index == 2) {
    SaveMFFile(name);
  } else {
    std::string error;
    if (!SavePolygonModelFile(PolygonChart1->Model, WithExtension(name, ".plg"), 0,
                              host_->ProgramName(), error))
      platform::ShowMessage(error, platform::MessageKind::Error);
  }
}

void Teditboundfrm::Showbackground1Click() {
  PolygonChart1->ShapeSeries->Transparency = host_->BackgroundTransparency();
  ChartTool1->Active = true;
  PolygonChart1->Invalidate();
}

// Hides the image without dropping it and sets the polygons' transparency to 0.
// Showbackground1Click undoes both, taking the transparency from the host again.
void Teditboundfrm::Removebackground1Click() {
  if (!PolygonChart1->isVisible()) return;
  PolygonChart1->ShapeSeries->Transparency = 0;
  ChartTool1->Active = false;
  PolygonChart1->Invalidate();
}

// Drops the image itself, so showing the background again brings nothing back until a new picture
// is set. SaveFile then writes no picture file.
void Teditboundfrm::Removepicture1Click() {
  if (!PolygonChart1->isVisible()) return;
  ChartTool1->SetPicture(QImage());
  PolygonChart1->Invalidate();
}

void Teditboundfrm::Automaticscaling1Click() {
  if (!PolygonChart1->isVisible()) return;
  Scaled = Automaticscaling1->isChecked();
  PolygonChart1->SetScaled(Scaled);
  PolygonChart1->Invalidate();
}

void Teditboundfrm::Setmodelsize1Click() {
  if (!PolygonChart1->isVisible()) return;
  SetModelSize(false);
  PolygonChart1->PushUndo();
  // Events still waiting after the dialog, such as repaints, are handled before the scales are
  // worked out again.
  QApplication::processEvents();
  PolygonChart1->UpdateScales();
  ModelEdited();
}

void Teditboundfrm::Drawcutted1Click() {
  host_->BindClipping(*ChartTool1, Drawcutted1->isChecked());
  PolygonChart1->Invalidate();
}

// Shared by all windows of this class and replaceable. The preview is a local of
// Printpreview1Click, so a replacement must be finished with it when it returns.
std::function<void(TChartPreview&)> Teditboundfrm::RunPreview = [](TChartPreview& preview) {
  preview.exec();
};

void Teditboundfrm::Printpreview1Click() {
  if (!PolygonChart1->isVisible()) return;
  // The columns are drawn anew over the chart's range, so that the page shows them where
  // the chart has them.
  DrawBoreholes();
  TChartPreview preview(this);
  PreviewItem item;
  item.chart = PolygonChart1;
  item.PrintMargins = PageMargins{0, 0, 0, 0};
  item.PrintProportional = true;
  preview.TeePreviewPanel1->Items = {&item};
  preview.PrepareShow();
  if (RunPreview) RunPreview(preview);
  PolygonChart1->update();
}

// Places the columns by the bottom axis range of this moment, so it has to run again when the
// range or the chart's size changes. Without boreholes it does nothing.
void Teditboundfrm::DrawBoreholes() {
  if (Boreholes.IsEmpty()) return;
  const platform::ChartAxis& bottom = PolygonChart1->BottomAxis();
  BoreholeObjects.Draw(*PolygonChart1, Boreholes, bottom.Minimum(), bottom.Maximum(),
                       host_->BoreholeView());
}

void Teditboundfrm::Loadboreholedata1Click() {
  int index = 1;
  std::string name;
  if (!host_->ChooseFile(false, "Borehole data|*.crt", index, name)) return;
  // Read into a local list, so a file that fails leaves the boreholes on show as they are.
  BoreholeList list;
  const std::string error = LoadBoreholeFile(name, list, host_->BoreholeContext());
  if (!error.empty()) {
    platform::ShowMessage(error, platform::MessageKind::Error);
    return;
  }
  Boreholes = list;
  // The drawing objects must match the new list before DrawBoreholes uses both together.
  BoreholeObjects.Rebuild(Boreholes);
  DrawBoreholes();
}

void Teditboundfrm::Removeboreholedata1Click() {
  // The drawing objects go before the list they were built from. With the list empty, a later
  // resize draws no columns.
  BoreholeObjects.Free();
  Boreholes = BoreholeList{};
  PolygonChart1->Invalidate();
}

void Teditboundfrm::Savepolygons1Click() {
  int index = 1;
  std::string name;
  if (!host_->ChooseFile(true, "Polygon files|*.plg", index, name)) return;
  std::string error;
  if (!SavePolygonModelFile(PolygonChart1->Model, WithExtension(name, ".plg"), 0,
                            host_->ProgramName(), error))
    platform::ShowMessage(error, platform::MessageKind::Error);
}

void Teditboundfrm::Loadpolygons1Click() {
  int index = 1;
  std::string name;
  if (!host_->ChooseFile(false, "Polygon files|*.plg", index, name)) return;
  TPolygonChart& chart = *PolygonChart1;
  PolygonReadOptions options;
  options.programName = host_->ProgramName();
  options.defaults = chart.DefaultParams;
  std::string error;
  // Unlike Openfile1Click, this command passes no resize question, so the user is not asked about
  // changing the model size.
  if (!chart.LoadPolygonModel(name, options, nullptr, error)) {
    if (!error.empty()) platform::ShowMessage(error, platform::MessageKind::Error);
    return;
  }
  ShowBox();
  chart.PushUndo();
  ModelEdited();
}

void Teditboundfrm::Addintermnodes1Click() {
  // When no node was added, the command ends here and leaves no empty undo step.
  if (!AddEdgeNodes(PolygonChart1->Model)) return;
  PolygonChart1->DrawPolygons();
  PolygonChart1->PushUndo();
  ModelEdited();
}

void Teditboundfrm::Removeallpolygons1Click() {
  TPolygonChart& chart = *PolygonChart1;
  // Taken by value, because InitModel works on the very model this box belongs to.
  const ModelBox box = chart.Model.box;
  const arofcomplexM topography = host_->Topography();
  chart.Model.nodes = Tnodes{};
  chart.Model.polygons = AllSpolygon{};
  chart.InitModel(topography, topography.Length() >= 1, box.left, box.right, box.top, box.bottom);
  chart.PushUndo();
  ModelEdited();
}

void Teditboundfrm::Getfrommodeling1Click() {
  const TPolygonChart* main = host_->MainPolygonChart();
  // Without a main chart, or with no polygons in it, the editor's own model is left alone.
  if (!main || main->Model.polygons.IsEmpty()) return;
  TPolygonChart& chart = *PolygonChart1;
  const ModelBox& box = main->Model.box;
  const arofcomplexM topography = host_->Topography();
  chart.InitModel(topography, topography.Length() >= 2, box.left, box.right, box.top, box.bottom);
  // Polygons, nodes and depths are copied, so later edits here do not reach the main chart. They
  // are set after InitModel, which prepares the model for the main chart's box.
  chart.Model.polygons = CopyAllPolygons(main->Model.polygons);
  chart.Model.nodes = CopyNodes(main->Model.nodes);
  chart.Model.useTopography = main->Model.useTopography;
  chart.Model.topographyDepths = main->Model.topographyDepths.Clone();
  chart.DrawPolygons();
  chart.PushUndo();
  ModelEdited();
}

void Teditboundfrm::Outputsettings1Click() {
  if (Tprntset* settings = host_->PictureSettings()) host_->ShowModal(*settings);
}

// While an edit is half done, either button only abandons it and redraws, leaving the undo history
// alone. Otherwise left undoes and right redoes.
void Teditboundfrm::UndoPressed(Qt::MouseButton button) {
  TPolygonChart& chart = *PolygonChart1;
  if (chart.EditPending) {
    Editing->Machine().ResetSelection();
    chart.DrawPolygons();
  } else if (button == Qt::RightButton) {
    chart.Redo();
  } else {
    chart.Undo();
  }
  ModelEdited();
}

void Teditboundfrm::SaveLineStyleAsDefault() {
  const lines& modelLines = PolygonChart1->Model.modelLines;
  if (modelLines.IsEmpty()) return;
  // The style is taken from the last line of the model. If that line has no series, the previous
  // default stays.
  if (const auto* series = PolygonChart1->LineSeriesOf(modelLines.High()))
    DefaultLineStyle = platform::SeriesStyleToText(*series);
}

// A released button means mode -1, no editing. Since raising the other buttons is silent, this
// runs once per click, with the mode that is to hold from then on.
void Teditboundfrm::ModeButton(int mode, bool pressed) {
  Editing->SetMode(pressed ? mode : -1);
  if (!pressed) PolygonChart1->Invalidate();
}

void Teditboundfrm::ShowMousePosition() {
  const TPolygonChart& chart = *PolygonChart1;
  const platform::ChartAxis& bottom = chart.BottomAxis();
  const platform::ChartAxis& left = chart.LeftAxis();
  // Applies the axes' label offset and factor, offset first, so that the position is given in
  // label units. A mouse value of 150 with offset 50 and factor 0.1 shows as 20.
  StatusPanel->setText(Shown((chart.MouseX + bottom.LabelOffset) * bottom.LabelFactor) + " " +
                       Shown((chart.MouseZ + left.LabelOffset) * left.LabelFactor));
}

bool Teditboundfrm::eventFilter(QObject* watched, QEvent* event) {
  // The chart follows its new size itself; the columns are placed again.
  if (watched == PolygonChart1 && event->type() == QEvent::Resize) DrawBoreholes();
  // The resize is observed, not consumed, so the chart still receives it.
  return QMainWindow::eventFilter(watched, event);
}

void Teditboundfrm::closeEvent(QCloseEvent* event) {
  // Style changes live in the series, so they are written into the line records before ModelEdited
  // passes the model on. Lines without a series keep their stored text. The cast is unchecked and
  // relies on each line's series being a LineSeries.
  for (line& l : PolygonChart1->Model.modelLines)
    if (const auto* series = static_cast<const platform::LineSeries*>(l.series))
      l.styleText = platform::SeriesStyleToText(*series);
  ModelEdited();
  QMainWindow::closeEvent(event);
}

void Teditboundfrm::keyPressEvent(QKeyEvent* event) {
  // Esc ends the edit in progress the way the "Add node" button does.
  if (event->key() == Qt::Key_Escape) {
    // Setting the mode already in force drops the unfinished edit but keeps the tool, so the
    // pressed button still matches the mode.
    Editing->SetMode(PolygonChart1->EditMode);
    return;
  }
  QMainWindow::keyPressEvent(event);
}

}  // namespace qv
