#include <algorithm>
#include <cmath>
#include <vector>

#include "sections/model_section_data.h"

// The selection shapes of a model section, painted on SelectionBitmap with one pixel
// per cell (x = column, y = row): red marks the cells the shape takes.
namespace qv {
namespace {

constexpr std::int32_t kWhite = 0xFFFFFF;
constexpr std::int32_t kBlack = 0;
constexpr std::int32_t kRed = 255;
constexpr std::int32_t kBlue = 255 << 16;

// Whether the point lies on the segment a..b (all integer coordinates).
bool OnSegment(IntPoint a, IntPoint b, int x, int y) {
  const long long cross =
      static_cast<long long>(b.x - a.x) * (y - a.y) - static_cast<long long>(b.y - a.y) * (x - a.x);
  return cross == 0 && x >= std::min(a.x, b.x) && x <= std::max(a.x, b.x) &&
         y >= std::min(a.y, b.y) && y <= std::max(a.y, b.y);
}

// A cell belongs to the polygon when its point lies inside (even-odd) or on an edge.
bool InPolygon(const pointarray& polygon, int x, int y) {
  const int n = polygon.Length();
  bool inside = false;
  for (int i = 0, j = n - 1; i < n; j = i++) {
    const IntPoint a = polygon[i], b = polygon[j];
    if (OnSegment(a, b, x, y)) return true;
    if ((a.y > y) != (b.y > y)) {
      const double xc = a.x + static_cast<double>(b.x - a.x) * (y - a.y) / (b.y - a.y);
      if (x < xc) inside = !inside;
    }
  }
  return inside;
}

void SetPixel(RasterImage& image, int x, int y, std::int32_t color) {
  const std::size_t at = (static_cast<std::size_t>(y) * image.Width + x) * 3;
  image.Rgb[at] = color & 255;
  image.Rgb[at + 1] = (color >> 8) & 255;
  image.Rgb[at + 2] = (color >> 16) & 255;
}

// Fills the 4-connected region of `from`'s colour around (x, y) with `to`, with a
// stack of its own (a large model would overflow the call stack).
void FloodFill(RasterImage& image, int x, int y, std::int32_t from, std::int32_t to) {
  if (from == to || image.Pixel(x, y) != from) return;
  std::vector<IntPoint> stack{{x, y}};
  SetPixel(image, x, y, to);
  while (!stack.empty()) {
    const IntPoint p = stack.back();
    stack.pop_back();
    const IntPoint next[4] = {{p.x - 1, p.y}, {p.x + 1, p.y}, {p.x, p.y - 1}, {p.x, p.y + 1}};
    for (const IntPoint& q : next) {
      if (q.x < 0 || q.y < 0 || q.x >= image.Width || q.y >= image.Height) continue;
      if (image.Pixel(q.x, q.y) != from) continue;
      SetPixel(image, q.x, q.y, to);
      stack.push_back(q);
    }
  }
}

}  // namespace

void ModelSectionData::SelectByShape(int column, int row, IntPoint start, IntPoint end,
                                     const pointarray& polygon, double tolerance, int kind) {
  if (column < 0 || column > LastColumn || row < 0 || row > LastRow) return;
  if (Selected.Length() != LastColumn + 1) return;
  LiftedCells = LiftedCellArray();
  const int width = LastColumn + 1, height = LastRow + 1;
  SelectionBitmap.Reset(width, height, kWhite);
  const int shape = std::abs(kind);
  if (shape == 0 || shape == 6) {
    const double seed = CellValue(column, row);
    for (int c = 0; c < width; ++c)
      for (int r = 0; r < height; ++r)
        SetPixel(SelectionBitmap, c, r,
                 ValueDifference(CellValue(c, r), seed) >= tolerance ? kBlack : kBlue);
    FloodFill(SelectionBitmap, column, row, kBlue, kRed);
  } else if (shape == 3) {
    if (!polygon.IsEmpty())
      for (int c = 0; c < width; ++c)
        for (int r = 0; r < height; ++r)
          if (InPolygon(polygon, c, r)) SetPixel(SelectionBitmap, c, r, kRed);
  } else if (shape == 4 || shape == 5) {
    const int c0 = std::max(std::min(start.x, end.x), 0),
              c1 = std::min(std::max(start.x, end.x), width - 1);
    const int r0 = std::max(std::min(start.y, end.y), 0),
              r1 = std::min(std::max(start.y, end.y), height - 1);
    // The ellipse inscribed in the rectangle of whole cells.
    const double cx = (std::min(start.x, end.x) + std::max(start.x, end.x)) / 2.0;
    const double cy = (std::min(start.y, end.y) + std::max(start.y, end.y)) / 2.0;
    const double a = std::abs(end.x - start.x) / 2.0 + 0.5,
                 b = std::abs(end.y - start.y) / 2.0 + 0.5;
    for (int c = c0; c <= c1; ++c)
      for (int r = r0; r <= r1; ++r) {
        const double u = (c - cx) / a, v = (r - cy) / b;
        if (shape == 4 || u * u + v * v <= 1.0) SetPixel(SelectionBitmap, c, r, kRed);
      }
  }
  const bool replaces = kind >= 0 && kind != 6;
  bool any = false;
  for (int c = 0; c < width; ++c)
    for (int r = 0; r < height && r < Selected[c].Length(); ++r) {
      const bool red = SelectionBitmap.Pixel(c, r) == kRed;
      if (red && !Selected[c][r]) {
        Selected[c][r] = true;
      } else if (!red && replaces && Selected[c][r]) {
        Selected[c][r] = false;
      } else {
        continue;
      }
      RedrawCell(c, r);
      any = true;
    }
  if (any) PublishImage();
}

}  // namespace qv
