#include "sections/triangle_raster.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qv {
namespace {

constexpr int kSubpixelBits = 8;
constexpr std::int64_t kSubpixels = std::int64_t{1} << kSubpixelBits;
constexpr double kFarthest = 2097152.0;  // 2^21 pixels: keeps the edge products in range

struct FixedCorner {
  std::int64_t x;
  std::int64_t y;
  double t;
  double a;
};

bool ToFixed(const RasterCorner& c, FixedCorner& f) {
  if (!std::isfinite(c.X) || !std::isfinite(c.Y) || std::fabs(c.X) > kFarthest ||
      std::fabs(c.Y) > kFarthest || !std::isfinite(c.T) || !std::isfinite(c.A))
    return false;
  f.x = std::llround(c.X * kSubpixels);
  f.y = std::llround(c.Y * kSubpixels);
  f.t = c.T;
  f.a = c.A;
  return true;
}

// Floor division for a positive divisor.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// One edge from p to q: E(s) = (q - p) × (s - p), positive inside a triangle whose
// corners run so that its area is positive.
struct Edge {
  std::int64_t dx, dy;
  std::int64_t px, py;
  std::int64_t bias;  // 0 when the edge owns the centres lying on it, else 1

  Edge(const FixedCorner& p, const FixedCorner& q)
      : dx(q.x - p.x), dy(q.y - p.y), px(p.x), py(p.y) {
    // With y downward and the inside on the positive side, a top edge runs to the
    // right (dy = 0, dx > 0) and a left edge runs upward (dy < 0).
    const bool topLeft = dy < 0 || (dy == 0 && dx > 0);
    bias = topLeft ? 0 : 1;
  }
  std::int64_t At(std::int64_t sx, std::int64_t sy) const {
    return dx * (sy - py) - dy * (sx - px);
  }
};

// Walks the pixels whose centres the triangle covers and calls shade(pixel, w0, w1,
// w2, inverseArea) for each, with pixel pointing at its three bytes and w_k the
// unnormalised barycentric weight of corner k (of the corners as reordered in p).
template <class Shade>
void RasterTriangle(RasterImage& image, FixedCorner (&p)[3], Shade&& shade) {
  std::int64_t area = Edge(p[0], p[1]).At(p[2].x, p[2].y);
  if (area == 0) return;
  if (area < 0) {
    std::swap(p[1], p[2]);
    area = -area;
  }
  // Edge k lies opposite corner k, so its value is corner k's barycentric weight.
  const Edge e0(p[1], p[2]), e1(p[2], p[0]), e2(p[0], p[1]);

  const std::int64_t half = kSubpixels / 2;
  const std::int64_t xmin = std::min({p[0].x, p[1].x, p[2].x});
  const std::int64_t xmax = std::max({p[0].x, p[1].x, p[2].x});
  const std::int64_t ymin = std::min({p[0].y, p[1].y, p[2].y});
  const std::int64_t ymax = std::max({p[0].y, p[1].y, p[2].y});
  // Pixels whose centres lie within the bounding box, clipped to the picture.
  const std::int64_t i0 = std::max<std::int64_t>(0, -FloorDiv(half - xmin, kSubpixels));
  const std::int64_t i1 =
      std::min<std::int64_t>(image.Width - 1, FloorDiv(xmax - half, kSubpixels));
  const std::int64_t j0 = std::max<std::int64_t>(0, -FloorDiv(half - ymin, kSubpixels));
  const std::int64_t j1 =
      std::min<std::int64_t>(image.Height - 1, FloorDiv(ymax - half, kSubpixels));
  if (i0 > i1 || j0 > j1) return;

  const double inverseArea = 1.0 / static_cast<double>(area);
  const std::int64_t step0 = -e0.dy * kSubpixels, step1 = -e1.dy * kSubpixels,
                     step2 = -e2.dy * kSubpixels;
  const std::int64_t sx0 = i0 * kSubpixels + half;
  for (std::int64_t j = j0; j <= j1; ++j) {
    const std::int64_t sy = j * kSubpixels + half;
    std::int64_t w0 = e0.At(sx0, sy), w1 = e1.At(sx0, sy), w2 = e2.At(sx0, sy);
    std::uint8_t* row =
        image.Rgb.data() + (static_cast<std::size_t>(j) * static_cast<std::size_t>(image.Width) +
                            static_cast<std::size_t>(i0)) *
                               3;
    for (std::int64_t i = i0; i <= i1; ++i, w0 += step0, w1 += step1, w2 += step2, row += 3) {
      if (w0 < e0.bias || w1 < e1.bias || w2 < e2.bias) continue;
      shade(row, static_cast<double>(w0), static_cast<double>(w1), static_cast<double>(w2),
            inverseArea);
    }
  }
}

int Texel(double t, int texels) {
  return std::clamp(static_cast<int>(std::floor(t * texels)), 0, texels - 1);
}

// texel · a + pixel · (1 - a), rounded half up (both terms are non-negative).
std::uint8_t Mix(int texel, int pixel, double a) {
  return static_cast<std::uint8_t>(texel * a + pixel * (1.0 - a) + 0.5);
}

}  // namespace

