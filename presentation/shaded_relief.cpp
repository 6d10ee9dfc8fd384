/*
 * Turns a model grid into a grey relief picture and, separately, embosses an existing picture. For
 * the relief, cell values become node values, the depth rows are refined, spline slopes are taken
 * in pixel units, and four directional shades are blended by their spread and stretched to grey
 * levels. Those levels are then painted as textured triangles at the nodes' picture positions. The
 * section's depth nodes are swapped for the refined ones during this work, and a guard puts them
 * back.
 */
#include "presentation/shaded_relief.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "numeric/interpolation.h"
#include "presentation/contour_grid_smoothing.h"
#include "presentation/node_grids.h"
#include "sections/model_section_data.h"

namespace qv {

namespace {

constexpr double kPi = std::numbers::pi;

// Rejects NaN, infinities and the NoValue marker, so that spreads, midpoints and grey limits rest
// on real values alone.
bool Usable(double v) {
  return std::isfinite(v) && v != NoValue;
}

ararofdoubleM NewGrid(int columns, int rows) {
  return MakeMatrix<arofdoubleM>(columns, rows);
}

// The derivative of the Akima spline through (u[k], v[k]) at every node.
arofdoubleM NodeDerivatives(const arofdoubleM& u, const arofdoubleM& v) {
  const arofdoubleM table = BuildAkimaSpline(u, v, u.Length());
  arofdoubleM d(u.Length());
  for (int k = 0; k < u.Length(); ++k) {
    // Slopes under 1e-12 become exactly zero because NodeShade compares the gradients with zero to
    // choose the aspect.
    const double g = AkimaSplineDerivative(table, u[k]);
    d[k] = std::fabs(g) < 1e-12 ? 0.0 : g;
  }
  return d;
}

// Restores a section's depth nodes when the shading leaves, however it leaves.
class DepthNodesGuard {
 public:
  // Must be constructed before the depth nodes are replaced, since it saves what it finds. It
  // holds a reference, so the section has to outlive it.
  explicit DepthNodesGuard(ModelSectionData& section)
      : section_(section), saved_(section.ZNodes), last_(section.LastRow) {}
  ~DepthNodesGuard() {
    section_.ZNodes = saved_;
    section_.LastRow = last_;
  }
  // A copy would restore the section a second time, possibly after later changes.
  DepthNodesGuard(const DepthNodesGuard&) = delete;
  DepthNodesGuard& operator=(const DepthNodesGuard&) = delete;

