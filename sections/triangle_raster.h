#pragma once

#include <cstdint>
#include <vector>

#include "numeric/arrays.h"

// A small software rasteriser for the smooth section images: triangles whose corners
// carry a texture coordinate, filled with the nearest texel of a one-dimensional
// colour table. It follows the rules of the usual graphics pipelines, so that the
// pictures look the same as a hardware rendering would, and it works in fixed point,
// so that a picture is the same on every machine:
//  - a pixel is covered when its centre (x + 0.5, y + 0.5) lies inside the triangle;
//    a centre exactly on an edge belongs to the triangle for which that edge is a top
//    or a left edge, so neighbours sharing an edge cover each pixel once;
//  - corners are snapped to 1/256 pixel;
//  - the texture coordinate is interpolated linearly at the pixel centre and picks the
//    texel floor(t · size), clamped to the table;
//  - a blended triangle interpolates its corners' opacity in the same way and mixes the
//    texel with the pixel already there: texel · a + pixel · (1 - a).
namespace qv {

// The background of the section images, (255, 255, 254): the charts show this colour as
// transparent, so the chart's own background shows around the covered area (through
// trimmed triangles, above the surface).
inline constexpr std::int32_t SectionImageClearColor = 255 | (255 << 8) | (254 << 16);

// A 24-bit picture, rows from top to bottom, three bytes (R, G, B) per pixel.
struct RasterImage {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Rgb;

  // Sizes the picture (negative sizes count as 0) and fills it with one colour.
  void Reset(int width, int height, std::int32_t color);
  // The colour (R + 256·G + 65536·B) of pixel (x, y), which must lie in the picture.
  std::int32_t Pixel(int x, int y) const;
};

// A corner: its position in pixels (y downward), its texture coordinate and, for the
// blended triangles, its opacity (0 transparent .. 1 opaque).
struct RasterCorner {
  double X = 0.0;
  double Y = 0.0;
  double T = 0.0;
  double A = 1.0;
};

// Draws one triangle in either orientation. Triangles of zero area, with corners that
// are not finite or lie farther than 2^21 pixels out, and an empty texture draw
// nothing.
void DrawTexturedTriangle(RasterImage& image, const RasterCorner& a, const RasterCorner& b,
                          const RasterCorner& c, const arofintM& texture);

// The same, with the opacity of the corners: each covered pixel becomes texel · a +
// pixel · (1 - a), a interpolated and clamped to 0..1, per channel rounded. Corners
// whose opacity is not finite draw nothing.
void DrawBlendedTriangle(RasterImage& image, const RasterCorner& a, const RasterCorner& b,
                         const RasterCorner& c, const arofintM& texture);

}  // namespace qv