void RasterImage::Reset(int width, int height, std::int32_t color) {
  Width = std::max(width, 0);
  Height = std::max(height, 0);
  Rgb.resize(static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height) * 3);
  const std::uint8_t r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
  for (std::size_t i = 0; i < Rgb.size(); i += 3) {
    Rgb[i] = r;
    Rgb[i + 1] = g;
    Rgb[i + 2] = b;
  }
}

std::int32_t RasterImage::Pixel(int x, int y) const {
  const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) +
                         static_cast<std::size_t>(x)) *
                        3;
  return Rgb[i] | (Rgb[i + 1] << 8) | (Rgb[i + 2] << 16);
}

void DrawTexturedTriangle(RasterImage& image, const RasterCorner& a, const RasterCorner& b,
                          const RasterCorner& c, const arofintM& texture) {
  const int texels = texture.Length();
  if (texels == 0 || image.Width == 0 || image.Height == 0) return;
  FixedCorner p[3];
  if (!ToFixed(a, p[0]) || !ToFixed(b, p[1]) || !ToFixed(c, p[2])) return;
  RasterTriangle(image, p, [&](std::uint8_t* pixel, double w0, double w1, double w2, double inv) {
    const double t = (w0 * p[0].t + w1 * p[1].t + w2 * p[2].t) * inv;
    const std::int32_t color = texture[Texel(t, texels)];
    pixel[0] = color & 0xFF;
    pixel[1] = (color >> 8) & 0xFF;
    pixel[2] = (color >> 16) & 0xFF;
  });
}

void DrawBlendedTriangle(RasterImage& image, const RasterCorner& a, const RasterCorner& b,
                         const RasterCorner& c, const arofintM& texture) {
  const int texels = texture.Length();
  if (texels == 0 || image.Width == 0 || image.Height == 0) return;
  FixedCorner p[3];
  if (!ToFixed(a, p[0]) || !ToFixed(b, p[1]) || !ToFixed(c, p[2])) return;
  RasterTriangle(image, p, [&](std::uint8_t* pixel, double w0, double w1, double w2, double inv) {
    const double t = (w0 * p[0].t + w1 * p[1].t + w2 * p[2].t) * inv;
    const double opacity = std::clamp((w0 * p[0].a + w1 * p[1].a + w2 * p[2].a) * inv, 0.0, 1.0);
    const std::int32_t color = texture[Texel(t, texels)];
    pixel[0] = Mix(color & 0xFF, pixel[0], opacity);
    pixel[1] = Mix((color >> 8) & 0xFF, pixel[1], opacity);
    pixel[2] = Mix((color >> 16) & 0xFF, pixel[2], opacity);
  });
}

}  // namespace qv
