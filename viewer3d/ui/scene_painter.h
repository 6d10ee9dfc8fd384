#pragma once

#include <QImage>
#include <QRect>
#include <array>

#include "numeric/arrays.h"
#include "numeric/interpolation.h"
#include "numeric/polyline.h"
#include "platform/chart3d_view.h"
#include "state/kept_state.h"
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
  // "Draw boreholes" and the viewer's boreholes (none: no boreholes).
  bool DrawBoreholes = true;
  const DynArray<carotagedata>* Boreholes = nullptr;
  // The aerial map at the bottom of the scene: the picture and its plan corners (x left,
  // y top), (x right, y top), (x right, y bottom), (x left, y bottom). Null: no map.
  QImage MapBitmap;
  std::array<PlanPoint, 4> MapCorners{};
};

// Draws the whole view into `painter` (the view's size); nothing but the background with
// fewer than two rows.
void DrawScene(QPainter& painter, const ScenePicture& picture);
// The parts of the view under the scene: the white background, the axes' frame with their
// ranges and the map picture. True when there is a scene to draw over them (two rows).
bool DrawSceneBackground(QPainter& painter, const ScenePicture& picture);
// The light a face of `normal` gets in the view turned by `rotationDegrees`: ambient
// 35 %, the rest from the viewer and above.
double FaceLight(const std::array<double, 3>& normal, int rotationDegrees);
// The values the Z axis is labelled with at the top and the bottom of the frame. Its
// coordinate is a depth (the ground at minus its elevation): a linear axis shows
// elevations, so that a line with topography reads its heights; a logarithmic one (the
// sections drawn without topography) shows depths.
std::array<double, 2> ZRangeLabels(const platform::Axis3D& z);
// Why nothing is drawn, in the middle of the view, when the scene has rows but no face.
void DrawEmptySceneReason(QPainter& painter, const ScenePicture& picture,
                          const SceneDrawLists& lists);
// The canvas frame of the scene's axes.
platform::Frame3D SceneFrame(const SceneAxes& axes);
// The map picture laid on the bottom of the scene (the Z axis's maximum).
void DrawMapPicture(QPainter& painter, const ScenePicture& picture);
// The colour bar at (left, top .. bottom) with its labels.
void DrawColorBar(QPainter& painter, const ScenePicture& picture, int left, int top, int bottom);
QImage RenderScene(const ScenePicture& picture);

}  // namespace qv
