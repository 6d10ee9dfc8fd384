/*
 * Writes the form's layers as a text grid of samples, as closed outlines and as a DXF drawing,
 * without changing the form. Both text exports pass Usable first, then collect the whole text in
 * memory and hand it to WriteFileReplacing in one call, whose result they return. The drawing
 * makes the same checks but stays silent and returns only its empty layers. ClosedOutline serves
 * the outlines and the drawing, while the grid tests its points against the form's own
 * LayerOutline, so the last layer may end at a different depth there.
 */
#include "layered/layered_exports.h"

#include <algorithm>
#include <cmath>

#include "layered/layer_geometry.h"
#include "layered/layered_model.h"
#include "numeric/interpolation.h"
#include "numeric/number_text.h"
#include "platform/file_replace.h"
#include "platform/messages.h"
#include "sections/model_section_data.h"

namespace qv {

namespace {

using platform::dxf::Drawing;
using platform::dxf::Point;

constexpr double kDxfFactor = 0.001;  // DXF units per drawing unit

// Must pass before the exports index anything: they read the first and last mesh nodes and need at
// least one cell. An empty reason means the model can be written.
bool Usable(const LayeredModelForm& form, const std::string& fileName) {
  const ModelSectionData* s = form.Section;
  std::string reason;
  if (!s || s->XNodes.Length() < 2 || s->ZNodes.Length() < 2)
    reason = "there is no model mesh";
  else
    reason = LayeredModelFault(form.Layers);
  if (reason.empty()) return true;
  platform::ShowMessage("The layered model cannot be written to " + fileName + ": " + reason + ".",
                        platform::MessageKind::Warning);
  return false;
}

double AxisMaximum(const LayeredModelForm& form) {
  return form.Context.AxisMaximum != NoValue ? form.Context.AxisMaximum : form.ModelBottom();
}

// The outline of the blanking file and the drawing: the last layer closes at the
// bottom of the section shown.
arofcomplexM ClosedOutline(const LayeredModelForm& form, int i) {
  // Only the last layer has no boundary below it. Its own nodes run left to right and two corners
  // close it, so nodes from x 0 to 100 with a bottom of 30 are followed by (100, 30) and (0, 30).
  if (i + 1 < form.Layers.Length()) return form.LayerOutline(i);
  arofcomplexM outline;
  const arofcomplexM& top = form.Layers[i].Boundary;
  for (const complex& p : top) outline.Append(p);
  const double bottom = AxisMaximum(form);
  outline.Append({top[top.High()].re, bottom});
  outline.Append({top[0].re, bottom});
  return outline;
}

// To the nearest integer, halves to even; 0 for what is no number.
double R(double v) {
  return std::isfinite(v) ? std::nearbyint(v) : 0.0;
}

// A point of the integer drawing canvas (y downward) in DXF units (y upward).
Point P(double xd, double yd) {
  // Adding 0.0 turns a negative zero into a plain zero, so a point on an axis is not written as
  // -0.
  return {xd * kDxfFactor + 0.0, -yd * kDxfFactor + 0.0};
}

}  // namespace

// Compares the last two values for the direction, then walks back while it holds; equal neighbours
// do not end the run. From 0, 10, 20, 0, 5, 10 it returns 0, 5, 10, because 20 before 0 breaks the
// rise. Fewer than two values come back as they are.
std::vector<double> FinalMonotoneRun(const std::vector<double>& values) {
  const int n = static_cast<int>(values.size());
  if (n < 2) return values;
  const bool rising = values[n - 1] >= values[n - 2];
  int start = n - 1;
  while (start > 0 &&
         (rising ? values[start - 1] <= values[start] : values[start - 1] >= values[start]))
    --start;
  return std::vector<double>(values.begin() + start, values.end());
}

bool ExportLayeredModelGrid(const LayeredModelForm& form, const std::string& fileName) {
  if (!Usable(form, fileName)) return false;
  const ModelSectionData& s = *form.Section;
  const LayeredContext& c = form.Context;
  const double o = c.AxisOffset;
  const double x0 = s.XNodes[0], xN = s.XNodes[s.XNodes.High()];
  std::string text = "X   Z   log_Rho  Rho ";
  if (c.HasIP) text += "Eta ";
  if (c.HasSRT) text += "V ";
  text += "\n";
  for (int i = 0; i < form.Layers.Length(); ++i) {
    const layer& l = form.Layers[i];
    const arofcomplexM rho = ParameterProfile(l, 0, x0, xN);
    const arofcomplexM eta = ParameterProfile(l, 1, x0, xN);
    const arofcomplexM velocity = ParameterProfile(l, 2, x0, xN);
    const arofcomplexM outline = form.LayerOutline(i);
    for (int col = 0; col + 1 < s.XNodes.Length(); ++col)
      for (int row = 0; row + 1 < s.ZNodes.Length(); ++row)
        for (int k = 0; k <= 2; ++k)
          for (int m = 0; m <= 4; ++m) {
            // Samples include the cell edges: a cell from 10 to 20 is sampled at 10, 15 and 20.
            // Points on an edge shared by two cells are thus written once for each cell.
            const double x = s.XNodes[col] + (s.XNodes[col + 1] - s.XNodes[col]) * k / 2;
            const double d = s.ZNodes[row] + (s.ZNodes[row + 1] - s.ZNodes[row]) * m / 4;
            // Mesh rows are depths, while the outlines follow the topography, so the row is
            // shifted at this x before the polygon test.
            const double z = s.ZWithTopography(d, x);
            if (!PointInPolygon({x, z}, outline)) continue;
            // The resistivity profile holds natural logarithms and is interpolated as such. A
            // value of 4.605 becomes about 100, and 2 in the log column.
            const double r = std::exp(InterpolatePairs(rho, x));
            text += DefaultRealText(x) + " " + DefaultRealText(-(z + o)) + " " +
                    DefaultRealText(std::log10(r)) + " " + DefaultRealText(r) + " ";
            // The optional columns have to keep the conditions and order of the header above.
            if (c.HasIP)
              text += DefaultRealText(InterpolatePairs(eta, x) * c.IPDisplayFactor) + " ";
            if (c.HasSRT) text += DefaultRealText(InterpolatePairs(velocity, x)) + " ";
            text += "\n";
          }
  }
  return platform::WriteFileReplacing(fileName, text);
}

bool ExportLayerBoundaries(const LayeredModelForm& form, const std::string& fileName) {
  if (!Usable(form, fileName)) return false;
  const double o = form.Context.AxisOffset;
  std::string text;
  for (int i = 0; i < form.Layers.Length(); ++i) {
    const arofcomplexM outline = ClosedOutline(form, i);
    // The count includes the repeated first point: a last layer with 4 boundary nodes has 6
    // outline points and writes 7.
    text += std::to_string(outline.Length() + 1) + "\n";
    const auto point = [&](const complex& p) {
      text += DefaultRealText(p.re) + "," + DefaultRealText(-(p.im + o)) + "\n";
    };
    for (const complex& p : outline) point(p);
    point(outline[0]);
  }
  return platform::WriteFileReplacing(fileName, text);
}

Drawing LayersDxfDrawing(const LayeredModelForm& form, const LayersDxfAxes& axes,
                         const DxfScales& scales) {
  Drawing d;
  // The layers in the order the drawing lists them.
  for (const char* name : {"axises", "0", "labels"}) d.AddLayer(name);
  if (!form.Section || form.Section->XNodes.Length() < 2 || !LayeredModelFault(form.Layers).empty())
    return d;
  const ModelSectionData& s = *form.Section;
  const double o = form.Context.AxisOffset;
  const double u = scales.U, sh = scales.H, sv = scales.V;
  // Positions are rounded to whole canvas units before P scales them. With u * sh equal to 10, x
  // 12.34 becomes 123 and then 0.123 in the drawing.
  const auto xd = [&](double x) { return R(x * u * sh); };
  const auto yd = [&](double z) { return R((z + o) * u * sv); };

  d.SetCurrentLayer("0");
  for (int i = 0; i < form.Layers.Length(); ++i) {
    std::vector<Point> points;
    for (const complex& p : ClosedOutline(form, i)) points.push_back(P(xd(p.re), yd(p.im)));
    d.Polyline(points, true, 0x000000);
  }

  const double axisSpan = std::fabs(axes.LeftMaximum - axes.LeftMinimum);
  // Estimates a text's width as 0.6 of its height per character, so 4 characters at height 10 take
  // 24 units.
  const auto width = [](double size, const std::string& t) {
    return std::floor(0.6 * size * static_cast<double>(t.size()));
  };
  // A text whose left end is at `left`, its middle at canvas height `middle`.
  const auto text = [&](double left, double middle, double size, const std::string& t) {
    d.Text(P(left, middle + size / 2), size * kDxfFactor, t, 0x000000);
  };

  d.SetCurrentLayer("labels");
  if (axes.DrawLabels) {
    // Kind indexes the layer's Values, so it is held within 0 to 4.
    const int kind = std::clamp(axes.Kind, 0, 4);
    const double size = R(axisSpan * sv * u / 40);
    const double bottom = axes.LeftMaximum;
    const double x0 = s.XNodes[0], xN = s.XNodes[s.XNodes.High()];
    const int count = form.Layers.Length();
    for (int i = 0; i < count; ++i) {
      const arofdoubleM& values = form.Layers[i].Values[kind];
      const int n = values.Length();
      for (int j = 0; j < n; ++j) {
        const double x = ParameterNodeX(j, n, x0, xN);
        const double top =
            i == 0 ? form.SurfaceAt(x) : InterpolatePairs(form.Layers[i].Boundary, x);
        const double under =
            i + 1 < count ? InterpolatePairs(form.Layers[i + 1].Boundary, x) : bottom;
        // Both edges are cut at the bottom of the axis to keep the label in the visible part. A
        // layer from 20 to 50 over a bottom of 40 gets its label at 30.
        const double middle = (std::min(top, bottom) + std::min(under, bottom)) / 2;
        const std::string t = FormatValue(values[j], 1, true);
        const double w = width(size, t);
        // Labels are centred on their node, but the first starts at it and the last ends at it, so
        // that they do not stick out sideways. A single value stays centred.
        double left = xd(x) - std::floor(w / 2);
        if (n > 1 && j == 0) left = xd(x);
        if (n > 1 && j == n - 1) left = xd(x) - w;
        text(left, yd(middle), size, t);
      }
    }
  }

  d.SetCurrentLayer("axises");
  const double L = R(axisSpan * sv * u);
  const double tick = std::floor(L / 40);
  const double size = R(L / 32);
  const double yA = R(axes.XAxisZ * u * sv);
  for (double a : FinalMonotoneRun(axes.XLabels)) {
    const double x = R(a * u * sh);
    const std::string t = FormatValue(a, 0, true);
    d.Line(P(x, yA), P(x, yA + tick), 0x000000);
    // The text hangs below the tick. For an axis length of 1000 the tick is 25 and the size 31, so
    // the label spans 50 to 81 units below the axis line.
    text(x - std::floor(width(size, t) / 2), yA + 2 * tick + size / 2, size, t);
  }
  const double xA = R(axes.ZAxisX * u * sh);
  for (double a : FinalMonotoneRun(axes.ZLabels)) {
    // Labels on this axis are elevations, so the sign is turned for the downward canvas: with u *
    // sv equal to 10, label -5 lies at 50.
    const double y = R(-a * u * sv);
    const std::string t = FormatValue(a, 0, true);
    d.Line(P(xA, y), P(xA - tick, y), 0x000000);
    text(xA - tick - width(size, t), y, size, t);
  }
  return d;
}

}  // namespace qv
