/*
 * Shows the scene in space and turns mouse, wheel, menu and timer input into changes of `View`,
 * the colour bar's rectangle or the opacity curve. Handlers change that state and call `update`;
 * the painting then collects it with `Picture` and draws it, through the OpenGL host if there is
 * one and otherwise with a plain painter. The view's size has to be stored before `Picture` is
 * called, since the axis lengths are computed from it. The scene is held by reference and must
 * outlive the page.
 */
#include "viewer3d/ui/view3d_page.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "platform/ui/gl_render.h"
#include "sections/grad_palette.h"
#include "viewer3d/ui/opacity_window.h"
#include "viewer3d/ui/scene_gl.h"
#include "viewer3d/ui/scene_painter.h"
#include "viewer3d/ui/view3d_options.h"

namespace qv {

TView3DPage::TView3DPage(const ViewerScene& scene, QWidget* parent)
    : QWidget(parent), scene_(scene) {
  OpacityCurve = DefaultOpacityCurve();
  View.Rotation = 35;
  View.Elevation = 25;
  setMouseTracking(false);
  setFocusPolicy(Qt::WheelFocus);
  TGradPalette palette;
  palette.ApplyDefaultPreset();
  BuildPaletteTexture(palette);
  // `GLHost` stays null without OpenGL, and this is what `paintEvent` and `resizeEvent` test to
  // choose the way of drawing.
  if (platform::OpenGLAvailable()) {
    GLHost = new platform::GLSceneHost(this);
    GLHost->Paint = [this](QPainter& painter, const QSize& size) {
      // The size goes into `View` first: `Picture` calls `CurrentAxes`, which would otherwise use
      // the lengths of the previous size.
      View.Width = size.width();
      View.Height = size.height();
      DrawSceneGL(painter, Picture());
    };
  }
  Timer2.setInterval(100);
  connect(&Timer2, &QTimer::timeout, this, [this] { Timer2Timer(); });
  PopupMenu1 = new QMenu(this);
  QAction* rotate = PopupMenu1->addAction("Rotate plot");
  connect(rotate, &QAction::triggered, this, [this] { Rotateplot1Click(); });
  PopupMenu1->addAction("3D options", this, [this] {
    TView3DOptions options(View, this);
    if (options.exec() == QDialog::Accepted) update();
  });
  PopupMenu1->addAction("Transparency", this, [this] { ransparency1Click(); });
  // The caption is set each time the menu opens, so it follows the timer even when something else
  // started or stopped the public `Timer2`.
  connect(PopupMenu1, &QMenu::aboutToShow, this,
          [this, rotate] { rotate->setText(Timer2.isActive() ? "Stop rotation" : "Rotate plot"); });
}

// The `qv::` is needed: inside the class the bare name finds this method, not the free function
// that builds the table.
void TView3DPage::BuildPaletteTexture(TGradPalette& palette) {
  colorTable_ = qv::BuildPaletteTexture(palette);
  update();
}

namespace {

// Axis lengths follow the shorter side of the picture: 800 x 600 gives 300 for the two horizontal
// axes and 240 for the vertical one. The floor of 20 keeps them above zero on a tiny or not yet
// laid out page (10, 10 and 8). With individual scales on, these lengths are handed to
// `EqualScaleLengths` together with the three factors.
SceneAxes AxesFor(const ViewerScene& scene, int width, int height, bool individual,
                  const ScaleFactors& scales) {
  const SceneExtents& e = scene.Extents;
  SceneAxes axes;
  const int side = std::max(20, std::min(width, height));
  axes.Bottom = platform::Axis3D{e.XMin, e.XMax, false, false, side / 2};
  axes.Depth = platform::Axis3D{e.YMin, e.YMax, false, false, side / 2};
  axes.Left = platform::Axis3D{e.ZMin, e.ZMax, scene.Axes.ZLog, true, side * 2 / 5};
  if (individual)
    platform::EqualScaleLengths(axes.Bottom, axes.Depth, axes.Left, scales.X, scales.Y, scales.Z);
  return axes;
}

}  // namespace

SceneAxes TView3DPage::CurrentAxes() const {
  return AxesFor(scene_, View.Width, View.Height, IndividualScales, Scales);
}

// Starts from the page's own picture and rescales what is measured in pixels by `k`, the ratio of
// the shorter sides. From a page of 800 x 600 to 1600 x 1200, `k` is 2: a pan offset of 30 becomes
// 60, and a colour bar at 10, 10 with height 190 moves to 20, 20 with height 380, its width
// unchanged. The page's `View` is not touched.
ScenePicture TView3DPage::PictureAt(int width, int height) const {
  ScenePicture picture = Picture();
  // Both sides are held at 1 or more, so a page that has no size yet cannot cause a division by
  // zero.
  const double k = static_cast<double>(std::max(1, std::min(width, height))) /
                   std::max(1, std::min(View.Width, View.Height));
  picture.View.Width = width;
  picture.View.Height = height;
  picture.View.HorzOffset = static_cast<int>(std::lround(View.HorzOffset * k));
  picture.View.VertOffset = static_cast<int>(std::lround(View.VertOffset * k));
  picture.Axes = AxesFor(scene_, width, height, IndividualScales, Scales);
  const QRect& bar = ColorBarRect;
  picture.ColorBar = QRect(static_cast<int>(std::lround(bar.left() * k)),
                           static_cast<int>(std::lround(bar.top() * k)), bar.width(),
                           static_cast<int>(std::lround(bar.height() * k)));
  return picture;
}

// The picture holds the address of the scene and the borehole pointer, not copies, so it may be
// used only while both still exist.
ScenePicture TView3DPage::Picture() const {
  ScenePicture picture;
  picture.Scene = &scene_;
  picture.Axes = CurrentAxes();
  picture.View = View;
  picture.ColorTable = colorTable_;
  picture.OpacityCurve = OpacityCurve;
  picture.ColorBar = ColorBarRect;
  picture.Boreholes = Boreholes;
  picture.DrawBoreholes = DrawBoreholes;
  picture.MapBitmap = MapBitmap;
  picture.MapCorners = MapCorners;
  return picture;
}

void TView3DPage::Timer2Timer() {
  View.Rotate(4);
  update();
}

void TView3DPage::Rotateplot1Click() {
  if (Timer2.isActive())
    Timer2.stop();
  else
    Timer2.start();
}

// The callbacks given to the window capture the page, so the window returned must be gone before
// the page is.
std::unique_ptr<Tgipstrans> TView3DPage::PrepareTransparency() {
  auto window = std::make_unique<Tgipstrans>(OpacityCurve, this);
  // This call also changes `OpacityCurve`: its positions move to the bin centres for the current
  // colour range, and a curve of the wrong length is replaced.
  const std::vector<int> histogram = OpacityHistogram(scene_, OpacityCurve);
  window->Fill(histogram, scene_.ParamIsLog[std::clamp(scene_.ActiveParam, 0, 3)]);
  window->ValueColorOf = [this](double v) {
    const std::int32_t c = ValueColor(scene_, colorTable_, v);
    // The colour is packed with red in the lowest byte: 0x0080FF gives red 255, green 128, blue 0.
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  };
  window->Changed = [this] { update(); };
  return window;
}

void TView3DPage::ransparency1Click() {
  const std::unique_ptr<Tgipstrans> window = PrepareTransparency();
  window->exec();
  update();
}

void TView3DPage::resizeEvent(QResizeEvent*) {
  if (GLHost) GLHost->setGeometry(rect());
}

void TView3DPage::paintEvent(QPaintEvent*) {
  if (GLHost) {
    // Every repaint of the page repaints the scene through OpenGL.
    GLHost->update();
    // `View` gets its size in the host's paint callback, so it is not set here.
    return;
  }
  View.Width = width();
  View.Height = height();
  QPainter painter(this);
  DrawScene(painter, Picture());
}

// Decides what the coming drag will do. The colour bar counts as hit only inside its border: with
// the default rectangle a press at x = 10 is on the edge and pans, one at x = 11 can take the bar.
void TView3DPage::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  rotating_ = event->button() != Qt::RightButton;
  draggingBar_ = ColorBarRect.adjusted(1, 1, -1, -1).contains(p);
  last_ = p;
  if (event->button() == Qt::RightButton) {
    rightPress_ = p;
    rightDragged_ = false;
  }
}

