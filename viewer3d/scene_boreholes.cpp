/*
 * Turns borehole data into lines and coloured column bands placed in the canvas of a 3D scene. For
 * each hole the builder picks the curve to draw, finds the hole's place and top, and takes a value
 * range that may be shared with similar holes. Kind 0 then becomes a curve swinging about the
 * hole, and the other kinds become stacked prisms of flat side faces. Holes without a usable curve
 * or place are left out.
 */
#include "viewer3d/scene_boreholes.h"

#include <algorithm>
#include <cmath>

#include "numeric/interpolation.h"
#include "numeric/polyline.h"

namespace qv {

namespace {

// The curve as drawn: the display copy (logarithms, centring) when it matches the curve.
const arofcomplexM& DrawnCurve(const carotagedata& b) {
  return b.displayCurve.Length() == b.curve.Length() ? b.displayCurve : b.curve;
}

// A range keeps its minimum in re and its maximum in im. Equal ends pass, as a constant curve is
// still drawable.
bool UsableRange(complex r) {
  return std::isfinite(r.re) && std::isfinite(r.im) && r.re <= r.im;
}

// Index into the colour table for the columns of kind 1 (and of kind 3 of another
// parameter): (max - v) * 250 / |max - min|, the middle for a constant curve.
int ColumnTableIndex(double v, complex range, int length) {
  const double span = std::fabs(range.im - range.re);
  // The scale runs backwards: for a range of 10 to 60 the value 20 gives 200, the maximum gives 0
  // and the minimum 250.
  const double k = span > 0.0 ? (range.im - v) * 250.0 / span : 125.0;
  if (!std::isfinite(k)) return 0;
  return std::clamp(static_cast<int>(std::lround(k)), 0, std::max(0, length - 1));
}

}  // namespace

// Gives the plan position and the vertical start of a hole, or false when it cannot be placed. Its
// own coordinates win if both are set; otherwise its position along the profile is mapped to the
// line of row 1. The outputs may already be written when it returns false.
bool BoreholePlace(const carotagedata& hole, const ViewerScene& scene, double& x, double& y,
                   double& top) {
  const fdata* row1 = scene.Rows.size() > 1 ? &scene.Rows[1] : nullptr;
  if (hole.x != NoValue && hole.y != NoValue) {
    x = hole.x;
    y = hole.y;
  } else {
    if (row1 == nullptr || row1->XNodes.size() < 2 || !UsableLine(row1->Line)) return false;
    const double span = row1->XNodes.back() - row1->XNodes.front();
    if (!(std::fabs(span) > 0.0)) return false;
    // The position becomes a fraction of the node span: with nodes from 0 to 200, position 50 lies
    // a quarter along the line.
    const PlanPoint p = PolylinePointAt(row1->Line, (hole.position - row1->XNodes.front()) / span);
    x = p.x;
    y = p.y;
  }
  if (scene.Axes.ZLog) {
    top = 0.0;
  } else if (hole.z != NoValue) {
    // The sign turns because vertical values in the scene grow with depth.
    top = -hole.z;
  } else if (row1 != nullptr && !row1->XNodes.empty() &&
             row1->SurfaceAtNodes.size() >= row1->XNodes.size()) {
    // With no height of its own, the hole starts on the surface of row 1, which needs a value for
    // each node.
    top = InterpolateXY(arofdoubleM::FromVector(row1->XNodes),
                        arofdoubleM::FromVector(row1->SurfaceAtNodes), hole.position);
  } else {
    top = 0.0;
  }
  return std::isfinite(x) && std::isfinite(y) && std::isfinite(top);
}

complex BoreholeDrawRange(const DynArray<carotagedata>& holes, int index) {
  const carotagedata& b = holes[index];
  complex range = b.valueRange;
  // Only modes 0 and 1 share a range. It then spans the holes of the same parameter and display
  // kind: 10 to 50 and 20 to 80 give 10 to 80, so equal values look alike across them.
  if (b.ints[0] != 0 && b.ints[0] != 1) return range;
  for (const carotagedata& other : holes) {
    if (other.ints[1] != b.ints[1] || other.displayKind != b.displayKind) continue;
    if (!UsableRange(other.valueRange)) continue;
    range.re = std::min(range.re, other.valueRange.re);
    range.im = std::max(range.im, other.valueRange.im);
  }
  return range;
}

BoreholeScene3D BuildBoreholeScene(const DynArray<carotagedata>& holes, const ViewerScene& scene,
                                   const SceneAxes& axes, const arofintM& colorTable) {
  BoreholeScene3D out;
  auto canvas = [&](double x, double y, double z) {
    return CanvasPoint{axes.Bottom.Position(x), -axes.Left.Position(z), -axes.Depth.Position(y)};
  };
  for (int i = 0; i < holes.Length(); ++i) {
    const carotagedata& b = holes[i];
    const arofcomplexM& curve = DrawnCurve(b);
    if (curve.Length() < 2) continue;
    const double first = curve[0].re;
    const double D = std::fabs(curve.back().re - first);
    if (!(D > 0.0) || !std::isfinite(D)) continue;  // no depth span: nothing to stand up
    double x = 0.0, y = 0.0, top = 0.0;
    if (!BoreholePlace(b, scene, x, y, top)) continue;
    const complex range = BoreholeDrawRange(holes, i);
    const bool ranged = UsableRange(range);
    const double span = ranged ? range.im - range.re : 0.0;
    // Curves whose depths fall: fractions still run from the first point to the last.
    const double sign = curve.back().re >= first ? 1.0 : -1.0;
    // For depths falling from 100 to 0 with the top at 5, a point at 60 lands at 45, so the curve
    // still hangs down from the top.
    auto depthAt = [&](double d) { return top + sign * (d - first); };

    if (b.displayKind == 0) {
      BoreholeCurve3D line;
      line.Colour = b.ints[2];
      // In axis units, twice the width percentage: 5 percent of a 1000 wide axis gives 100. As f
      // runs from -0.5 to 0.5, the curve swings at most 50 to either side.
      const double w = (axes.Bottom.Max - axes.Bottom.Min) * b.columnWidth / 100.0 * 2.0;
      for (const complex& p : curve) {
        // Points without a value are dropped, and the line joins their neighbours directly.
        if (p.im == NoValue || !std::isfinite(p.im)) continue;
        const double f = span > 0.0 ? (p.im - range.re) / span - 0.5 : 0.0;
        line.Points.push_back(canvas(x + f * w, y, depthAt(p.re)));
      }
      if (line.Points.size() > 1) out.Curves.push_back(std::move(line));
      continue;
    }

    // In canvas units, from the axis lengths, so the column is round whatever the axis scales:
    // lengths 600 and 400 at 4 percent give a radius of 20.
    const double r = (axes.Bottom.Length + axes.Depth.Length) * b.columnWidth / 100.0 / 2.0;
    const CanvasPoint axis = canvas(x, y, top);
    // Points come in pairs, the start and end depth of one layer, with the value taken from the
    // first. An unpaired last point is ignored.
    for (int t = 0; 2 * t + 1 < curve.Length(); ++t) {
      const int i0 = 2 * t;
      const double d0 = curve[i0].re, d1 = curve[i0 + 1].re;
      if (d0 == d1) continue;
      const double v = curve[i0].im;
      std::int32_t colour = 0;
      std::int32_t pattern = 0;
      if (b.displayKind == 2) {
        // Colours and patterns are indexed by point, not by layer, so layer 1 reads entry 2.
        // Missing entries and negative patterns become 0.
        colour = i0 < b.layerColors.Length() ? b.layerColors[i0] : 0;
        pattern = i0 < b.layerPatterns.Length() ? std::max(0, b.layerPatterns[i0]) : 0;
      } else if (b.displayKind == 3 && b.ints[1] == scene.ActiveParam) {
        // The column shows the scene's active parameter, so it takes the scene's own colours.
        // Logarithms are turned back into values first.
        colour = ValueColor(scene, colorTable, b.logScale ? std::exp(v) : v);
      } else if (!colorTable.IsEmpty()) {
        // Without a usable range the value serves as both ends, which selects the middle colour.
        // An empty table leaves colour 0.
        colour =
            colorTable[ColumnTableIndex(v, ranged ? range : complex{v, v}, colorTable.Length())];
      }
      const double yTop = canvas(x, y, depthAt(d0))[1];
      const double yBottom = canvas(x, y, depthAt(d1))[1];
      for (int side = 0; side < BoreholeColumnSides; ++side) {
        const double a0 = 2.0 * M_PI * side / BoreholeColumnSides;
        const double a1 = 2.0 * M_PI * (side + 1) / BoreholeColumnSides;
        BoreholeBand3D band;
        // The corners go round the face, two at the start depth and then two at the end depth. The
        // normal is built from the first three, so changing their order can flip it.
        band.Corners = {
            CanvasPoint{axis[0] + std::sin(a0) * r, yTop, axis[2] + std::cos(a0) * r},
            CanvasPoint{axis[0] + std::sin(a1) * r, yTop, axis[2] + std::cos(a1) * r},
            CanvasPoint{axis[0] + std::sin(a1) * r, yBottom, axis[2] + std::cos(a1) * r},
            CanvasPoint{axis[0] + std::sin(a0) * r, yBottom, axis[2] + std::cos(a0) * r}};
        band.Normal = PlaneNormal(band.Corners[0], band.Corners[1], band.Corners[2]);
        band.Colour = colour;
        band.Pattern = pattern;
        out.Bands.push_back(band);
      }
    }
  }
  return out;
}

}  // namespace qv
