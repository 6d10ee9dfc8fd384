// Polygon modelling: entering and leaving the mode, the tool window and the "Modeling"
// menu. The chart's events, the value transfer and the files are in
// polygon_mode_chart.cpp.

#include "mainwindow/ui/polygon_mode_menus.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QMenuBar>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>

#include "mainwindow/ui/inversion_menus.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/menu_tracking.h"
#include "mainwindow/ui/window_registry.h"
#include "modeltools/body_parameters.h"
#include "modeltools/polygon_geometry.h"
#include "modeltools/polygon_import.h"
#include "modeltools/ui/element_toolbox_form.h"
#include "modeltools/ui/polygon_chart.h"
#include "modeltools/ui/polygon_chart_editing.h"
#include "modeltools/ui/polygon_tool_icons.h"
#include "numeric/array_helpers.h"
#include "platform/chart/image_tool.h"
#include "platform/chart/line_series.h"
#include "platform/chart/shape_series.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"

namespace qv {

namespace {

// The number gives the button's name and, less 10, its slot in EditButtons; the code is the
// editing mode it switches on and also selects its icon.
struct EditTool {
  int number;  // SpeedButton<number>
  const char* hint;
  int code;
};
// The order here is the order in the tool window, two in a row. The numbers 10 to 19 each occur
// once, so every slot is filled, and the loops over EditButtons rely on that when they use the
// pointers untested.
constexpr EditTool kEditTools[] = {
    {10, "Add polygon", 0},        {12, "Add sub-polygon to other", 1},
    {14, "Divide polygon", 2},     {18, "Delete node", 4},
    {19, "Move node", 5},          {17, "Add node", 7},
    {11, "Delete sub-polygon", 8}, {13, "Uncouple sub-polygon from polygon", 9},
    {16, "Move polygon", 10},      {15, "Move sub-polygon", 11}};

// The cast is unchecked: the widget must be one of the chart classes, as the model section and the
// contour view are.
platform::Chart& ChartOf(QWidget* view) {
  return *static_cast<platform::Chart*>(static_cast<QWidget*>(view));
}

}  // namespace

// The toolbar is optional. Without it SpeedButton9 stays null, which is why the other methods test
// it before use.
TPolygonModeMenus::TPolygonModeMenus(TMainForm& form) : QObject(&form), form_(form) {
  setObjectName("PolygonModeMenus1");
  BuildChart();
  BuildToolWindow();
  BuildMenu();
  if (auto* tools = form_.findChild<QToolBar*>("ToolBar1")) {
    SpeedButton9 = new QToolButton;
    SpeedButton9->setObjectName("SpeedButton9");
    SpeedButton9->setText("Polygons");
    SpeedButton9->setToolTip("Polygonal forward modeling");
    SpeedButton9->setCheckable(true);
    connect(SpeedButton9, &QToolButton::clicked, this, [this] { SpeedButton9Click(); });
    tools->addWidget(SpeedButton9);
  }
}

// Defined here because the unique pointer editing_ needs the complete PolygonChartEditing type to
// delete it.
TPolygonModeMenus::~TPolygonModeMenus() = default;

void TPolygonModeMenus::BuildChart() {
  PolygonChart1 = new TPolygonChart;
  PolygonChart1->setObjectName("PolygonChart1");
  PolygonChart1->setMinimumSize(200, 120);
  form_.ModelPane->addWidget(PolygonChart1);
  form_.BindPolygonChart(PolygonChart1);
  editing_ = std::make_unique<PolygonChartEditing>(*PolygonChart1);
  // Gives the editing the value last clicked on the colour bar, which PolygonChart1MouseDown keeps
  // in the section's CursorValue.
  editing_->PickedScaleValue = [this](double& value) {
    value = form_.TModelSection2d1->CursorValue;
    return true;
  };
  TPolygonChart& chart = *PolygonChart1;
  // The editing's press goes through the colour-bar handling first.
  const auto press = chart.OnMouseDown;
  chart.OnMouseDown = [this, press](QMouseEvent& e) {
    PolygonChart1MouseDown(e);
    if (!PolygonChart1->CancelMouse && press) press(e);
  };
  chart.OnBeforeDrawSeries = [this](QPainter& p) { PolygonChart1BeforeDrawSeries(p); };
  chart.OnResize = [this] { PolygonChart1Resize(); };
  chart.MouseMoveModel = [this] { aaam(); };
  chart.HasSelfPotentialPoints = [this] { return !form_.methods.SPPoints.IsEmpty(); };
}

void TPolygonModeMenus::BuildToolWindow() {
  abcToolWindow2 = new QWidget(&form_, Qt::Tool);
  abcToolWindow2->setObjectName("abcToolWindow2");
  abcToolWindow2->setWindowTitle("Polygons");
  auto* grid = new QGridLayout(abcToolWindow2);
  grid->setSpacing(1);
  // Places count row by row in two columns: place 5 goes to row 2, column 1. The text is made from
  // the first letters of the hint's first two words, so "Add polygon" gives "Ap".
  auto button = [&](const QString& name, const char* hint, int at) {
    auto* b = new QToolButton;
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setText(QString(hint).left(1) + QString(hint).section(' ', 1, 1).left(1));
    b->setCheckable(true);
    grid->addWidget(b, at / 2, at % 2);
    return b;
  };
  int at = 0;
  for (const EditTool& tool : kEditTools) {
    QToolButton* b = button(QString("SpeedButton%1").arg(tool.number), tool.hint, at++);
    EditButtons[static_cast<size_t>(tool.number - 10)] = b;
    const int code = tool.code;
    b->setIcon(PolygonToolIcon(code));
    // toggled is used because it also fires when code releases a button; leaving the mode or
    // choosing another tool thereby resets the editing mode. clicked would miss those releases.
    connect(b, &QToolButton::toggled, this,
            [this, code](bool down) { EditButtonToggled(code, down); });
  }
  abcToolbarButton7 = button("abcToolbarButton7", "Zoom mode", at++);
  connect(abcToolbarButton7, &QToolButton::clicked, this, [this] { abcToolbarButton7Click(); });
  abcToolbarButton9 = button("abcToolbarButton9", "Add intermediate nodes", at++);
  // This button acts once per click and has no state to show, so the checkable setting made by the
  // helper is taken back.
  abcToolbarButton9->setCheckable(false);
  connect(abcToolbarButton9, &QToolButton::clicked, this, [this] { abcToolbarButton9Click(); });
  abcToolWindow2->hide();
}

void TPolygonModeMenus::BuildMenu() {
  Modeling1 = BarMenu(form_.menuBar(), "Modeling1", "Modeling");
  // Each entry is tied to a member function passed as a pointer, so a new command needs only a
  // handler of the same signature.
  const auto item = [&](const char* name, const char* caption, bool checkable,
                        void (TPolygonModeMenus::*handler)()) {
    QAction* a = AddItem(Modeling1, name, caption, checkable);
    connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    return a;
  };
  Setvaluestobackground1 = item("Setvaluestobackground1", "Set values to mesh", false,
                                &TPolygonModeMenus::Setvaluestobackground1Click);
  Getvaluesfrombackground1 = item("Getvaluesfrombackground1", "Get values from mesh", false,
                                  &TPolygonModeMenus::Getvaluesfrombackground1Click);
  Modeling1->addSeparator();
  Savepolygons1 =
      item("Savepolygons1", "Save polygons", false, &TPolygonModeMenus::Savepolygons1Click);
  Savepolygons1->setStatusTip("Save polygons to text file.");
  Loadpolygons1 =
      item("Loadpolygons1", "Load polygons", false, &TPolygonModeMenus::Loadpolygons1Click);
  Loadpolygons1->setStatusTip("Load polygons from text file.");
  Removeallpolygons1 = item("Removeallpolygons1", "Remove all polygons", false,
                            &TPolygonModeMenus::Removeallpolygons1Click);
  // Group 0 is the model's frame, which stays.
  EnableWhen(
      Removeallpolygons1,
      [this] { return PolygonChart1 && PolygonChart1->Model.polygons.Length() > 1; },
      "The model holds no bodies, only its frame: there is nothing to remove.");
  Modeling1->addSeparator();
  Removebackground1 = item("Removebackground1", "Show background", false,
                           &TPolygonModeMenus::Removebackground1Click);
  Removebackground2 = item("Removebackground2", "Remove background", false,
                           &TPolygonModeMenus::Removebackground2Click);
  DisplayColorScale1 = item("DisplayColorScale1", "Display ColorScale", true,
                            &TPolygonModeMenus::DisplayColorScale1Click);
  ColorsfromColorScale1 = item("ColorsfromColorScale1", "Colors from ColorScale", true,
                               &TPolygonModeMenus::ColorsfromColorScale1Click);
  Modeling1->addSeparator();
  Exitfrommodelingmode1 = item("Exitfrommodelingmode1", "Exit from modeling mode", false,
                               &TPolygonModeMenus::Exitfrommodelingmode1Click);
  // The checks mirror the kept display ticks.
  connect(Modeling1, &QMenu::aboutToShow, this, [this] {
    DisplayColorScale1->setChecked(form_.kept.display.ticks.DisplayColorScale1);
    ColorsfromColorScale1->setChecked(form_.kept.display.ticks.ColorsfromColorScale1);
  });
  // The menu stays out of the bar until SetPolygonModelingMode shows it.
  Modeling1->menuAction()->setVisible(false);
}

// With the scale's colours the bodies are read against the colour bar: they are drawn
// opaque over a faded model picture. With colours of their own they are drawn
// see-through, so that the model they are drawn over shows.
void TPolygonModeMenus::ApplyPolygonTransparency() {
  const TTModelSection2d& section = *form_.TModelSection2d1;
  // A section transparency of 0 would leave nothing faded, so 50 stands in for it. With scale
  // colours the bodies then get 0 and the picture 50; with their own colours it is the reverse.
  const int faded = section.Transparency > 0 ? section.Transparency : 50;
  const bool fromScale = form_.kept.display.ticks.ColorsfromColorScale1;
  PolygonChart1->ShapeSeries->Transparency = fromScale ? 0 : faded;
  if (PolygonChart1->BackgroundTool)
    PolygonChart1->BackgroundTool->Transparency = fromScale ? faded : 0;
  PolygonChart1->Invalidate();
}

// Mode 1 takes the parameter directly after Resistivity, so the order of those two in polyparam
// matters. Colouring, editing and the colour bar use this one choice.
int TPolygonModeMenus::ValueParam() const {
  return polyparam::Resistivity + (form_.view.ParamMode == 1 ? 1 : 0);
}

// ---- Entering and leaving

void TPolygonModeMenus::SpeedButton9Click() {
  // The click has already flipped the checkable button, so a refused entry must set it back to the
  // actual mode.
  if (!form_.flags.SurveyReady || form_.PolygonChartVisible) {
    if (SpeedButton9) SpeedButton9->setChecked(form_.PolygonChartVisible);
    return;
  }
  // The section's scales are stored while its view is still the one shown, before the mode switch.
  form_.StoreSectionScales();
  SetPolygonModelingMode(true);
  if (turnlaymode) turnlaymode();
  TPolygonChart& chart = *PolygonChart1;
  const SectionMargins m = form_.TModelSection2d1->Margins();
  chart.MarginLeft = m.Left;
  chart.MarginRight = m.Right;
  chart.MarginTop = m.Top;
  chart.MarginBottom = m.Bottom;
  chart.SelectedShapes = arofintM{};
  chart.SelectedGroups = arofintM{};
  chart.SelectedPolygons = arofintM{};
  // The state at entry goes into the history, so the first edit has something to be undone to.
  chart.PushUndo();
  if (SpeedButton9) SpeedButton9->setChecked(true);
  // The user's elements go onto the chart shown.
  if (auto* marks = qobject_cast<Tmrkfrm*>(ProgramWindow("Tmrkfrm"))) {
    // Only the first visible chart takes the elements, so the order decides if more than one is
    // visible.
    for (platform::Chart* shown : {static_cast<platform::Chart*>(form_.TModelSection2d1),
                                   static_cast<platform::Chart*>(form_.PseudoSection2d3),
                                   static_cast<platform::Chart*>(PolygonChart1)})
      if (shown->isVisible()) {
        marks->AttachToChart(shown);
        break;
      }
  }
}

void TPolygonModeMenus::Exitfrommodelingmode1Click() {
  SetPolygonModelingMode(false);
  if (SpeedButton9) SpeedButton9->setChecked(false);
  if (turnlaymode) turnlaymode();
}

void TPolygonModeMenus::ResetModelFromView() {
  TPolygonChart& chart = *PolygonChart1;
  // The extents come from the view the mode was entered from, or from the model section when the
  // mode has not been entered yet.
  const platform::Chart& view = ChartOf(modelView_ ? modelView_ : form_.TModelSection2d1);
  const arofcomplexM& topo = form_.raw.TopoPoints;
  chart.InitModel(topo, !topo.IsEmpty(), view.BottomAxis().Minimum(), view.BottomAxis().Maximum(),
                  view.LeftAxis().Minimum(), view.LeftAxis().Maximum());
  // Group 0, polygon 0 is the frame InitModel has just made. It carries the background values,
  // which are taken from the start model.
  aaa& frame = chart.Model.polygons[0][0].params;
  frame[polyparam::Resistivity] = form_.startModel.StartResistivity;
  frame[polyparam::Polarizability] = form_.startModel.StartChargeability;
}

void TPolygonModeMenus::SaveMeshGrids() {
  TTModelSection2d& s = *form_.TModelSection2d1;
  if (s.ValueLayers.IsEmpty()) return;
  // The section holds the shown parameter in its first layer and the other one in OtherValues. The
  // kept grids are sorted by parameter instead: in mode 1 the first layer goes to PolygonEta,
  // otherwise to PolygonRho.
  const bool ip = form_.view.ParamMode == 1;
  (ip ? form_.kept.PolygonEta : form_.kept.PolygonRho) = CopyDoubleMatrix(s.ValueLayers[0]);
  (ip ? form_.kept.PolygonRho : form_.kept.PolygonEta) = CopyDoubleMatrix(s.OtherValues);
}

// Uses the parameter mode of this moment, not that of the saving, so a switch in between still
// puts each grid where it belongs. Without kept grids or layers the section is left alone.
void TPolygonModeMenus::RestoreMeshGrids() {
  TTModelSection2d& s = *form_.TModelSection2d1;
  if (form_.kept.PolygonRho.IsEmpty() || s.ValueLayers.IsEmpty()) return;
  const bool ip = form_.view.ParamMode == 1;
  s.ValueLayers[0] = CopyDoubleMatrix(ip ? form_.kept.PolygonEta : form_.kept.PolygonRho);
  s.OtherValues = CopyDoubleMatrix(ip ? form_.kept.PolygonRho : form_.kept.PolygonEta);
}

// Switches both ways. Entering notes the view to return to, lays its picture and axes under the
// polygons and keeps the cell values; leaving puts the values back, releases the tools and returns
// to that view. The steps depend on one another, so their order matters.
void TPolygonModeMenus::SetPolygonModelingMode(bool on) {
  if (form_.InversionMenus1 && form_.InversionMenus1->Inverseprocedure1)
    form_.InversionMenus1->Inverseprocedure1->menuAction()->setEnabled(!on);
  Modeling1->menuAction()->setVisible(on);
  TPolygonChart& chart = *PolygonChart1;
  TTModelSection2d& section = *form_.TModelSection2d1;
  if (on) {
    QWidget* current = form_.ModelPane->currentWidget();
    // The polygon chart itself must not be noted as the view to return to, or leaving the mode
    // would lead back to it. A section view is chosen instead.
    if (current == PolygonChart1 || !current)
      current = section.isVisible() || form_.display.ModelType == 1
                    ? static_cast<QWidget*>(&section)
                    : form_.PseudoSection2d3;
    modelView_ = current;
    // A chart that already holds polygons keeps them on entry; only one without a model is set up
    // from the view further down.
    const bool fresh = !chart.ModelReady || chart.Model.polygons.IsEmpty();
    // The tool window is placed beside the form's corner once, at coordinates no lower than 0;
    // later entries leave it where the user moved it.
    if (!placedToolWindow_) {
      abcToolWindow2->move(std::max(form_.x(), 0), std::max(form_.y(), 0));
      placedToolWindow_ = true;
    }
    abcToolWindow2->show();

    // The model picture under the polygons, unless a picture of the user's lies there.
    // A picture of the user's lies there when one is loaded.
    platform::LineSeries& corners = *chart.BackgroundCorners;
    // Two opposite corners place the picture in model coordinates. They are cleared first, since
    // points from an earlier entry would otherwise remain ahead of the new ones.
    corners.Clear();
    QImage picture;
    if (form_.kept.BackgroundPictureShown && form_.BackgroundCorners &&
        form_.BackgroundCorners->Count() == 2) {
      for (int i = 0; i < 2; ++i)
        corners.AddXY(form_.BackgroundCorners->X(i), form_.BackgroundCorners->Y(i));
      picture = section.PictureTool->Picture();
    } else {
      corners.AddXY(section.XMin, section.ZMin);
      corners.AddXY(section.XMax, section.ZMax);
      picture = section.Image();
      if (modelView_ != &section) {
        // The cast relies on the noted view being either the model section or the contour view.
        const auto* contour = static_cast<TPseudoSection2d*>(modelView_);
        if (contour->ImageTool) picture = contour->ImageTool->Picture();
      }
    }
    chart.BackgroundTool->SetSeries(&corners);
    chart.BackgroundTool->SetPicture(picture);
    chart.BackgroundTool->Active = true;
    ApplyPolygonTransparency();

    const platform::Chart& view = ChartOf(modelView_);
    chart.Title.text = "Polygonal cross-section";
    chart.Title.visible = true;
    // The scale settings are copied so that depths read the same as in the view left behind; the
    // logarithmic setting alone is forced off.
    for (const auto& [to, from] : {std::pair{&chart.BottomAxis(), &view.BottomAxis()},
                                   std::pair{&chart.LeftAxis(), &view.LeftAxis()}}) {
      to->Inverted = from->Inverted;
      to->Logarithmic = false;
      to->LabelOffset = from->LabelOffset;
      to->LabelFactor = from->LabelFactor;
      to->Title = from->Title;
      to->Labels = from->Labels;
    }
    chart.GetPolygonColor = [this](TPolygonChart& c) { agetcol(c); };
    chart.OnAfterDraw = [this](QPainter& p) { DrawColorBar(p); };
    const SectionMargins m = section.Margins();
    chart.MarginLeft = m.Left;
    chart.MarginRight = m.Right;
    chart.MarginTop = m.Top;
    chart.MarginBottom = m.Bottom;
    form_.ModelPane->setCurrentWidget(PolygonChart1);
    // Must be set before RecolorPolygonsFromScale below, which otherwise returns before it colours
    // anything.
    form_.PolygonChartVisible = true;
    chart.SetTopography(form_.raw.TopoPoints);
    if (fresh) ResetModelFromView();
    // Keeps the cell values as they stand on entry, so that leaving can put them back even if the
    // cells were changed meanwhile.
    SaveMeshGrids();
    RecolorPolygonsFromScale();
    chart.LeftAxis().SetAutomatic(false);
    chart.BottomAxis().SetMinMax(view.BottomAxis().Minimum(), view.BottomAxis().Maximum());
    chart.LeftAxis().SetMinMax(view.LeftAxis().Minimum(), view.LeftAxis().Maximum());
    chart.UpdateScales();
    chart.Invalidate();
    // Waiting layout and paint events are handled here, before the electrodes move over, so the
    // chart's handlers may run inside this call.
    QApplication::processEvents();
  } else {
    // The cells get their kept values before RefreshModelView draws them.
    RestoreMeshGrids();
    abcToolWindow2->hide();
    // Releasing a pressed tool fires its toggled signal, which sets the editing mode to -1.
    for (QToolButton* b : EditButtons) b->setChecked(false);
    form_.PolygonChartVisible = false;
    if (form_.ModelPane->currentWidget() == PolygonChart1)
      form_.ModelPane->setCurrentWidget(modelView_ ? modelView_ : &section);
    form_.RefreshModelView();
  }
  // The electrode marks go with the chart shown.
  platform::PointSeries& electrodes = *section.ElectrodeSeries;
  if (on)
    electrodes.SetChart(PolygonChart1);
  else if (form_.display.ModelType == 1)
    electrodes.SetChart(&section);
  else
    electrodes.SetChart(form_.PseudoSection2d3);
  form_.Drawc();
}

// ---- Tool window

void TPolygonModeMenus::EditButtonToggled(int code, bool down) {
  if (!down) {
    editing_->SetMode(-1);
    return;
  }
  // One tool at a time: the others are released first (each sets -1).
  for (QToolButton* b : EditButtons)
    if (b->isChecked() && sender() != b) {
      // Looks the button's code up through the table, since the button itself does not carry it.
      const int ownCode = [&] {
        for (const EditTool& t : kEditTools)
          if (EditButtons[static_cast<size_t>(t.number - 10)] == b) return t.code;
        return -1;
      }();
      if (ownCode != code) b->setChecked(false);
    }
  editing_->valueParam = ValueParam();
  // Has to come last: releasing the other tool sets -1 on the way. With "Move node" down and "Add
  // node" pressed, the mode goes from 5 to -1 and then to 7.
  editing_->SetMode(code);
}

void TPolygonModeMenus::abcToolbarButton7Click() {
  TPolygonChart& chart = *PolygonChart1;
  // Zooming and panning are switched together, and the button's check follows the chart's flag,
  // not the click.
  chart.CancelMouse = true;
  chart.ZoomEnabled = !chart.ZoomEnabled;
  chart.Panning = chart.ZoomEnabled ? platform::PanMode::Both : platform::PanMode::None;
  abcToolbarButton7->setChecked(chart.ZoomEnabled);
}

void TPolygonModeMenus::abcToolbarButton9Click() {
  TPolygonChart& chart = *PolygonChart1;
  // When no node was added, the history gets no state that would undo to the same picture.
  if (!AddEdgeNodes(chart.Model)) return;
  chart.PushUndo();
  chart.DrawPolygons();
}

// ---- "Modeling" menu

void TPolygonModeMenus::Removebackground1Click() {
  if (PolygonChart1->BackgroundTool) PolygonChart1->BackgroundTool->Active = true;
  PolygonChart1->Invalidate();
  form_.ShowStatus(7, "The background picture is shown under the polygons.");
}

void TPolygonModeMenus::Removebackground2Click() {
  // Only the drawing is switched off. The picture stays in the tool, so "Show background" needs no
  // reload.
  if (PolygonChart1->BackgroundTool) PolygonChart1->BackgroundTool->Active = false;
  PolygonChart1->Invalidate();
  form_.ShowStatus(7, "The background picture is hidden (\"Show background\" brings it back).");
}

void TPolygonModeMenus::DisplayColorScale1Click() {
  // The kept tick is the state and the menu's check only mirrors it, so the tick is flipped
  // through the reference first.
  bool& shown = form_.kept.display.ticks.DisplayColorScale1;
  shown = !shown;
  DisplayColorScale1->setChecked(shown);
  PolygonChart1->Invalidate();
}

void TPolygonModeMenus::ColorsfromColorScale1Click() {
  bool& fromScale = form_.kept.display.ticks.ColorsfromColorScale1;
  fromScale = !fromScale;
  ColorsfromColorScale1->setChecked(fromScale);
  ApplyPolygonTransparency();
  // Turning the tick off leaves the fill colours as the scale last set them; the polygons' earlier
  // colours are not brought back.
  if (!fromScale) return;
  const TTModelSection2d& section = *form_.TModelSection2d1;
  for (SPolygon& group : PolygonChart1->Model.polygons)
    for (Polygon& p : group)
      p.params[polyparam::FillColor] =
          std::int32_t{section.ColorOfValue(BodyParamValue(p.params[ValueParam()]))};
  PolygonChart1->DrawPolygons();
}

void TPolygonModeMenus::Removeallpolygons1Click() {
  // Read before the reset, which leaves only the frame and would make the message wrong.
  const bool bodies = PolygonChart1->Model.polygons.Length() > 1;
  // The removal is one state of the polygons' history, which the fresh frame would
  // otherwise start anew: undo brings the polygons back.
  const PolygonUndoRing history = PolygonChart1->UndoRing;
  ResetModelFromView();
  PolygonChart1->UndoRing = history;
  PolygonChart1->PushUndo();
  form_.ShowStatus(7, bodies ? "The polygons were removed: the model box holds only its frame."
                             : "The model box was set anew: it held only its frame.");
}

void TPolygonModeMenus::RemovePolygonsOfOldModel() {
  // Does nothing while the chart has neither a model nor the user's view, so the mode can still
  // start fresh later.
  if (!PolygonChart1->ModelReady && !form_.PolygonChartVisible) return;
  Removeallpolygons1Click();
  PolygonChart1->SetTopography(form_.raw.TopoPoints);
  PolygonChart1->DrawPolygons();
}

void TPolygonModeMenus::FitToModel() {
  TPolygonChart& chart = *PolygonChart1;
  const TTModelSection2d& section = *form_.TModelSection2d1;
  if (!chart.ModelReady || section.XNodes.Length() < 2 || section.ZNodes.Length() < 2) return;
  double depth = -NoValue;
  // Under topography the bottom row lies at a different depth in each column, and the box takes
  // the deepest: bottoms of 20, 23 and 21 give 23.
  for (int i = 0; i < section.XNodes.Length(); ++i)
    depth = std::max(depth, section.NodeZ(i, section.ZNodes.Length() - 1));
  ModelBox box = chart.Model.box;
  box.left = section.XNodes[0];
  box.right = section.XNodes[section.XNodes.Length() - 1];
  box.bottom = depth;
  // Polygons that do not fit the new box are removed, not stretched. Otherwise only the extents
  // change, with the top kept from the old box.
  if (!BoxHoldsModelNodes(chart.Model.nodes, box)) {
    RemovePolygonsOfOldModel();
    return;
  }
  chart.SetExtents(false, box.left, box.right, box.top, box.bottom);
}

void TPolygonModeMenus::Getvaluesfrombackground1Click() {
  // The kept grids go back into the section first, so the means are taken from the mesh as last
  // saved.
  RestoreMeshGrids();
  PolygonValuesFromMesh();
  form_.ShowStatus(7, "Each polygon took the mean value of the mesh cells it covers.");
}

void TPolygonModeMenus::Setvaluestobackground1Click() {
  FillMeshFromPolygons();
  // Saving after the fill makes the polygons' values the kept ones; without it, leaving the mode
  // would restore the older cells over them.
  SaveMeshGrids();
  form_.ShowStatus(7, "The polygons' values are in the mesh cells: the mesh mode shows them.");
}

void TPolygonModeMenus::UndoButtonDown(bool right) {
  TPolygonChart& chart = *PolygonChart1;
  // While an edit is pending, either button only sets its mode again and the history stays where
  // it is. Otherwise the right button redoes and the other one undoes.
  if (chart.EditPending) {
    editing_->SetMode(chart.EditMode);
    return;
  }
  if (right)
    chart.Redo();
  else
    chart.Undo();
}

}  // namespace qv
