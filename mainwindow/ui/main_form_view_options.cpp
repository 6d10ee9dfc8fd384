// The view options of the main menu: the contour smoothing, the labels on the
// electrodes, the data colours taken over by the model, the depth labels in absolute
// elevations, equal axis scales, the smooth section, the underwater values and the
// water body drawn under the contour view; and the window's two shortcuts.

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>

#include "mainwindow/query_dialog.h"
#include "mainwindow/ui/inversion_menus.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/menu_tracking.h"
#include "mainwindow/ui/window_registry.h"
#include "numeric/number_text.h"
#include "platform/messages.h"
#include "presentation/electrode_labels.h"
#include "presentation/section_clicks.h"
#include "sections/ui/model_section.h"
#include "sections/ui/picture_settings_dialog.h"
#include "sections/ui/pseudo_section.h"

namespace qv {

namespace {

// Builds the view options of the Graphics, Model and Underwater menus and carries out their
// clicks. The state lives in the view, display, frame and water groups or in the charts
// themselves, and several check marks and captions are read from there when a menu opens. Handlers
// that affect the model give the block section TModelSection2d1 and the contour pane
// PseudoSection2d3 the same setting, so both agree when the view is switched, and then repaint or
// rebuild them. The water body is drawn from a hook that the menu construction installs on the
// contour pane.
constexpr int kContourColorCount = 1023;

}  // namespace

void TMainForm::BuildViewOptionMenus() {
  QMenuBar* bar = menuBar();
  QMenu* graphics = BarMenu(bar, "Graphics1", "Graphics");
  Smoothnessdegree1 = AddItem(graphics, "Smoothnessdegree1", "Smoothness degree");
  Copypseudocolors1 = AddItem(graphics, "Copypseudocolors1", "Copy pseudo colors to model");
  Outputsettings1 = AddItem(graphics, "Outputsettings1", "Bitmap output settings");
  Realtopocoordinates1 = AddItem(graphics, "Realtopocoordinates1", "Absolute coordinates", true);
  XZscale1 = AddItem(graphics, "XZscale1", "X:Z=1:1 scale", true);
  Displayonelectrode1 = SubMenu(graphics, "Displayonelectrode1", "Display on electrode");
  const char* names[] = {"Nothing1", "Index1", "Distance1", "RMS1"};
  const char* captions[] = {"Nothing", "Index", "Distance", "RMS"};
  for (int mode = 0; mode < 4; ++mode) {
    // The loop index is the label mode itself: ElectrodeLabelClick casts it to ElectrodeLabel, so
    // the order of both name arrays has to follow that enumeration. Capturing it by value gives
    // each item its own number.
    ElectrodeLabelItems[mode] = AddItem(Displayonelectrode1, names[mode], captions[mode], true);
    connect(ElectrodeLabelItems[mode], &QAction::triggered, this,
            [this, mode] { ElectrodeLabelClick(mode); });
  }
  connect(Displayonelectrode1, &QMenu::aboutToShow, this, [this] {
    // The items are checkable one by one, so this comparison is what makes them look like an
    // exclusive choice.
    for (int mode = 0; mode < 4; ++mode)
      ElectrodeLabelItems[mode]->setChecked(mode == ElectrodeLabelMode);
  });
  connect(graphics, &QMenu::aboutToShow, this, [this] {
    Smoothnessdegree1->setText(
        QString::fromStdString("Smoothness    " + std::to_string(view.SmoothnessDegree)));
    Realtopocoordinates1->setChecked(view.AbsoluteCoordinates);
  });

  QMenu* model = BarMenu(bar, "Model1", "Model");
  Smoothsection1 = AddItem(model, "Smoothsection1", "Smooth-section");

  // BuildSurveyInfoMenus creates this submenu and has to run first; without it the three water
  // items are left out and bind skips them.
  if (Underwateroptions1) {
    invertwater1 = AddItem(Underwateroptions1, "invertwater1", "invert", true);
    sublayersnumber1 = AddItem(Underwateroptions1, "sublayersnumber1", "sublayers number ");
    waterresistivity1 = AddItem(Underwateroptions1, "waterresistivity1", "resistivity");
    // A second handler on the same signal, beside the one for the water level. Each touches only
    // its own items, so their order does not matter.
    connect(Underwateroptions1, &QMenu::aboutToShow, this, [this] {
      waterresistivity1->setText(QString::fromStdString(
          LocalText("IDS_519", "resistivity ") + FormatValue(water.WaterResistivity, 1, true)));
      sublayersnumber1->setText(QString::fromStdString(LocalText("IDS_520", "sublayers numbers ") +
                                                       std::to_string(water.WaterSublayers)));
      // Inverting a single water resistivity is offered only while no resistivity profile is
      // loaded.
      invertwater1->setEnabled(water.WaterResistivityProfile.IsEmpty());
      invertwater1->setChecked(water.InvertWater);
    });
  }

  auto bind = [this](QAction* action, void (TMainForm::*handler)()) {
    if (action) connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
  };
  bind(Smoothnessdegree1, &TMainForm::Smoothnessdegree1Click);
  bind(Copypseudocolors1, &TMainForm::Copypseudocolors1Click);
  bind(Outputsettings1, &TMainForm::Outputsettings1Click);
  bind(Realtopocoordinates1, &TMainForm::Realtopocoordinates1Click);
  bind(XZscale1, &TMainForm::XZscale1Click);
  bind(Smoothsection1, &TMainForm::Smoothsection1Click);
  bind(invertwater1, &TMainForm::invertwater1Click);
  bind(sublayersnumber1, &TMainForm::sublayersnumber1Click);
  bind(waterresistivity1, &TMainForm::waterresistivity1Click);

  PseudoSection2d3->OnBeforeDrawSeries = [this](QPainter& canvas) {
    PseudoSection2d3BeforeDrawSeries(canvas);
  };
}

void TMainForm::Smoothnessdegree1Click() {
  const std::optional<std::string> answer =
      platform::InputBox("Set smoothness ", "1..30", std::to_string(view.SmoothnessDegree));
  // The parser writes straight into the view setting, and a cancelled or refused answer ends here
  // without a redraw.
  if (!answer || !ParseSmoothnessDegree(*answer, view.SmoothnessDegree)) return;
  // Smoothing concerns the contour view, ModelType 0; in the block view the new degree is only
  // kept for later.
  if (display.ModelType == 0) RefreshModelView();
}

void TMainForm::ElectrodeLabelClick(int mode) {
  ElectrodeLabelMode = mode;
  platform::PointSeries& marks = *TModelSection2d1->ElectrodeSeries;
  const auto kind = static_cast<ElectrodeLabel>(mode);
  if (kind == ElectrodeLabel::Nothing) {
    // Hiding is enough: the old texts stay on the points and are overwritten when a label kind is
    // chosen again.
    marks.Marks.visible = false;
  } else {
    const std::vector<std::string> labels = ElectrodeLabels(*this, kind);
    // Bounded by both counts, because there may be fewer labels than electrode marks or the
    // reverse.
    for (int i = 0; i < marks.Count() && i < static_cast<int>(labels.size()); ++i)
      marks.SetLabel(i, QString::fromStdString(labels[i]));
    marks.Marks.drawEvery = ElectrodeLabelStep(data.Electrodes.Length(), kind);
    marks.Marks.angle = kind == ElectrodeLabel::Index ? 90 : 0;
    marks.Marks.visible = true;
  }
  if (platform::Chart* chart = marks.ParentChart()) chart->Invalidate();
}

// Copies palettes first, then the limits, then rebuilds the colour tables, and refreshes the view
// last so that it is drawn with the complete set.
void TMainForm::Copypseudocolors1Click() {
  // The model takes the colours of apparent resistivities only.
  if (!flags.HasData || display.DataType != 0) return;
  TPseudoSection2d& pane = *PseudoSection2d1;
  TPseudoSection2d& contour = *PseudoSection2d3;
  TTModelSection2d& model = *TModelSection2d1;
  pane.ImagePalette.AssignTo(model.Palette);
  pane.ImagePalette.AssignTo(contour.ImagePalette);
  pane.IsolinePalette.AssignTo(contour.IsolinePalette);
  // Limits without a span, or with a zero maximum, are not taken over. A pane scaled 10 to 500
  // passes both values on, while 0 to 0 or 100 to 100 leaves the model its own scale.
  if (pane.ScaleMax != pane.ScaleMin && pane.ScaleMax != 0.0) {
    model.ScaleMin = pane.ScaleMin;
    model.ScaleMax = pane.ScaleMax;
  }
  // The two views use tables of different sizes, so each is rebuilt from the copied palette with
  // its own count.
  model.Palette.ColorTable = model.Palette.BuildColorTable(model.ColorTableHigh);
  contour.ImagePalette.ColorTable = contour.ImagePalette.BuildColorTable(kContourColorCount);
  // The contour pane can also show sensitivity, quality or the DOI index; resistivity levels and
  // limits would not fit those, so they are copied for resistivity only.
  if (display.ParameterType == 0) {
    contour.LevelCount = pane.LevelCount;
    contour.Levels = pane.Levels.Clone();
    // The levels count as fixed only when the list is complete: 12 levels with a LevelCount of 12
    // are, an empty list with the same count is not.
    contour.FixedLevels = contour.Levels.Length() == contour.LevelCount;
    contour.ScaleMin = contour.UserMin = pane.ScaleMin;
    contour.ScaleMax = contour.UserMax = pane.ScaleMax;
    contour.UserLimits = true;
  }
  RefreshModelView();
}

void TMainForm::Outputsettings1Click() {
  if (QWidget* settings = ProgramWindow("Tprntset"); settings && ShowModalWindow)
    ShowModalWindow(*settings);
}

void TMainForm::Realtopocoordinates1Click() {
  view.AbsoluteCoordinates = !view.AbsoluteCoordinates;
  Realtopocoordinates1->setChecked(view.AbsoluteCoordinates);
  // With a reference elevation of 150 the label offset becomes -150, and switched off it is 0.
  // Only the labels shift; the model's coordinates stay as they are. The Grenwick export reads the
  // same number from frame.VerticalLabelShift.
  const double shift = view.AbsoluteCoordinates ? -TModelSection2d1->ReferenceElevation : 0.0;
  frame.VerticalLabelShift = shift;
  TModelSection2d1->LeftAxis().LabelOffset = shift;
  PseudoSection2d3->LeftAxis().LabelOffset = shift;
  TModelSection2d1->Invalidate();
  PseudoSection2d3->Invalidate();
  // The data panes follow on the pseudo-depth axis.
  if (flags.HasData) {
    DrawData(true, true);
    DrawData(false, true);
  }
}

void TMainForm::XZscale1Click() {
  // The block section's left axis holds the state, and the contour pane is set to match whatever
  // it had before.
  const bool equal = !TModelSection2d1->LeftAxis().EqualScale;
  XZscale1->setChecked(equal);
  TModelSection2d1->LeftAxis().EqualScale = equal;
  PseudoSection2d3->LeftAxis().EqualScale = equal;
  TModelSection2d1->Invalidate();
  PseudoSection2d3->Invalidate();
}

void TMainForm::Smoothsection1Click() {
  if (!flags.SurveyReady) return;
  // The scales are stored before ModelType changes, while they still belong to the view being
  // left.
  StoreSectionScales();
  TTModelSection2d& model = *TModelSection2d1;
  model.SmoothMode = true;
  model.BuildColorLookup();
  if (display.ModelType != 1) {
    display.ModelType = 1;
    // The block view shows resistivity only; the items for the other quantities are enabled just
    // for the contour view.
    display.ParameterType = 0;
    ShowModelViewChart();
    CopyModelViewSettings();
    RestoreSectionScales();
    RefreshModelView();
    Drawc();
    ChangeBModelmode();
    SyncMenuChecks();
  } else {
    // The block view is already in front, so there is nothing to switch and only its image has to
    // be made again in the new mode.
    model.ResizeImage();
    model.RepaintImage();
    RefreshModelView();
  }
}

void TMainForm::invertwater1Click() {
  water.InvertWater = !water.InvertWater;
  invertwater1->setChecked(water.InvertWater);
}

void TMainForm::sublayersnumber1Click() {
  // AskNumber takes the upper limit before the lower one, so 3 to 20 sublayers are offered. The
  // model is marked as changed only after an accepted answer.
  if (AskNumber("Set sublayers number", "N", "Water layer will divided to N sublayers", 20, 3,
                water.WaterSublayers))
    flags.ModelChanged = true;
}

void TMainForm::waterresistivity1Click() {
  AskNumber("Set water resistivity", "om m", "", 10000, 0.01, water.WaterResistivity, 1);
}

// Runs before the series are drawn, so the contours cover the water. A hidden pane is skipped
// unless it is printing, and an empty polygon means there is no water body to draw.
void TMainForm::PseudoSection2d3BeforeDrawSeries(QPainter& canvas) {
  TPseudoSection2d& pane = *PseudoSection2d3;
  if (!pane.isVisible() && !pane.Printing()) return;
  const TTModelSection2d& model = *TModelSection2d1;
  const auto polygon =
      WaterBodyPolygon(model.XNodes, model.SurfaceDepth, raw.WaterLevel, frame.WaterSurfaceDepth);
  if (polygon.empty()) return;
  QPolygonF pixels;
  for (const auto& [x, z] : polygon) pixels << pane.CornerSeries->ToPixel(x, z);
  // Save and restore enclose the clip, pen and brush; without them the series drawn next would
  // inherit these settings.
  canvas.save();
  canvas.setClipRect(pane.PlotRectF());
  canvas.setPen(Qt::NoPen);
  canvas.setBrush(QColor(Qt::blue));
  canvas.drawPolygon(pixels);
  canvas.restore();
}

bool TMainForm::FormShortCut(int key, Qt::KeyboardModifiers modifiers) {
  // Control has to be held without Alt or Shift: Ctrl+Z is handled, Ctrl+Shift+Z returns false and
  // is left to others.
  if (!(modifiers & Qt::ControlModifier) || (modifiers & (Qt::AltModifier | Qt::ShiftModifier)))
    return false;
  if (key == Qt::Key_A) {
    TTModelSection2d& model = *TModelSection2d1;
    // Zooming and panning are switched together, with panning following the new zoom state.
    model.ZoomEnabled = !model.ZoomEnabled;
    model.Panning = model.ZoomEnabled ? platform::PanMode::Both : platform::PanMode::None;
    return true;
  }
  if (key == Qt::Key_Z) {
    if (InversionMenus1) InversionMenus1->SpeedButton8MouseDown(Qt::LeftButton);
    // The key counts as used even when there is no inversion menu to act on it.
    return true;
  }
  return false;
}

}  // namespace qv
