#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "numeric/arrays.h"
#include "platform/dxf/dxf_writer.h"
#include "state/kept_state.h"

// The model section as a layered DXF drawing: the coloured cells ("0"), their outlines
// ("mesh"), the filled contour areas ("contours") and isolines ("isolines") of the
// contour view, the cutting polygon ("cutting"), the colour bar with its labels and the
// axis ticks ("colorbar") and the borehole columns ("boreholes"). A model point (x, z)
// with z depth is first put on a grid of integer drawing units, x_d = R(x·U·H) and
// y_d = R((z + a)·U·V) (R: to the nearest integer, halves to even), then written at
// (x_d, −y_d) × 0.001: at scales 1, a depth of 5 m lies at y = −5.
namespace qv {

// H, V: the horizontal and vertical scales; U: CAD units per metre × 1000.
struct DxfScales {
  double H = 1.0;
  double V = 1.0;
  double U = 1000.0;
};

// The three texts of "Output scales"; nothing when one of them is not a positive number
// (which would overflow every coordinate).
std::optional<DxfScales> DxfScalesOf(const std::string& horizontal, const std::string& vertical,
                                     const std::string& unitsPerMetre);

// The colour-bar label of levels[index] × factor: as many decimals as the level and its
// spacing to the neighbour towards the start need (towards the end for index 1), none
// for 0, at most 10; equal neighbours give the decimals of the level alone.
std::string ColorBarLabel(const arofdoubleM& levels, int index, double factor);

struct DxfShape {
  std::vector<complex> points;  // model x and depth z
  std::int32_t color = 0;       // 0xRRGGBB
};

// One borehole column of the "boreholes" layer: its extent across the line and, per
// layer, the top and bottom depth in the frame of the cells (the surface at the
// borehole plus the depth below it), the colour (0xRRGGBB) and the brush style 0 .. 7
// (solid, clear, horizontal, vertical, forward diagonal, backward diagonal, cross,
// diagonal cross).
struct DxfBoreholeColumn {
  double Left = 0.0, Right = 0.0;
  std::vector<double> Tops, Bottoms;
  std::vector<std::int32_t> Colors;
  std::vector<int> Styles;
};

// The columns of every borehole that is not a logging curve and lies in [xmin, xmax],
// in the section form (curve points 2k and 2k + 1 are layer k's top and bottom). The
// brush style of a layer is the place of its pattern code among the first eight codes
// met over all boreholes (a code not among them is solid). The extent is the column as
// last drawn, or (never drawn) the position -/+ its width percent of the range.
// `surface` gives the depth of the ground at a position (0 on a flat line).
std::vector<DxfBoreholeColumn> DxfBoreholeColumns(const DynArray<carotagedata>& boreholes,
                                                  double xmin, double xmax,
                                                  const std::function<double(double)>& surface);

struct ModelDxfInput {
  arofdoubleM X;                                      // x nodes
  ararofdoubleM NodeZ;                                // [x node][z node], depth growing downward
  std::vector<std::vector<std::int32_t>> CellColors;  // [column][row], 0xRRGGBB
  double a = 0.0;                                     // the depth axis' label shift
  std::vector<DxfShape> ContourAreas;
  std::vector<DxfShape> Isolines;
  arofcomplexM Cutting;  // (x, v) with v the negated depth
  // The contour view's levels (shown units), fill colours and isoline colours.
  arofdoubleM Levels;
  std::vector<std::int32_t> LevelColors;
  std::vector<std::int32_t> LineColors;
  double LabelFactor = 1.0;
  // The contour chart's axis ranges and the labels of its axes (values as read).
  double XMin = 0.0, XMax = 0.0, ZMin = 0.0, ZMax = 0.0;
  std::vector<double> XLabels;
  std::vector<double> ZLabels;  // elevation-like, −(z + a)
  std::vector<DxfBoreholeColumn> Boreholes;
};

// The drawing with its seven layers in order.
platform::dxf::Drawing ModelDxfDrawing(const ModelDxfInput& input, const DxfScales& scales);

}  // namespace qv