// Works with the step since the previous event, which is why `last_` is moved on at the end
// whatever was dragged. Mouse tracking is off, so moves arrive only while a button is down.
void TView3DPage::mouseMoveEvent(QMouseEvent* event) {
  if (!hasFocus()) setFocus();
  const QPoint p = event->position().toPoint();
  const QPoint d = p - last_;
  if (event->buttons() & Qt::RightButton) {
    // The distance is measured from the press, not from the last event, so a slow drag counts too.
    // A shake of 2 + 1 pixels is still a click, 2 + 2 is a drag. The flag then stays set until the
    // next right press, so returning to the start does not open the menu.
    if ((p - rightPress_).manhattanLength() > 3) rightDragged_ = true;
    if (draggingBar_) {
      if (d.x() != 0 && d.y() != 0) ColorBarRect.translate(d);
    } else {
      View.Pan(d.x(), d.y());
    }
  } else if (rotating_ && (event->buttons() & Qt::LeftButton)) {
    View.Rotate(d.x());
    // The limits are those of the elevation box in the options dialog; dragging beyond them has no
    // further effect.
    View.Elevation = std::clamp(View.Elevation + d.y(), -90, 90);
  }
  last_ = p;
  update();
}

void TView3DPage::mouseReleaseEvent(QMouseEvent* event) {
  if (draggingBar_) update();
  draggingBar_ = false;
  rotating_ = false;
  // A right click that did not drag (pan or move the colour bar) opens the menu.
  if (event->button() == Qt::RightButton && !rightDragged_)
    PopupMenu1->popup(event->globalPosition().toPoint());
}

// Only the direction counts, not how far the wheel turned. Accepting the event keeps it from going
// on to the parent widget.
void TView3DPage::wheelEvent(QWheelEvent* event) {
  View.ZoomBy(event->angleDelta().y() > 0 ? 2 : -2);
  event->accept();
  update();
}

void TView3DPage::contextMenuEvent(QContextMenuEvent* event) {
  // The mouse opens the menu on the release of a right click (a right drag pans); the
  // keyboard's menu key opens it here.
  if (event->reason() != QContextMenuEvent::Mouse) PopupMenu1->popup(event->globalPos());
}

}  // namespace qv
