/*
 * Converts between an item's margins in percent and its rectangle in preview pixels, and works out
 * how the mouse changes that rectangle. CalcPaperRect gives the paper that ItemRect,
 * MarginsFromRect and DragRect measure against; WhereIsCursor yields the mode that DragRect later
 * finds in PageDrag. The functions keep no state, so the caller holds the rectangle and the drag
 * between mouse events.
 */
#include "presentation/preview_page_geometry.h"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace qv {

namespace {

// In the default rounding mode ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int RoundHalfEven(double v) {
  return static_cast<int>(std::nearbyint(v));
}

// a × b / c of whole numbers, rounded to the nearest.
long long MulDiv(long long a, long long b, long long c) {
  return static_cast<long long>(
      std::nearbyint(static_cast<double>(a * b) / static_cast<double>(c)));
}

// Within 4 pixels on either side.
bool Near(int a, int b) {
  return std::abs(a - b) < 5;
}

}  // namespace

PageRect CalcPaperRect(long long pageWidth, long long pageHeight, int cw, int ch) {
  PageRect paper;
  int width = 0;
  int height = 0;
  // Cross-multiplied comparison of the two aspect ratios, without division. A 210 × 297 page on an
  // 800 × 600 client gives 126000 < 237600, so the height decides: top 6, height 600 - 12 = 588,
  // width 588 × 210 / 297 = 416, left (800 - 416) / 2 = 192.
  if (pageWidth * ch < pageHeight * cw) {
    paper.top = RoundHalfEven(ch / 100.0);
    height = ch - RoundHalfEven(ch / 50.0);
    width = pageHeight > 0 ? static_cast<int>(MulDiv(height, pageWidth, pageHeight)) : cw;
    paper.left = (cw - width) / 2;
  } else {
    paper.left = RoundHalfEven(cw / 100.0);
    width = cw - RoundHalfEven(cw / 50.0);
    height = pageWidth > 0 ? static_cast<int>(MulDiv(width, pageHeight, pageWidth)) : ch;
    paper.top = (ch - height) / 2;
  }
  paper.right = paper.left + width;
  paper.bottom = paper.top + height;
  return paper;
}

PageRect ItemRect(const PageRect& paper, const PageMargins& m) {
  const int pw = paper.Width();
  const int ph = paper.Height();
  PageRect r;
  r.left = paper.left + RoundHalfEven(m.left * pw / 100.0);
  r.right = paper.right - RoundHalfEven(m.right * pw / 100.0);
  r.top = paper.top + RoundHalfEven(m.top * ph / 100.0);
  r.bottom = paper.bottom - RoundHalfEven(m.bottom * ph / 100.0);
  // Opposite margins that add up to more than 100 percent cross the edges over; swapping keeps
  // width and height from going negative.
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  return r;
}

// The inverse of ItemRect, but in whole percent: on a paper 416 wide a step is about 4 pixels, so
// a rectangle turned into margins and back can shift slightly.
PageMargins MarginsFromRect(const PageRect& paper, const PageRect& rect) {
  // A paper of no size has no percent to give: the margins stay at the default.
  if (paper.Width() <= 0 || paper.Height() <= 0) return PageMargins{};
  const double pw = paper.Width();
  const double ph = paper.Height();
  PageMargins m;
  m.left = RoundHalfEven((rect.left - paper.left) * 100.0 / pw);
  m.top = RoundHalfEven((rect.top - paper.top) * 100.0 / ph);
  m.right = RoundHalfEven((paper.right - rect.right) * 100.0 / pw);
  m.bottom = RoundHalfEven((paper.bottom - rect.bottom) * 100.0 / ph);
  return m;
}

int WhereIsCursor(const PageRect& r, int x, int y, bool allowMove, bool allowResize) {
  const bool nl = Near(x, r.left), nr = Near(x, r.right), nt = Near(y, r.top),
             nb = Near(y, r.bottom);
  const bool betweenY = y > r.top && y < r.bottom;
  const bool betweenX = x > r.left && x < r.right;
  int mode = kDragNone;
  // Corners are tested before edges, since a point near a corner is near two edges as well, and
  // the inside comes last so that a press just within the border resizes rather than moves.
  if (nl && nt)
    mode = kDragLeftTop;
  else if (nl && nb)
    mode = kDragLeftBottom;
  else if (nr && nt)
    mode = kDragRightTop;
  else if (nr && nb)
    mode = kDragRightBottom;
  else if (nl && betweenY)
    mode = kDragLeft;
  else if (nr && betweenY)
    mode = kDragRight;
  else if (nt && betweenX)
    mode = kDragTop;
  else if (nb && betweenX)
    mode = kDragBottom;
  else if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom)
    return allowMove ? kDragMove : kDragNone;
  if (!allowResize && mode != kDragNone) return kDragNone;
  return mode;
}

