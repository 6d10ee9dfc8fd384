#pragma once

#include <array>
#include <optional>
#include <string>

#include "numeric/arrays.h"
#include "sections/triangle_raster.h"

// The relief look of the model section: the model grid hill-shaded from four light
// directions into a grey picture laid under the semi-transparent cells, and an emboss
// filter for the background picture. Grids are [x node][depth node].
namespace qv {

class ModelSectionData;

// The angle of the vector (x, y) in radians, with the quadrant rules of the shading:
// 0 for (0, 0), ±π/2 on the vertical axis, atan(y/x) ± π left of it.
double ArcTan2(double y, double x);

// The light: four azimuths in this order, one altitude, and the slope exaggeration.
inline constexpr std::array<double, 4> kShadeAzimuths{315.0, 360.0, 270.0, 225.0};
inline constexpr double kShadeAltitude = 25.0;
inline constexpr double kSlopeExaggeration = 100.0;
// The spread of the shade grids is measured around this level.
inline constexpr double kShadeSpreadCentre = 107.76;

// The shade (not clamped, flat ground 255·cos 65°) of a node whose value changes by gx
// per pixel along x and gz per pixel down, lit from `azimuthDegrees`.
double NodeShade(double gx, double gz, double azimuthDegrees);

// The weights of the four shade grids: the root-mean-square spread of each around
// kShadeSpreadCentre, scaled to sum 1; equal weights when every spread is 0.
std::array<double, 4> ShadeWeights(const std::array<ararofdoubleM, 4>& shades);

// A node grid with a row of midpoints inserted between every two depth rows (for
// `logarithmic` the midpoints of the logarithms), and the depth nodes to match.
struct RefinedNodeGrid {
  ararofdoubleM values;
  arofdoubleM depths;
};
RefinedNodeGrid RefineDepthRows(const ararofdoubleM& nodes, const arofdoubleM& depths,
                                bool logarithmic);

// What the shading of a refined node grid needs.
struct ShadeGridInput {
  ararofdoubleM nodes;  // [x node][refined depth node]
  arofdoubleM x;        // x nodes
  arofdoubleM z;        // refined depth nodes
  double xAxisPixels = 1.0;
  double zAxisPixels = 1.0;
  bool logarithmic = false;  // resistivity: the slopes of the logarithm
  bool smooth = false;       // "Smooth contours" applies to this view
  int smoothness = 1;        // its passes over the node grid
  double low = 0.0;          // the colour scale's limits: values are clamped to
  double high = 0.0;         //   [low / 1.1, high · 1.1]
};

// The grey level (5 .. 239) of every node. Throws std::invalid_argument
// "BuildAkimaSpline: N<5!" when a direction has fewer than five nodes.
ararofdoubleM ShadeGrid(const ShadeGridInput& input);

// Fills the quadrilateral of every grid cell, corners at `pixels` ([x node][depth
// node], picture pixels), each corner grey with its level rounded, the colour
// interpolated smoothly over two triangles.
struct PixelPoint {
  double x = 0.0;
  double y = 0.0;
};
using PixelGrid = DynArray<DynArray<PixelPoint>>;
void FillShadedQuads(RasterImage& image, const ararofdoubleM& levels, const PixelGrid& pixels);

// What the hill-shaded picture of a model section needs beside the section.
struct ShadedReliefRequest {
  bool resistivity = true;  // ParamMode 0; else polarisability
  bool smooth = false;
  int smoothness = 1;
  double low = 0.0;
  double high = 0.0;
  double xAxisPixels = 1.0;  // the section's axis lengths in pixels
  double zAxisPixels = 1.0;
  int width = 0;   // the picture: the cell image's rectangle, spanning the section's
  int height = 0;  //   extent (XMin, ZMin) .. (XMax, ZMax)
};

// The shaded picture of the section's model (ValueLayers[0]). The section works with
// the refined depth nodes while it runs and has its own back on every exit. Nothing,
// with `error` set, when the spline refuses or the section holds no model grid.
std::optional<RasterImage> ShadedRelief(ModelSectionData& section,
                                        const ShadedReliefRequest& request, std::string& error);

// Embosses a picture in place (radius 2): white pixels stay white, the two-pixel
// border repeats the nearest inner values, then every other pixel becomes the mean of
// the embossed 3 × 3 neighbourhood. A picture under five pixels either way is left as
// it is.
void ReliefFilter(RasterImage& image);

}  // namespace qv