 private:
  ModelSectionData& section_;
  arofdoubleM saved_;
  std::int32_t last_;
};

}  // namespace

double ArcTan2(double y, double x) {
  if (x > 0.0) return std::atan(y / x);
  // The arctangent alone covers only the right half-plane, so π is added or subtracted here: (y,
  // x) = (1, -1) gives -π/4 + π = 3π/4. With y = 0 the result is +π.
  if (x < 0.0) return y >= 0.0 ? std::atan(y / x) + kPi : std::atan(y / x) - kPi;
  if (y > 0.0) return kPi / 2.0;
  if (y < 0.0) return -kPi / 2.0;
  return 0.0;
}

double NodeShade(double gx, double gz, double azimuthDegrees) {
  const double zenith = (90.0 - kShadeAltitude) * kPi / 180.0;
  // Converts a clockwise azimuth from north into a counterclockwise angle from the x axis: 315
  // becomes 135, and 360 becomes 90. One subtraction of 360 is enough for azimuths from 0 to 360.
  double a = 360.0 - azimuthDegrees + 90.0;
  if (a >= 360.0) a -= 360.0;
  a = a * kPi / 180.0;
  // With the exaggeration of 100, a gradient of 0.01 per pixel already counts as a 45° slope.
  const double slope = std::atan(kSlopeExaggeration * std::sqrt(gx * gx + gz * gz));
  double aspect = 0.0;
  // The aspect is brought into 0 to 2π. With both gradients zero it stays 0, which has no effect
  // because the sine of the slope is then 0 too.
  if (gx != 0.0) {
    aspect = ArcTan2(gz, -gx);
    if (aspect < 0.0) aspect += 2.0 * kPi;
  } else if (gz > 0.0) {
    aspect = kPi / 2.0;
  } else if (gz < 0.0) {
    aspect = 3.0 * kPi / 2.0;
  }
  // At a 45° slope the result is about 240 facing the light and about -87 facing away, so callers
  // must expect values outside a byte's range.
  return 255.0 * (std::cos(zenith) * std::cos(slope) +
                  std::sin(zenith) * std::sin(slope) * std::cos(a - aspect));
}

std::array<double, 4> ShadeWeights(const std::array<ararofdoubleM, 4>& shades) {
  std::array<double, 4> w{};
  double sum = 0.0;
  for (std::size_t k = 0; k < shades.size(); ++k) {
    double squares = 0.0;
    int count = 0;
    for (const arofdoubleM& column : shades[k])
      for (double v : column) {
        if (!Usable(v)) continue;
        squares += (v - kShadeSpreadCentre) * (v - kShadeSpreadCentre);
        ++count;
      }
    w[k] = count > 0 ? std::sqrt(squares / count) : 0.0;
    sum += w[k];
  }
  // Four grids without any spread (or without nodes) count alike.
  if (!(sum > 0.0) || !std::isfinite(sum)) return {0.25, 0.25, 0.25, 0.25};
  // Spreads of 10, 20, 30 and 40 become weights 0.1, 0.2, 0.3 and 0.4, so the light direction that
  // shows the most relief dominates.
  for (double& v : w) v /= sum;
  return w;
}

RefinedNodeGrid RefineDepthRows(const ararofdoubleM& nodes, const arofdoubleM& depths,
                                bool logarithmic) {
  RefinedNodeGrid out;
  const int rows = depths.Length();
  if (rows == 0) return out;
  const int refined = 2 * rows - 1;
  out.depths = arofdoubleM(refined);
  for (int j = 0; j < rows; ++j) {
    // Original rows land on even indexes and midpoints on odd ones: depths 0, 2, 6 become 0, 1, 2,
    // 4, 6. Values follow the same layout.
    out.depths[2 * j] = depths[j];
    if (j + 1 < rows) out.depths[2 * j + 1] = 0.5 * (depths[j] + depths[j + 1]);
  }
  const auto middle = [logarithmic](double a, double b) {
    // A gap next to a usable value takes that value; between two gaps the midpoint stays unusable.
    if (!Usable(a) || !Usable(b)) return Usable(a) ? a : b;
    // The logarithmic midpoint of 10 and 1000 is 100 rather than 505. If either value is not
    // positive, the arithmetic mean is used instead.
    if (logarithmic && a > 0.0 && b > 0.0) return std::exp(0.5 * (std::log(a) + std::log(b)));
    return 0.5 * (a + b);
  };
  out.values = NewGrid(nodes.Length(), refined);
  for (int i = 0; i < nodes.Length(); ++i) {
    const arofdoubleM& column = nodes[i];
    const int n = std::min(rows, column.Length());
    for (int j = 0; j < n; ++j) {
      out.values[i][2 * j] = column[j];
      if (j + 1 < n) out.values[i][2 * j + 1] = middle(column[j], column[j + 1]);
    }
  }
  return out;
}

ararofdoubleM ShadeGrid(const ShadeGridInput& input) {
  const int nx = input.x.Length();
  const int nz = input.z.Length();
  ararofdoubleM g = input.nodes;
  if (input.smooth)
    g = SmoothGridForContours(g, ContourGridHook(g), input.logarithmic, input.smoothness);
  // The limits are widened a little before clamping: with 11 and 100, a node of 500 is shaded as
  // 110, so extreme values cannot dominate the relief.
  const double lo = input.low / 1.1;
  const double hi = input.high * 1.1;
  ararofdoubleM values = NewGrid(nx, nz);
  for (int i = 0; i < nx; ++i)
    for (int j = 0; j < nz; ++j) {
      double v = i < g.Length() && j < g[i].Length() ? g[i][j] : NoValue;
      v = std::max(std::min(v, hi), lo);
      // Logarithms make slopes depend on ratios, so a step from 10 to 20 counts like one from 100
      // to 200.
      values[i][j] = input.logarithmic ? (v > 0.0 ? std::log(v) : NoValue) : v;
    }

  // The slopes are taken in pixels, so the relief looks the same at any axis scale.
  const double xSpan = nx > 0 ? input.x[nx - 1] - input.x[0] : 0.0;
  const double zSpan = nz > 0 ? input.z[nz - 1] - input.z[0] : 0.0;
  arofdoubleM xp(nx), zp(nz);
  // The span is a divisor, so the nodes must cover more than zero length. The origin is not
  // subtracted because a constant offset does not change a derivative.
  for (int i = 0; i < nx; ++i) xp[i] = input.x[i] * input.xAxisPixels / xSpan;
  for (int j = 0; j < nz; ++j) zp[j] = input.z[j] * input.zAxisPixels / zSpan;

  ararofdoubleM gx = NewGrid(nx, nz), gz = NewGrid(nx, nz);
  for (int i = 0; i < nx; ++i) {
    const arofdoubleM d = NodeDerivatives(zp, values[i]);
    for (int j = 0; j < nz; ++j) gz[i][j] = d[j];
  }
  // Grids are stored by x column, so each depth row is gathered into a temporary array before its
  // spline is built.
  for (int j = 0; j < nz; ++j) {
    arofdoubleM row(nx);
    for (int i = 0; i < nx; ++i) row[i] = values[i][j];
    const arofdoubleM d = NodeDerivatives(xp, row);
    for (int i = 0; i < nx; ++i) gx[i][j] = d[i];
  }

  std::array<ararofdoubleM, 4> shades;
  for (std::size_t k = 0; k < kShadeAzimuths.size(); ++k) {
    shades[k] = NewGrid(nx, nz);
    for (int i = 0; i < nx; ++i)
      for (int j = 0; j < nz; ++j)
        shades[k][i][j] = NodeShade(gx[i][j], gz[i][j], kShadeAzimuths[k]);
  }
  // Weights and shades share the index k, so the blend below depends on both keeping the azimuth
  // order.
  const std::array<double, 4> w = ShadeWeights(shades);
  ararofdoubleM shade = NewGrid(nx, nz);
  for (int i = 0; i < nx; ++i)
    for (int j = 0; j < nz; ++j) {
      double s = 0.0;
      for (std::size_t k = 0; k < w.size(); ++k) s += w[k] * shades[k][i][j];
      shade[i][j] = s;
    }
  // This pass is linear even for resistivity, because shades are not logarithmic quantities and
  // can be negative.
  if (input.smooth) shade = SmoothGridForContours(shade, ContourGridHook(shade), false, 1);

  double m = 0.0, M = 0.0;
  bool any = false;
  for (const arofdoubleM& column : shade)
    for (double v : column) {
      if (!Usable(v)) continue;
      m = any ? std::min(m, v) : v;
      M = any ? std::max(M, v) : v;
      any = true;
    }
  // A range below 0.1 is treated as flat; stretching it would magnify tiny differences and divide
  // by almost nothing.
  const bool flat = !any || std::fabs(M - m) < 0.1;
  for (int i = 0; i < nx; ++i)
    for (int j = 0; j < nz; ++j) {
      const double v = shade[i][j];
      // The lowest shade maps to 5 and the highest to 239: with limits -40 and 200, a shade of 80
      // gives 0.5 · 234 + 5 = 122. Unusable nodes get 239.
      shade[i][j] = flat || !Usable(v) ? 239.0 : std::max(0.0, (v - m) / (M - m) * 234.0 + 5.0);
    }
  return shade;
}

void FillShadedQuads(RasterImage& image, const ararofdoubleM& levels, const PixelGrid& pixels) {
  arofintM grey(256);
  // The same byte goes into all three colour channels, so 128 becomes 0x808080.
  for (int v = 0; v < 256; ++v) grey[v] = v | (v << 8) | (v << 16);
  const int nx = std::min(levels.Length(), pixels.Length());
  // The texel of a corner is its level rounded, so the grey between the corners is
  // the interpolated level.
  const auto corner = [&](int i, int j) {
    const double level = std::clamp(std::nearbyint(levels[i][j]), 0.0, 255.0);
    const PixelPoint p = pixels[i][j];
    // The added half aims at the middle of the texel, so level 100 samples entry 100 and not the
    // edge shared with entry 99.
    return RasterCorner{p.x, p.y, (level + 0.5) / 256.0, 1.0};
  };
  for (int i = 0; i + 1 < nx; ++i) {
    // The shortest of the four columns sets the limit, so every corner of a quad exists in both
    // grids.
    const int nz = std::min(
        {levels[i].Length(), levels[i + 1].Length(), pixels[i].Length(), pixels[i + 1].Length()});
    for (int j = 0; j + 1 < nz; ++j) {
      const RasterCorner a = corner(i, j), b = corner(i + 1, j), c = corner(i + 1, j + 1),
                         d = corner(i, j + 1);
      // Both triangles share the diagonal from a to c and together cover the quad.
      DrawTexturedTriangle(image, a, b, c, grey);
      DrawTexturedTriangle(image, a, c, d, grey);
    }
  }
}

std::optional<RasterImage> ShadedRelief(ModelSectionData& section,
                                        const ShadedReliefRequest& request, std::string& error) {
  error.clear();
  const int nx = section.XNodes.Length();
  const int nz = section.ZNodes.Length();
  // The layer holds cells, one fewer than the nodes in each direction. The emptiness test comes
  // first because the shape test reads layer 0.
  if (nx < 2 || nz < 2 || section.ValueLayers.IsEmpty() ||
      !GridHasShape(section.ValueLayers[0], nx - 1, nz - 1) || request.width <= 0 ||
      request.height <= 0) {
    error = "There is no model to shade.";
    return std::nullopt;
  }
  // Has to run before the depth nodes are swapped, while they still match the layer's cells.
  const ararofdoubleM nodes =
      CellsToNodes(section.ValueLayers[0], section.XNodes, section.ZNodes, request.resistivity);
  // Three depth nodes become five rows, the fewest the spline accepts; the x nodes are not refined
  // and must already number five.
  const RefinedNodeGrid refined = RefineDepthRows(nodes, section.ZNodes, request.resistivity);

  DepthNodesGuard guard(section);
  section.ZNodes = refined.depths;
  // The index of the last cell row between the new nodes: five depths bound four rows, numbered 0
  // to 3.
  section.LastRow = refined.depths.Length() - 2;

  ShadeGridInput input;
  input.nodes = refined.values;
  input.x = section.XNodes;
  input.z = refined.depths;
  input.xAxisPixels = request.xAxisPixels;
  input.zAxisPixels = request.zAxisPixels;
  input.logarithmic = request.resistivity;
  input.smooth = request.smooth;
  input.smoothness = request.smoothness;
  input.low = request.low;
  input.high = request.high;
  ararofdoubleM levels;
  try {
    levels = ShadeGrid(input);
  } catch (const std::invalid_argument& e) {
    // Only the spline's refusal is turned into a message; other exceptions pass through, and the
    // guard still restores the section.
    error = e.what();
    return std::nullopt;
  }

  const double xRange = section.XMax - section.XMin;
  const double zRange = section.ZMax - section.ZMin;
  // Written as a negated comparison so that a NaN extent is refused too, before it is used as a
  // divisor.
  if (!(xRange > 0.0) || !(zRange > 0.0)) {
    error = "There is no model to shade.";
    return std::nullopt;
  }
  const int rows = refined.depths.Length();
  PixelGrid pixels(nx);
  // Node positions scale with the section's extent: from 0 to 100 over a width of 800, x = 25
  // falls on pixel 200. NodeZ is called with refined row indexes, so the swapped depth nodes must
  // still be in place.
  for (int i = 0; i < nx; ++i) {
    pixels[i] = DynArray<PixelPoint>(rows);
    for (int j = 0; j < rows; ++j)
      pixels[i][j] = {(section.XNodes[i] - section.XMin) / xRange * request.width,
                      (section.NodeZ(i, j) - section.ZMin) / zRange * request.height};
  }
  RasterImage image;
  // Pixels that no quad covers stay white.
  image.Reset(request.width, request.height, 0xFFFFFF);
  FillShadedQuads(image, levels, pixels);
  return image;
}

void ReliefFilter(RasterImage& image) {
  constexpr int r = 2;
  const int W = image.Width, H = image.Height;
  if (W < 2 * r + 1 || H < 2 * r + 1 ||
      image.Rgb.size() < static_cast<std::size_t>(W) * static_cast<std::size_t>(H) * 3)
    return;
  // Pixels lie row by row with three bytes each. Widening to size_t before multiplying avoids int
  // overflow on large pictures.
  const auto at = [W](int x, int y, int c) {
    return (static_cast<std::size_t>(y) * static_cast<std::size_t>(W) +
            static_cast<std::size_t>(x)) *
               3 +
           static_cast<std::size_t>(c);
  };
  // This refers to the picture itself, so nothing may be written to it until both passes have
  // finished reading.
  const std::vector<std::uint8_t>& src = image.Rgb;
  const auto white = [&](int x, int y) {
    return src[at(x, y, 0)] == 255 && src[at(x, y, 1)] == 255 && src[at(x, y, 2)] == 255;
  };

  std::vector<std::uint8_t> embossed(src.size());
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      for (int c = 0; c < 3; ++c) {
        if (white(x, y)) {
          embossed[at(x, y, c)] = 255;
          continue;
        }
        // Sums the differences between lower-right and upper-left neighbours at distances 1 and 2.
        // Values 110 and 120 against 90 and 80 give s = 60 and a level of 158, while an even area
        // gives 128. Clamped coordinates only keep reads inside the picture, as border results are
        // replaced below.
        int s = 0;
        for (int d = 1; d <= r; ++d)
          s += src[at(std::min(x + d, W - 1), std::min(y + d, H - 1), c)] -
               src[at(std::max(x - d, 0), std::max(y - d, 0), c)];
        embossed[at(x, y, c)] =
            static_cast<std::uint8_t>(std::clamp(std::nearbyint(s / 2.0 + 128.0), 0.0, 255.0));
      }

  // The border repeats the nearest pixel r away from the edges.
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      if (x >= r && x <= W - r - 1 && y >= r && y <= H - r - 1) continue;
      // The source of each copy is an inner pixel, which this loop never changes, so the order of
      // copying does not matter.
      const int cx = std::clamp(x, r, W - r - 1), cy = std::clamp(y, r, H - r - 1);
      for (int c = 0; c < 3; ++c) embossed[at(x, y, c)] = embossed[at(cx, cy, c)];
    }

  std::vector<std::uint8_t> result = src;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      // White is judged on the source, so border pixels overwritten above still stay white. White
      // neighbours do enter the means of other pixels as 255.
      if (white(x, y)) continue;
      for (int c = 0; c < 3; ++c) {
        int sum = 0, count = 0;
        for (int v = std::max(y - 1, 0); v <= std::min(y + 1, H - 1); ++v)
          for (int u = std::max(x - 1, 0); u <= std::min(x + 1, W - 1); ++u) {
            sum += embossed[at(u, v, c)];
            // Counting the neighbours keeps the mean right at the edges, where a corner has four
            // and an edge pixel six instead of nine.
            ++count;
          }
        result[at(x, y, c)] = static_cast<std::uint8_t>(std::nearbyint(double(sum) / count));
      }
    }
  image.Rgb = std::move(result);
}

}  // namespace qv