PageRect DragRect(const PageDrag& drag, const PageRect& rect, const PageRect& paper, int x, int y,
                  bool ctrl) {
  PageRect r = rect;
  // Each flag keeps the dragged edge on the paper and at least one pixel short of the opposite
  // edge; a corner needs both of its flags or does not move at all.
  const bool xLeft = x >= paper.left && x < r.right;
  const bool xRight = x > r.left && x <= paper.right;
  const bool yTop = y >= paper.top && y < r.bottom;
  const bool yBottom = y > r.top && y <= paper.bottom;
  const int w = std::abs(r.right - r.left);
  const int h = std::abs(r.bottom - r.top);
  // The other side a Ctrl edge drag moves, when it stays on the paper.
  const auto keepAspect = [&](int& side, double value, int low, int high) {
    // Nothing is stored on refusal, and the caller then leaves its switch case before moving the
    // dragged edge, so both sides change or neither does.
    const int v = RoundHalfEven(value);
    if (v <= low || v > high) return false;
    side = v;
    return true;
  };
  switch (drag.mode) {
    case kDragLeft:
      if (!xLeft) break;
      // The height grows in proportion to the new width: a 200 × 100 item with its right edge at
      // 300, dragged left to x = 50, becomes 250 wide and 100 × 250 / 200 = 125 high, with the top
      // staying put.
      if (ctrl && w > 0 &&
          !keepAspect(r.bottom, double(h) * std::abs(x - r.right) / w + r.top, r.top, paper.bottom))
        break;
      r.left = x;
      break;
    case kDragTop:
      if (!yTop) break;
      if (ctrl && h > 0 &&
          !keepAspect(r.right, double(w) * std::abs(r.bottom - y) / h + r.left, r.left,
                      paper.right))
        break;
      r.top = y;
      break;
    case kDragRight:
      if (!xRight) break;
      if (ctrl && w > 0 &&
          !keepAspect(r.bottom, double(h) * std::abs(r.left - x) / w + r.top, r.top, paper.bottom))
        break;
      r.right = x;
      break;
    case kDragBottom:
      if (!yBottom) break;
      if (ctrl && h > 0 &&
          !keepAspect(r.right, double(w) * std::abs(r.top - y) / h + r.left, r.left, paper.right))
        break;
      r.bottom = y;
      break;
    case kDragMove:
      // Offsets count from the press position and the rectangle held at that moment, not from
      // `rect`, so repeated mouse moves do not add up.
      r = drag.startRect;
      r.left += x - drag.startX;
      r.right += x - drag.startX;
      r.top += y - drag.startY;
      r.bottom += y - drag.startY;
      break;
    case kDragLeftTop:
      if (xLeft && yTop) r.left = x, r.top = y;
      break;
    case kDragRightTop:
      if (xRight && yTop) r.right = x, r.top = y;
      break;
    case kDragLeftBottom:
      if (xLeft && yBottom) r.left = x, r.bottom = y;
      break;
    case kDragRightBottom:
      if (xRight && yBottom) r.right = x, r.bottom = y;
      break;
    default:
      break;
  }
  return r;
}

bool MarginsUsable(const PageMargins& m) {
  for (int v : {m.left, m.top, m.right, m.bottom})
    if (v < 0 || v > 99) return false;
  // A sum of exactly 100 would leave the item no width or height.
  return m.left + m.right < 100 && m.top + m.bottom < 100;
}

std::optional<PageRect> FitOverlayPicture(const PageRect& drawn, int pictureWidth,
                                          int pictureHeight, bool stretch) {
  if (pictureWidth <= 0 || pictureHeight <= 0) return std::nullopt;
  PageRect r = drawn;
  const int w = std::abs(r.left - r.right);
  const int h = std::abs(r.bottom - r.top);
  // With stretch on, a picture 115 wide still keeps its size on an item 100 wide (120 >= 115),
  // provided the height passes too.
  if (!stretch || (w * 1.2 >= pictureWidth && h * 1.2 >= pictureHeight)) {
    r.right = r.left + pictureWidth;
    r.bottom = r.top + pictureHeight;
    return r;
  }
  const double q = double(pictureWidth) / pictureHeight;
  // An item of no height counts as wide: its width is what the picture is fitted to.
  const bool itemUpright = h > 0 && double(w) / h < 1.0;
  // An upright 100 × 200 item with a 300 × 600 picture (q = 0.5) keeps its height and becomes 200
  // × 0.5 = 100 wide. With a 600 × 300 picture (q = 2) it keeps its width and becomes 100 / 2 = 50
  // high.
  if (itemUpright && q < 1.0)
    r.right = RoundHalfEven(h * q) + r.left;
  else
    r.bottom = RoundHalfEven(w / q) + r.top;
  return r;
}

}  // namespace qv
