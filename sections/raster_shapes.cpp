/*
 * Draws into the three-bytes-per-pixel buffer of a RasterImage. Lines and the slanted sides of
 * quads take their coordinates from the same edge helper, so the two agree pixel for pixel. The
 * lowest-level write has no bounds check, so callers settle the bounds first, by a test per pixel
 * or by clamping their loop ranges.
 */
#include "sections/raster_shapes.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace qv {
namespace {

// Plain integer division truncates toward zero; this rounds down for negative a as well, so -3
// over 2 gives -2. b must be positive.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The coordinate at `at` along the edge from (a0, b0) to (a1, b1) (a0 != a1): b0 +
// (b1 - b0)·(at - a0)/(a1 - a0), rounded half up exactly.
int OnEdge(int a0, int b0, int a1, int b1, int at) {
  // Ordering the ends makes the divisor positive, as FloorDiv needs.
  if (a0 > a1) {
    std::swap(a0, a1);
    std::swap(b0, b1);
  }
  const std::int64_t num = static_cast<std::int64_t>(b1 - b0) * (at - a0);
  const std::int64_t den = a1 - a0;
  // This is floor(num / den + 1/2), doubled to stay in integers: from (0, 0) to (2, 1) at 1 it
  // takes 4 / 4 = 1, and from (0, 0) to (2, -1) it takes 0 / 4 = 0.
  return static_cast<int>(b0 + FloorDiv(2 * num + den, 2 * den));
}

void Put(std::uint8_t* p, std::int32_t color) {
  p[0] = color & 0xFF;
  p[1] = (color >> 8) & 0xFF;
  p[2] = (color >> 16) & 0xFF;
}

std::uint8_t* At(RasterImage& image, int x, int y) {
  return image.Rgb.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.Width) +
                             static_cast<std::size_t>(x)) *
                                3;
}

}  // namespace

void SetRasterPixel(RasterImage& image, int x, int y, std::int32_t color) {
  if (x < 0 || y < 0 || x >= image.Width || y >= image.Height) return;
  Put(At(image, x, y), color);
}

void DrawRasterLine(RasterImage& image, int x0, int y0, int x1, int y1, std::int32_t color) {
  if (image.Width == 0 || image.Height == 0) return;
  const long long dx = std::llabs(static_cast<long long>(x1) - x0);
  const long long dy = std::llabs(static_cast<long long>(y1) - y0);
  if (dx >= dy) {
    // Only the columns inside the picture are walked: a line may reach far out.
    const int from = std::max(std::min(x0, x1), 0);
    const int to = std::min(std::max(x0, x1), image.Width - 1);
    // With dx 0 here, dy is 0 too: a single point, for which OnEdge would divide by zero.
    for (int x = from; x <= to; ++x)
      SetRasterPixel(image, x, dx == 0 ? y0 : OnEdge(x0, y0, x1, y1, x), color);
  } else {
    const int from = std::max(std::min(y0, y1), 0);
    const int to = std::min(std::max(y0, y1), image.Height - 1);
    // x and y trade places in OnEdge; dy exceeds dx here, so the divisor cannot be zero.
    for (int y = from; y <= to; ++y) SetRasterPixel(image, OnEdge(y0, x0, y1, x1, y), y, color);
  }
}

bool HatchInk(int x, int y) {
  // Diagonal lines four pixels apart.
  return ((static_cast<unsigned>(x) + static_cast<unsigned>(y)) & 3u) == 0;
}

void FillCellQuad(RasterImage& image, int xl, int xr, int tl, int tr, int bl, int br,
                  std::int32_t fill, bool hatched, std::int32_t hatchColor, std::int32_t pen) {
  if (image.Width == 0 || image.Height == 0) return;
  if (xl > xr) {
    std::swap(xl, xr);
    std::swap(tl, tr);
    std::swap(bl, br);
  }
  const int from = std::max(xl, 0), to = std::min(xr, image.Width - 1);
  for (int x = from; x <= to; ++x) {
    // A quad one column wide has no slope to follow, so its left heights are used directly.
    int top = xl == xr ? tl : OnEdge(xl, tl, xr, tr, x);
    int bottom = xl == xr ? bl : OnEdge(xl, bl, xr, br, x);
    if (top > bottom) std::swap(top, bottom);
    top = std::max(top, 0);
    bottom = std::min(bottom, image.Height - 1);
    for (int y = top; y <= bottom; ++y)
      Put(At(image, x, y), hatched && HatchInk(x, y) ? hatchColor : fill);
  }
  // The outline comes after the fill, which would otherwise cover it.
  if (pen == kNoPen) return;
  DrawRasterLine(image, xl, tl, xr, tr, pen);
  DrawRasterLine(image, xr, tr, xr, br, pen);
  DrawRasterLine(image, xr, br, xl, bl, pen);
  DrawRasterLine(image, xl, bl, xl, tl, pen);
}

RasterImage CopyRasterRect(const RasterImage& image, const PixelRect& rect) {
  RasterImage part;
  part.Reset(std::max(rect.Width(), 0), std::max(rect.Height(), 0), 0);
  for (int y = 0; y < part.Height; ++y)
    for (int x = 0; x < part.Width; ++x) {
      const int sx = rect.Left + x, sy = rect.Top + y;
      if (sx >= 0 && sy >= 0 && sx < image.Width && sy < image.Height)
        Put(At(part, x, y), image.Pixel(sx, sy));
    }
  return part;
}

// Pixels that land outside the image are dropped by SetRasterPixel.
void PasteRaster(RasterImage& image, const RasterImage& part, int left, int top) {
  for (int y = 0; y < part.Height; ++y)
    for (int x = 0; x < part.Width; ++x) SetRasterPixel(image, left + x, top + y, part.Pixel(x, y));
}

}  // namespace qv
