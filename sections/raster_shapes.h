#pragma once

#include <cstdint>

#include "sections/triangle_raster.h"

// Plain drawing on a RasterImage for the cell pictures of the model sections: single
// pixels, lines with both end pixels, and the cells themselves, which are quadrilaterals
// with two vertical sides. Everything is clipped to the picture; integer pixel corners
// throughout, so a picture is the same on every machine.
//
// Rounding along a slanted edge is shared by lines and fills: the row at column x of
// the edge from (x0, y0) to (x1, y1) is y0 + (y1 - y0)·(x - x0)/(x1 - x0) rounded half
// up, exactly, whichever end the edge starts from. Thus the outline of a cell lies on
// the border of its fill, and two cells whose edges are the same line shifted by one
// row meet without a gap or an overlap.
namespace qv {

// A rectangle of pixels, both corners inclusive.
struct PixelRect {
  int Left = 0;
  int Top = 0;
  int Right = -1;
  int Bottom = -1;
  int Width() const { return Right - Left + 1; }
  int Height() const { return Bottom - Top + 1; }
};

// Sets one pixel; nothing outside the picture.
void SetRasterPixel(RasterImage& image, int x, int y, std::int32_t color);

// The line from (x0, y0) to (x1, y1), both end pixels included: one pixel per column
// of a flat line, one per row of a steep one.
void DrawRasterLine(RasterImage& image, int x0, int y0, int x1, int y1, std::int32_t color);

// The hatch of selected and fixed cells: an 8 × 8 pattern fixed to the picture's
// origin; true where the hatch colour is drawn.
bool HatchInk(int x, int y);

// The fill of a cell: the quadrilateral (xl, tl), (xr, tr), (xr, br), (xl, bl) with its
// vertical sides at xl and xr (xl <= xr), every pixel of columns xl..xr from its top
// edge to its bottom edge. `hatched` draws the hatch in `hatchColor` over `fill`. Then
// the outline in `pen` (kNoPen for none).
inline constexpr std::int32_t kNoPen = -1;
void FillCellQuad(RasterImage& image, int xl, int xr, int tl, int tr, int bl, int br,
                  std::int32_t fill, bool hatched, std::int32_t hatchColor, std::int32_t pen);

// A copy of the pixels of `rect` (clipped to the picture; pixels beyond it are black),
// and the copy put back with its top-left corner at (left, top).
RasterImage CopyRasterRect(const RasterImage& image, const PixelRect& rect);
void PasteRaster(RasterImage& image, const RasterImage& part, int left, int top);

}  // namespace qv
