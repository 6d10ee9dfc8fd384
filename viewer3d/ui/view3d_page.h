#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <array>
#include <memory>

#include "numeric/arrays.h"
#include "numeric/interpolation.h"
#include "platform/chart3d_view.h"
#include "state/kept_state.h"
#include "viewer3d/scene_draw_lists.h"
#include "viewer3d/view_controls.h"
#include "viewer3d/viewer_rows.h"

class QMenu;

namespace qv::platform {
class GLSceneHost;
}

namespace qv {

class TGradPalette;
struct ScenePicture;

// The "3D View" page of the 3D sections viewer: the sections, the slice and the colour
// bar in space. Left drag rotates, the wheel zooms in steps of 2, a right drag inside the
// colour bar moves it and elsewhere pans, a right click opens the menu; "Rotate plot"
// spins the view 4 degrees every 100 ms.
class TView3DPage : public QWidget {
  Q_OBJECT

 public:
  explicit TView3DPage(const ViewerScene& scene, QWidget* parent = nullptr);

  platform::View3D View;
  ScaleFactors Scales;
  bool IndividualScales = false;
  arofXYPairM OpacityCurve;
  QRect ColorBarRect{10, 10, 50, 190};
  QTimer Timer2;
  QMenu* PopupMenu1 = nullptr;
  // The viewer's boreholes and its "Draw boreholes" tick.
  const DynArray<carotagedata>* Boreholes = nullptr;
  bool DrawBoreholes = true;
  // The aerial map under the scene (null: none) and its plan corners.
  QImage MapBitmap;
  std::array<PlanPoint, 4> MapCorners{};
  // The OpenGL host that paints the scene where the display has OpenGL; none: the page
  // paints it itself.
  platform::GLSceneHost* GLHost = nullptr;

  // The colour table after the palette changed.
  void BuildPaletteTexture(TGradPalette& palette);
  // The chart's axes for the current extents, scales and page size.
  SceneAxes CurrentAxes() const;
  // What the page draws, as the pictures saved from it.
  ScenePicture Picture() const;
  // The same view drawn `width` x `height` pixels large (the print preview's picture).
  ScenePicture PictureAt(int width, int height) const;
  void Timer2Timer();
  // "Rotate plot": the rotation timer toggles.
  void Rotateplot1Click();
  // "Transparency": the opacity window filled with the histogram and the curve (shown
  // modally by the menu; tests drive the window returned).
  std::unique_ptr<class Tgipstrans> PrepareTransparency();
  void ransparency1Click();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  const ViewerScene& scene_;
  arofintM colorTable_;
  QPoint last_;
  QPoint rightPress_;
  bool rightDragged_ = false;
  bool draggingBar_ = false;
  bool rotating_ = false;
};

}  // namespace qv
