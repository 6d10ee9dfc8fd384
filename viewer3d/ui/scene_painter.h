#pragma once

#include <QImage>
#include <QRect>

#include "numeric/arrays.h"
#include "numeric/interpolation.h"
#include "platform/chart3d_view.h"
#include "viewer3d/scene_draw_lists.h"

class QPainter;

// Drawing the 3D view's scene with a painter: the frame of the three axes with their
// ranges, the faces of the drawn rows farthest first (flat shaded, see-through by the
// opacity curve when any opacity is below 90), and the colour bar. The OpenGL view and
// the pictures saved from it draw the same lists.

namespace qv {

struct ScenePicture {
  const ViewerScene* Scene = nullptr;
  SceneAxes Axes;
  platform::View3D View;
  arofintM ColorTable;  // 511 entries, see BuildPaletteTexture
  arofXYPairM OpacityCurve;
  QRect ColorBar{10, 10, 50, 190};  // left, top, width, height
  double LabelFactor = 1.0;         // chargeability scale for the second parameter
};

// Draws the whole view into `painter` (the view's size); nothing but the background with
// fewer than two rows.
void DrawScene(QPainter& painter, const ScenePicture& picture);
// The colour bar at (left, top .. bottom) with its labels.
void DrawColorBar(QPainter& painter, const ScenePicture& picture, int left, int top, int bottom);
QImage RenderScene(const ScenePicture& picture);

}  // namespace qv
