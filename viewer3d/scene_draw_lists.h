#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "numeric/arrays.h"
#include "numeric/interpolation.h"
#include "platform/chart3d_view.h"
#include "viewer3d/viewer_rows.h"

// What the 3D view draws each frame, without any window system: the vertices and faces
// of the drawn rows in the canvas's coordinates, the faces' normals and centres, their
// order by distance for see-through drawing, and the colours of values.

namespace qv {

class TGradPalette;

// The 3D chart's three axes: bottom = plan X, depth = plan Y, left (inverted) = depth z.
struct SceneAxes {
  platform::Axis3D Bottom;
  platform::Axis3D Depth;
  platform::Axis3D Left;
};

struct SceneVertex {
  double x = 0.0, y = 0.0, z = 0.0;
  double value = 0.0;
};

// One drawn face: its vertices (indices into the vertex list) and its unit normal.
struct ele {
  std::vector<int> Vertices;
  std::array<double, 3> Normal{0.0, 0.0, 0.0};
};

struct FaceCentre {
  double x = 0.0, y = 0.0, z = 0.0;
  double key = 0.0;  // distance in the view direction, filled by the canvas
};

struct SceneDrawLists {
  std::vector<SceneVertex> SceneVertices;
  std::vector<ele> SceneFaces;
  std::vector<FaceCentre> SceneFaceCentres;
  std::vector<int> SceneFaceOrder;
};

// The opacity curve has this many (value, opacity in per cent) points.
inline constexpr int OpacityCurvePoints = 20;
// The viewer's colour table length.
inline constexpr int SceneColorTableLength = 511;

// A new opacity curve: every point fully opaque.
arofXYPairM DefaultOpacityCurve();
// See-through drawing is needed when any point of the curve is below 90 per cent.
bool CurveNeedsTransparency(const arofXYPairM& curve);

// A row is drawn when visible, built for the active parameter and with corners.
bool RowIsDrawn(const fdata& row, int activeParam);

// The unit normal of the plane through p0, p1, p2; (0, 0, 0) for points on one line.
std::array<double, 3> PlaneNormal(const std::array<double, 3>& p0, const std::array<double, 3>& p1,
                                  const std::array<double, 3>& p2);
// Whether three projected points turn counter-clockwise (y up).
bool IsCounterClockwise(const platform::ScreenPoint& q0, const platform::ScreenPoint& q1,
                        const platform::ScreenPoint& q2);

// Vertices, faces and face centres of every drawn row, rows in table order: every face of
// row 0, of the other rows the faces whose cell is visible. Face indices out of a row's
// nodes are skipped.
SceneDrawLists BuildDrawLists(const ViewerScene& scene, const SceneAxes& axes);

// Why a scene of two or more rows draws no face, in a line for the user: no section is
// ticked, none holds the parameter shown, none could be placed on its line, or every cell
// lies outside the cutting polygons. Empty when there are faces to draw.
std::string EmptySceneReason(const ViewerScene& scene, const SceneDrawLists& lists);

// The face indices in ascending order of `keys`.
std::vector<int> SortFacesByDistance(const std::vector<double>& keys);

// The colour limits of the active parameter as drawn, guarded: an empty or (logarithmic)
// non-positive range gives false.
bool DrawnColorRange(const ViewerScene& scene, double& lo, double& hi);
// The value's position between the colour limits (on logarithms for a logarithmic
// parameter), unclamped; 0 when the range cannot be used.
double ColorFraction(const ViewerScene& scene, double value);
// The 1D texture coordinate of a value, kept within 0.01 .. 0.99.
double TextureCoordinate(const ViewerScene& scene, double value);
// The colour-table entry of a value (R + 256 G + 65536 B); 0 for an empty table.
std::int32_t ValueColor(const ViewerScene& scene, const arofintM& colorTable, double value);
// The index ValueColor takes for the fraction t in a table of `length` entries.
int ColorTableIndex(double t, int length);

// The colour table of the view: 511 entries, stepped in 16 when the palette is.
arofintM BuildPaletteTexture(TGradPalette& palette);

}  // namespace qv
