// The view options of the main menu: the picture settings, the depth labels in absolute
// elevations, equal axis scales, the smooth section, the underwater values and the
// water body drawn under the contour view; and the window's two shortcuts.

#include "mainwindow/ui/view_option_menus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>

#include "mainwindow/query_dialog.h"
#include "mainwindow/ui/graphics_option_menus.h"
#include "mainwindow/ui/inversion_menus.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/menu_tracking.h"
#include "mainwindow/ui/survey_info_menus.h"
#include "mainwindow/ui/window_registry.h"
#include "numeric/number_text.h"
#include "platform/messages.h"
#include "presentation/water_body.h"
#include "sections/ui/model_section.h"
#include "sections/ui/picture_settings_dialog.h"
#include "sections/ui/pseudo_section.h"

namespace qv {

// GraphicsOptionMenus1, SurveyInfoMenus1 and PseudoSection2d3 must exist before this runs, because
// their pointers are followed here without a test. The form is also the QObject parent, so Qt
// deletes this object along with it.
TViewOptionMenus::TViewOptionMenus(TMainForm& form) : QObject(&form), form_(form) {
  setObjectName("ViewOptionMenus1");
  QMenuBar* bar = form_.menuBar();
  // Options > "Graphics" exists already (BuildGraphicsOptionMenus).
  QMenu* graphics = form_.GraphicsOptionMenus1->Graphics1 ? form_.GraphicsOptionMenus1->Graphics1 : SubMenu(BarMenu(bar, "Options1", "Options"), "Graphics1", "Graphics");
  Outputsettings1 = AddItem(graphics, "Outputsettings1", "Bitmap output settings");
  Realtopocoordinates1 = AddItem(graphics, "Realtopocoordinates1", "Absolute coordinates", true);
  XZscale1 = AddItem(graphics, "XZscale1", "X:Z=1:1 scale", true);
  // The check mark is read from the view flag at each opening, so a flag set without this menu
  // still shows correctly.
  connect(graphics, &QMenu::aboutToShow, this,
          [this] { Realtopocoordinates1->setChecked(form_.view.AbsoluteCoordinates); });

  QMenu* model = BarMenu(bar, "Model1", "Model");
  Smoothsection1 = AddItem(model, "Smoothsection1", "Smooth-section");

  if (form_.SurveyInfoMenus1->Underwateroptions1) {
    invertwater1 = AddItem(form_.SurveyInfoMenus1->Underwateroptions1, "invertwater1", "invert", true);
    sublayersnumber1 = AddItem(form_.SurveyInfoMenus1->Underwateroptions1, "sublayersnumber1", "sublayers number ");
    waterresistivity1 = AddItem(form_.SurveyInfoMenus1->Underwateroptions1, "waterresistivity1", "resistivity");
    // The captions carry the current values, so they are rebuilt at each opening. The texts given
    // to AddItem above last only until the first one.
    connect(form_.SurveyInfoMenus1->Underwateroptions1, &QMenu::aboutToShow, this, [this] {
      waterresistivity1->setText(QString::fromStdString(
          form_.LocalText("IDS_519", "resistivity ") + FormatValue(form_.water.WaterResistivity, 1, true)));
      sublayersnumber1->setText(QString::fromStdString(form_.LocalText("IDS_520", "sublayers numbers ") +
                                                       std::to_string(form_.water.WaterSublayers)));
      // The switch can be used only while WaterResistivityProfile is empty; when greyed, its check
      // mark still shows the stored flag.
      invertwater1->setEnabled(form_.water.WaterResistivityProfile.IsEmpty());
      invertwater1->setChecked(form_.water.InvertWater);
    });
  }

  // Without an underwater submenu its three actions stay null, and the test on action skips them.
  // The checked state sent by triggered is dropped, since the handlers work from the stored
  // values.
  auto bind = [this](QAction* action, void (TViewOptionMenus::*handler)()) {
    if (action) connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
  };
  bind(Outputsettings1, &TViewOptionMenus::Outputsettings1Click);
  bind(Realtopocoordinates1, &TViewOptionMenus::Realtopocoordinates1Click);
  bind(XZscale1, &TViewOptionMenus::XZscale1Click);
  connect(Smoothsection1, &QAction::triggered, this, [this] { form_.Smoothsection1Click(); });
  bind(invertwater1, &TViewOptionMenus::invertwater1Click);
  bind(sublayersnumber1, &TViewOptionMenus::sublayersnumber1Click);
  bind(waterresistivity1, &TViewOptionMenus::waterresistivity1Click);

  form_.PseudoSection2d3->OnBeforeDrawSeries = [this](QPainter& canvas) {
    PseudoSection2d3BeforeDrawSeries(canvas);
  };
}

// Does nothing when the registry holds no such window or when ShowModalWindow is not set.
void TViewOptionMenus::Outputsettings1Click() {
  if (QWidget* settings = ProgramWindow("Tprntset"); settings && form_.ShowModalWindow)
    form_.ShowModalWindow(*settings);
}

// The view flag holds the state, not the action. Qt has already toggled the checkable action when
// a click arrives here, and setChecked brings it in line with the flag even if the handler is
// called directly.
void TViewOptionMenus::Realtopocoordinates1Click() {
  form_.view.AbsoluteCoordinates = !form_.view.AbsoluteCoordinates;
  Realtopocoordinates1->setChecked(form_.view.AbsoluteCoordinates);
  // Only the labels move; the plotted depths stay as they are. With a ReferenceElevation of -120
  // switching on gives a shift of 120, and switching off gives 0. The frame and both axes take the
  // same number so that their labels agree.
  const double shift = form_.view.AbsoluteCoordinates ? -form_.TModelSection2d1->ReferenceElevation : 0.0;
  form_.frame.VerticalLabelShift = shift;
  form_.TModelSection2d1->LeftAxis().LabelOffset = shift;
  form_.PseudoSection2d3->LeftAxis().LabelOffset = shift;
  form_.TModelSection2d1->Invalidate();
  form_.PseudoSection2d3->Invalidate();
  // The data panes follow on the pseudo-depth axis.
  if (form_.flags.HasData) {
    form_.DrawData(true, true);
    form_.DrawData(false, true);
  }
}

// The model section's axis is the reference. Its flipped value is copied to the contour pane
// instead of flipping each axis, so the two cannot drift apart.
void TViewOptionMenus::XZscale1Click() {
  const bool equal = !form_.TModelSection2d1->LeftAxis().EqualScale;
  XZscale1->setChecked(equal);
  form_.TModelSection2d1->LeftAxis().EqualScale = equal;
  form_.PseudoSection2d3->LeftAxis().EqualScale = equal;
  form_.TModelSection2d1->Invalidate();
  form_.PseudoSection2d3->Invalidate();
}

// SmoothMode and the colour lookup are set before the branch below, so they are in place whichever
// way the section is redrawn.
void TMainForm::Smoothsection1Click() {
  if (!flags.SurveyReady) return;
  StoreSectionScales();
  TTModelSection2d& model = *TModelSection2d1;
  model.SmoothMode = true;
  model.BuildColorLookup();
  // Coming from another view, ShowModelView changes over and the menu checks must follow. With
  // ModelType already 1 there is no view to change, so the image is resized and repainted here.
  if (display.ModelType != 1) {
    ShowModelView(1);
    SyncMenuChecks();
  } else {
    model.ResizeImage();
    model.RepaintImage();
    RefreshModelView();
  }
}

void TViewOptionMenus::invertwater1Click() {
  form_.water.InvertWater = !form_.water.InvertWater;
  invertwater1->setChecked(form_.water.InvertWater);
}

void TViewOptionMenus::sublayersnumber1Click() {
  // ModelChanged is raised only when AskNumber returns true; otherwise the flag keeps its value.
  if (AskNumber("Set sublayers number", "N", "Water layer will divided to N sublayers", 20, 3,
                form_.water.WaterSublayers))
    form_.flags.ModelChanged = true;
}

void TViewOptionMenus::waterresistivity1Click() {
  AskNumber("Set water resistivity", "om m", "", 10000, 0.01, form_.water.WaterResistivity, 1);
}

void TViewOptionMenus::PseudoSection2d3BeforeDrawSeries(QPainter& canvas) {
  TPseudoSection2d& pane = *form_.PseudoSection2d3;
  // A hidden pane can still be printed, so being invisible alone does not stop the drawing.
  if (!pane.isVisible() && !pane.Printing()) return;
  const TTModelSection2d& model = *form_.TModelSection2d1;
  // The shape comes from the model section's nodes and surface, although it is drawn on the
  // contour pane. An empty outline means there is nothing to paint.
  const std::vector<complex> outline =
      WaterBodyOutline(model.XNodes, model.SurfaceDepth, form_.raw.WaterLevel, form_.frame.WaterSurfaceDepth);
  if (outline.empty()) return;
  QPolygonF pixels;
  // In each point re is the horizontal value and im the vertical one. Converting through the
  // pane's own series keeps the water aligned with its axes.
  for (const complex& p : outline) pixels << pane.CornerSeries->ToPixel(p.re, p.im);
  // The series are drawn after this, so save and restore keep the clip, pen and brush from
  // reaching them. The clip holds the polygon inside the plot area.
  canvas.save();
  canvas.setClipRect(pane.PlotRectF());
  canvas.setPen(Qt::NoPen);
  canvas.setBrush(QColor(Qt::blue));
  canvas.drawPolygon(pixels);
  canvas.restore();
}

// Ctrl must be held without Alt or Shift: Ctrl+Shift+Z returns false here and is left to the
// controls.
bool TViewOptionMenus::FormShortCut(int key, Qt::KeyboardModifiers modifiers) {
  if (!(modifiers & Qt::ControlModifier) || (modifiers & (Qt::AltModifier | Qt::ShiftModifier)))
    return false;
  if (key == Qt::Key_A) {
    TTModelSection2d& model = *form_.TModelSection2d1;
    model.ZoomEnabled = !model.ZoomEnabled;
    // Panning is tied to zoom, so one key press switches both on or both off.
    model.Panning = model.ZoomEnabled ? platform::PanMode::Both : platform::PanMode::None;
    return true;
  }
  if (key == Qt::Key_Z) {
    // Undo runs as a left press on SpeedButton8. The key counts as taken even without
    // InversionMenus1.
    if (form_.InversionMenus1) form_.InversionMenus1->SpeedButton8MouseDown(Qt::LeftButton);
    return true;
  }
  return false;
}

}  // namespace qv
