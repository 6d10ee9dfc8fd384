#pragma once

#include <optional>

// The geometry of the print-preview page: the paper in the proportions of the printer
// page, each item's rectangle from its margins (percent of the paper, measured inwards)
// and back, what lies under the mouse, and how a drag or a new overlay picture changes
// an item's rectangle. All in preview pixels.

namespace qv {

struct PageRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const PageRect&) const = default;
};

struct PageMargins {
  int left = 15;
  int top = 15;
  int right = 15;
  int bottom = 15;
  bool operator==(const PageMargins&) const = default;
};

enum PageDragMode : int {
  kDragNone = 0,
  kDragLeft = 1,
  kDragTop = 2,
  kDragRight = 3,
  kDragBottom = 4,
  kDragMove = 5,
  kDragLeftTop = 6,
  kDragRightTop = 7,
  kDragLeftBottom = 8,
  kDragRightBottom = 9,
};

// The paper on a client area of cw × ch for a printer page of pageWidth × pageHeight.
PageRect CalcPaperRect(long long pageWidth, long long pageHeight, int cw, int ch);
PageRect ItemRect(const PageRect& paper, const PageMargins& margins);
PageMargins MarginsFromRect(const PageRect& paper, const PageRect& rect);
// The drag mode a press at (x, y) would start on the current item's rectangle.
int WhereIsCursor(const PageRect& rect, int x, int y, bool allowMove, bool allowResize);

struct PageDrag {
  int mode = kDragNone;
  int startX = 0;
  int startY = 0;
  PageRect startRect;
};

// The item's rectangle after the mouse moved to (x, y). Edges and corners stay on the
// paper and short of their opposite side (a step that would pass either is not taken),
// so the rectangle never inverts and the margins stay within 0..100; with Ctrl an edge
// keeps the item's aspect ratio.
PageRect DragRect(const PageDrag& drag, const PageRect& rect, const PageRect& paper, int x, int y,
                  bool ctrl);

// Whether margins read from a settings file may be applied: each 0..99, and opposite
// margins together below 100.
bool MarginsUsable(const PageMargins& m);

// Where a new overlay picture of pictureWidth × pictureHeight goes, starting from the
// item's drawn rectangle: at its own size unless stretched; stretched, it keeps its own
// size when no more than 1.2 times the item, else it is fitted to the item's width
// (or height, when both are upright). No rectangle for a picture without pixels.
std::optional<PageRect> FitOverlayPicture(const PageRect& drawn, int pictureWidth,
                                          int pictureHeight, bool stretch);

}  // namespace qv
