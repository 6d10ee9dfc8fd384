/*
 * Draws the polygon model and its axes into a DXF drawing. Coordinates are first scaled and
 * rounded to the integer grid by R, and P then turns a grid point into DXF units with y upward.
 * The current layer decides where the following entities go, so the polygons and model lines are
 * added before the switch to the axis layer.
 */
#include "modeltools/polygon_dxf.h"

#include <cmath>

#include "modeltools/polygon_geometry.h"
#include "numeric/number_text.h"

namespace qv {

namespace {

using platform::dxf::Drawing;
using platform::dxf::Point;

constexpr double kFactor = 0.001;  // the model section export's drawing grid per DXF unit

// A value that is not finite becomes 0, so no NaN or infinity reaches the drawing.
double R(double v) {
  return std::isfinite(v) ? std::nearbyint(v) : 0.0;
}

// A point of the drawing grid (y downward) as a DXF point (y upward).
Point P(double xd, double yd) {
  // Adding 0.0 turns a negative zero, which the minus sign gives for yd = 0, into a plain zero.
  return {xd * kFactor + 0.0, -yd * kFactor + 0.0};
}

// A polygon colour (R + 256 G + 65536 B) as 0xRRGGBB.
std::int32_t Rgb(std::int32_t color) {
  // Red and blue swap places: 255, pure red in the polygon's colour, becomes 0xFF0000.
  return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}

// Ring entries that name no existing node are skipped, so the result can hold fewer than count
// points.
std::vector<Point> RingPoints(const arofintM& ring, int count, const Tnodes& nodes, double a,
                              const DxfScales& s) {
  std::vector<Point> points;
  for (int k = 0; k < count && k < ring.Length(); ++k) {
    const int n = ring[k];
    if (n < 0 || n >= nodes.Length()) continue;
    const Point g = PolygonDxfGridPoint(nodes[n].x, nodes[n].z, a, s);
    points.push_back(P(g.x, g.y));
  }
  return points;
}

}  // namespace

Point PolygonDxfGridPoint(double x, double z, double a, const DxfScales& s) {
  return {R(x * s.U * s.H), R((z + a) * s.U * s.V)};
}

Drawing PolygonDxfDrawing(const PolygonChartModel& model, const PolygonDxfAxes& axes,
                          const DxfScales& s, const SolidFillTest& solidFill) {
  Drawing d;
  d.AddLayer("polygons");
  d.AddLayer("axises");
  d.SetCurrentLayer("polygons");
  const AllSpolygon& polygons = model.polygons;
  // The frame: its outline once around.
  if (!polygons.IsEmpty() && !polygons[0].IsEmpty())
    d.Polyline(
        RingPoints(polygons[0][0].ring, EdgePositions(polygons, 0, 0), model.nodes, axes.a, s),
        true, 0x000000);
  for (int g = 0; g < polygons.Length(); ++g)
    for (int i = 0; i < polygons[g].Length(); ++i) {
      // The frame has been drawn above, up to its EdgePositions count, and is not filled.
      if (g == 0 && i == 0) continue;
      const Polygon& polygon = polygons[g][i];
      const std::vector<Point> ring =
          RingPoints(polygon.ring, polygon.ring.Length(), model.nodes, axes.a, s);
      if (ring.size() < 2) continue;
      const std::string* brush = std::get_if<std::string>(&polygon.params[polyparam::Brush]);
      // An empty solidFill turns filling off; calling it unset would throw. The hatch is added
      // before the outline of the same ring.
      if (brush && solidFill && solidFill(*brush))
        d.SolidHatch(ring, Rgb(PolygonParamAsInt(polygon.params[polyparam::FillColor], 0)));
      d.Polyline(ring, true, 0x000000);
    }
  for (const line& l : model.modelLines) {
    std::vector<Point> points;
    for (const complex& p : l.points) {
      const Point g = PolygonDxfGridPoint(p.re, p.im, axes.a, s);
      points.push_back(P(g.x, g.y));
    }
    if (points.size() >= 2) d.Polyline(points, false, 0x000000);
  }

  d.SetCurrentLayer("axises");
  const double D = R(std::fabs(axes.VerticalMax - axes.VerticalMin) * s.V * s.U);
  // Tick and text sizes follow the drawn height of the vertical axis: D = 4000 gives ticks of 100
  // and a font size of 125.
  const double tick = std::floor(D / 40);
  const double fontSize = R(D / 32);
  // The text width is an estimate of 0.6 font sizes per byte: "12.5" at size 125 counts as 300.
  const auto width = [&](const std::string& t) { return std::floor(0.6 * fontSize * t.size()); };
  const auto text = [&](double left, double top, const std::string& t) {
    d.Text(P(left, top + fontSize), fontSize * kFactor, t, 0x000000);
  };
  const double y0 = R(axes.XAxisZ * s.U * s.V);
  for (const std::string& label : axes.XLabels) {
    const double v = StrToValue(label);
    if (v == NoValue) continue;
    const double x = R(v * s.U * s.H);
    d.Line(P(x, y0), P(x, y0 + tick), 0x000000);
    text(x - std::fabs(std::floor(width(label) / 2)), y0 + 2 * tick, label);
  }
  const double x0 = R(axes.X0 * s.U * s.H);
  for (const std::string& label : axes.ZLabels) {
    const double v = StrToValue(label);
    if (v == NoValue) continue;
    // Label values count upward while the grid's y grows downward, hence the minus sign: with U·V
    // = 1000 the label "-5" lands at y = 5000.
    const double y = R(-v * s.U * s.V);
    d.Line(P(x0, y), P(x0 - tick, y), 0x000000);
    // The label ends at the outer end of its tick and is centred on it in height.
    text(x0 - tick - std::fabs(width(label)), y - std::fabs(std::floor(fontSize / 2)), label);
  }
  return d;
}

}  // namespace qv
