/*
 * Builds the DXF drawing of a model section from data already gathered in ModelDxfInput. The scale
 * texts are parsed and the borehole records turned into plain columns by separate functions, and
 * ModelDxfDrawing then fills one layer after another, with SetCurrentLayer deciding where the
 * following shapes go. Model coordinates are scaled onto an integer grid with y downward, and P
 * flips and shrinks them to DXF units. The colour bar and the axis ticks are sized in the same
 * grid from the height of the depth range.
 */
#include "presentation/exports/model_dxf.h"

#include <algorithm>
#include <cmath>

#include "numeric/array_helpers.h"
#include "numeric/number_text.h"

namespace qv {
namespace {

using platform::dxf::Drawing;
using platform::dxf::Point;

constexpr double kFactor = 0.001;  // drawing units per DXF unit: 1000
constexpr int kMaxDecimals = 10;
constexpr int kBrushStyles = 8;  // solid, clear and the six line styles
constexpr const char* kLayers[] = {"0",       "mesh",     "contours", "isolines",
                                   "cutting", "colorbar", "boreholes"};

// To the nearest integer, halves to the even neighbour (the default rounding mode).
double R(double v) {
  // A NaN or infinite coordinate is placed at 0 instead of being passed on.
  return std::isfinite(v) ? std::nearbyint(v) : 0.0;
}

// A point of the integer drawing grid (y downward) as a DXF point.
Point P(double xd, double yd) {
  return {xd * kFactor + 0.0, -yd * kFactor + 0.0};  // + 0.0: no negative zero
}

std::vector<Point> Rect(double left, double top, double right, double bottom) {
  return {P(left, top), P(right, top), P(right, bottom), P(left, bottom)};
}

std::int32_t ColorAt(const std::vector<std::int32_t>& colors, int i) {
  return i >= 0 && i < static_cast<int>(colors.size()) ? colors[i] : 0;
}

}  // namespace

std::optional<DxfScales> DxfScalesOf(const std::string& horizontal, const std::string& vertical,
                                     const std::string& unitsPerMetre) {
  const double h = StrToValue(horizontal), v = StrToValue(vertical), u = StrToValue(unitsPerMetre);
  for (double s : {h, v, u})
    if (s == NoValue || !std::isfinite(s) || !(s > 0)) return std::nullopt;
  // The 1000 here and kFactor cancel: with 1 unit per metre at scale 1, a point at 5 m goes to
  // 5000 grid units and is written as 5, which leaves a resolution of 0.001.
  return DxfScales{h, v, u * 1000.0};
}

std::vector<DxfBoreholeColumn> DxfBoreholeColumns(const DynArray<carotagedata>& boreholes,
                                                  double xmin, double xmax,
                                                  const std::function<double(double)>& surface) {
  // The pattern codes, first met first, at most eight: their places are the styles.
  arofintM codes;
  // Boreholes that get no column below take part too, so a layer's style does not change with xmin
  // and xmax.
  for (const carotagedata& b : boreholes)
    for (int k = 0; k < b.layerPatterns.Length() && codes.Length() < kBrushStyles; ++k)
      if (std::find(codes.begin(), codes.end(), b.layerPatterns[k]) == codes.end())
        codes.Append(b.layerPatterns[k]);
  const double lo = std::min(xmin, xmax), hi = std::max(xmin, xmax);
  std::vector<DxfBoreholeColumn> columns;
  for (const carotagedata& b : boreholes) {
    if (b.displayKind == 0 || !(b.position >= lo && b.position <= hi)) continue;
    DxfBoreholeColumn c;
    c.Left = b.columnSpan.re;
    c.Right = b.columnSpan.im;
    // Without a usable drawn span the column is built around its position; columnWidth acts as a
    // half width in percent, so 2 on a range of 200 gives 4 to each side.
    if (!(c.Right > c.Left)) {
      const double h = (hi - lo) * b.columnWidth / 100.0;
      c.Left = b.position - h;
      c.Right = b.position + h;
    }
    const double head = surface ? surface(b.position) : 0.0;
    // Curve points are read in pairs, and a last point without a partner is dropped.
    for (int k = 0; 2 * k + 1 < b.curve.Length(); ++k) {
      c.Tops.push_back(head + b.curve[2 * k].re);
      c.Bottoms.push_back(head + b.curve[2 * k + 1].re);
      const std::int32_t bgr = 2 * k < b.layerColors.Length() ? b.layerColors[2 * k] : 0;
      // Swaps the red and blue bytes, since the stored colour has red lowest: 0x0000FF becomes
      // 0xFF0000.
      c.Colors.push_back(((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF));
      // IndexOfInt gives 0, solid, for a code not collected.
      c.Styles.push_back(
          2 * k < b.layerPatterns.Length() ? IndexOfInt(codes, b.layerPatterns[2 * k]) : 0);
    }
    columns.push_back(std::move(c));
  }
  return columns;
}

std::string ColorBarLabel(const arofdoubleM& levels, int index, double factor) {
  if (index < 0 || index >= levels.Length()) return {};
  const double level = levels[index];
  int decimals = 0;
  if (level != 0) {
    double delta = 0.0;
    if (index == 1 && levels.Length() > 2)
      delta = levels[2] - level;
    else if (index >= 1)
      delta = level - levels[index - 1];
    else if (levels.Length() > 1)
      delta = levels[1] - level;
    double magnitude = std::log10(std::fabs(level));
    // The finer of level and spacing sets the decimals: level 2 with spacing 0.5 has a magnitude
    // of about -0.3, floor -1, so one decimal. A zero spacing is skipped because its logarithm
    // would be minus infinity and win the minimum.
    if (delta != 0) magnitude = std::min(magnitude, std::log10(std::fabs(delta)));
    decimals = std::clamp(static_cast<int>(-std::floor(magnitude)), 0, kMaxDecimals);
  }
  return FormatFixed(level * factor, decimals, false);
}

Drawing ModelDxfDrawing(const ModelDxfInput& in, const DxfScales& s) {
  Drawing d;
  for (const char* name : kLayers) d.AddLayer(name);
  auto xd = [&](double x) { return R(x * s.U * s.H); };
  auto yd = [&](double z) { return R((z + in.a) * s.U * s.V); };
  const int nx = in.X.Length();
  const int nz = nx > 0 && in.NodeZ.Length() == nx ? in.NodeZ[0].Length() : 0;
  auto quad = [&](int i, int j) {
    return std::vector<Point>{
        P(xd(in.X[i]), yd(in.NodeZ[i][j])), P(xd(in.X[i + 1]), yd(in.NodeZ[i + 1][j])),
        P(xd(in.X[i + 1]), yd(in.NodeZ[i + 1][j + 1])), P(xd(in.X[i]), yd(in.NodeZ[i][j + 1]))};
  };
  bool meshFits = nx >= 2 && nz >= 2;
  // The cell corners read the next column at the same depth index, so columns of unequal length
  // leave both cell layers empty while the other layers are still drawn.
  for (int i = 0; meshFits && i < nx; ++i) meshFits = in.NodeZ[i].Length() == nz;
  // Cells, then their outlines.
  d.SetCurrentLayer("0");
  for (int i = 0; meshFits && i + 1 < nx; ++i)
    for (int j = 0; j + 1 < nz; ++j) {
      const std::int32_t color = i < static_cast<int>(in.CellColors.size()) &&
                                         j < static_cast<int>(in.CellColors[i].size())
                                     ? in.CellColors[i][j]
                                     : 0xFFFFFF;
      d.SolidHatch(quad(i, j), color);
    }
  d.SetCurrentLayer("mesh");
  for (int i = 0; meshFits && i + 1 < nx; ++i)
    for (int j = 0; j + 1 < nz; ++j) d.Polyline(quad(i, j), true, 0x000000);
  auto shape = [&](const DxfShape& sh) {
    std::vector<Point> points;
    for (const complex& p : sh.points) points.push_back(P(xd(p.re), yd(p.im)));
    return points;
  };
  d.SetCurrentLayer("contours");
  for (const DxfShape& area : in.ContourAreas) d.SolidHatch(shape(area), area.color);
  d.SetCurrentLayer("isolines");
  for (const DxfShape& line : in.Isolines) d.Polyline(shape(line), false, line.color);
  d.SetCurrentLayer("cutting");
  {
    std::vector<Point> points;
    // The second coordinate is already a negated depth, so a - p.im equals the depth plus a that
    // yd would use.
    for (const complex& p : in.Cutting) points.push_back(P(xd(p.re), R((in.a - p.im) * s.U * s.V)));
    d.Polyline(points, true);
  }
  d.SetCurrentLayer("colorbar");
  const double hb = R(std::fabs(in.ZMax - in.ZMin) * s.U * s.V);
  const double w = std::floor(hb / 20);
  const double y1 = yd(in.ZMin);
  // The bar starts one bar width right of the section: a height of 10000 gives w = 500, so it
  // spans 500 to 1000 beyond XMax, and ten levels give a font size of 500.
  const double xl = R(in.XMax * s.U * s.H + w), xr = xl + w;
  const int n = std::min<int>(in.Levels.Length(), static_cast<int>(in.LevelColors.size()));
  const double fontSize = n > 0 ? R(hb / n / 2) : R(hb / 40);
  const double th = R(fontSize * 1.6);
  auto text = [&](double left, double top, const std::string& t, std::int32_t color) {
    d.Text(P(left, top + fontSize), fontSize * kFactor, t, color);
  };
  // Text width is estimated at 0.6 of the font size per character, as the labels are placed
  // without measuring a font.
  auto width = [&](const std::string& t) { return std::floor(0.6 * fontSize * t.size()); };
  if (n > 0 && hb > 0) {
    const double h = hb / n;
    std::int32_t pen = 0x000000;
    for (int i = 0; i < n; ++i) {
      const double top = R(i * h + y1);
      // Rows run from the last level at the top to the first at the bottom, so the line above row
      // i carries level n - i; with n = 5, row 1 has fill 3 and label 4. The top edge gets no
      // label.
      if (i >= 1) {
        pen = ColorAt(in.LineColors, n - i);
        d.Line(P(xr, top), P(xr + std::floor(w / 10), top), pen);
        text(xr + 2 * std::floor(w / 10), R(i * h + y1 - th / 2.0),
             ColorBarLabel(in.Levels, n - i, in.LabelFactor), pen);
      }
      const auto rect = Rect(xl, top, xr, R((i + 1) * h + y1));
      d.SolidHatch(rect, ColorAt(in.LevelColors, n - 1 - i));
      d.Polyline(rect, true, pen);
    }
    d.Polyline(Rect(xl, y1, xr, y1 + hb), true, 0x000000);
  }
  // Axis ticks and labels.
  const double tick = std::floor(hb / 40);
  const double y0 = yd(in.ZMax);
  for (double v : in.XLabels) {
    const double x = R(v * s.U * s.H);
    const std::string t = FormatValue(v, 0, true);
    d.Line(P(x, y0), P(x, y0 + tick), 0x000000);
    text(x - std::fabs(std::floor(width(t) / 2)), y0 + 2 * tick, t, 0x000000);
  }
  const double x0 = R(in.XMin * s.U * s.H);
  for (double v : in.ZLabels) {
    // Labels are elevations, the negative of z plus a, so negating v alone gives the same height
    // as yd; at the default scales a label of -5 lies at 5000.
    const double y = R(-v * s.U * s.V);
    const std::string t = FormatValue(v, 0, true);
    d.Line(P(x0, y), P(x0 - tick, y), 0x000000);
    text(x0 - tick - width(t), y, t, 0x000000);
  }
  // Borehole columns: each layer a rectangle with a black outline, filled by its style.
  d.SetCurrentLayer("boreholes");
  using Lines = platform::dxf::Drawing::HatchLines;
  constexpr Lines kLines[] = {Lines::Horizontal,       Lines::Vertical, Lines::ForwardDiagonal,
                              Lines::BackwardDiagonal, Lines::Cross,    Lines::DiagonalCross};
  for (const DxfBoreholeColumn& c : in.Boreholes) {
    const double left = xd(c.Left), right = xd(c.Right);
    // About six hatch lines across the column.
    const double spacing = std::fabs(right - left) * kFactor / 6.0;
    for (size_t k = 0; k < c.Tops.size() && k < c.Bottoms.size(); ++k) {
      const double top = yd(c.Tops[k]), bottom = yd(c.Bottoms[k]);
      const auto rect = Rect(left, top, right, bottom);
      const std::int32_t color = k < c.Colors.size() ? c.Colors[k] : 0;
      const int style = k < c.Styles.size() ? c.Styles[k] : 0;
      const bool area = top != bottom && left != right;  // else its outline only
      // Style 1, clear, matches neither branch and leaves the outline alone; styles 2 to 7 map to
      // entries 0 to 5 of kLines.
      if (area && style == 0)
        d.SolidHatch(rect, color);
      else if (area && style >= 2 && style < kBrushStyles)
        d.LineHatch(rect, color, kLines[style - 2], spacing);
      d.Polyline(rect, true, 0x000000);
    }
  }
  return d;
}

}  // namespace qv
