#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "numeric/arrays.h"
#include "state/kept_state.h"
#include "viewer3d/scene_draw_lists.h"

// The boreholes of the 3D view, without any window system: logging curves as 3D lines
// beside the borehole axis, columns as cylinders of 15 flat sides banded by their
// layers, all in the canvas's coordinates (as the section faces).

namespace qv {

using CanvasPoint = std::array<double, 3>;

// A logging curve: its points joined in order, in the borehole's curve colour.
struct BoreholeCurve3D {
  std::vector<CanvasPoint> Points;
  std::int32_t Colour = 0;  // R + 256 G + 65536 B
};

// One side of a column over one layer: four corners (top two first) and its normal.
struct BoreholeBand3D {
  std::array<CanvasPoint, 4> Corners{};
  std::array<double, 3> Normal{0.0, 0.0, 0.0};
  std::int32_t Colour = 0;
  std::int32_t Pattern = 0;  // layer pattern of a lithological column; 0 solid
};

struct BoreholeScene3D {
  std::vector<BoreholeCurve3D> Curves;
  std::vector<BoreholeBand3D> Bands;
};

// Sides of a column's cylinder.
inline constexpr int BoreholeColumnSides = 15;

// The plan point and top depth coordinate of a borehole: its map X and Y when both are
// set, else its place on row 1's line; the top 0 on a logarithmic Z axis, else minus its
// elevation when set, else row 1's surface at its position. False when neither map
// coordinates nor a usable row 1 place it.
bool BoreholePlace(const carotagedata& hole, const ViewerScene& scene, double& x, double& y,
                   double& top);

// The value range a borehole is drawn with: its own, widened over the boreholes of the
// same data index and kind for the scaling modes 0 and 1. (min, max) in re, im.
complex BoreholeDrawRange(const DynArray<carotagedata>& holes, int index);

// Everything the boreholes add to the scene. Boreholes whose curve spans no depth, or
// that cannot be placed, add nothing; a column's odd last point is left out; a constant
// curve stands in the middle of its width (or takes the middle colour).
BoreholeScene3D BuildBoreholeScene(const DynArray<carotagedata>& holes, const ViewerScene& scene,
                                   const SceneAxes& axes, const arofintM& colorTable);

}  // namespace qv
