#include <gtest/gtest.h>

#include "presentation/preview_page_geometry.h"

namespace qv {
namespace {

// The default page of 432 × 312 pixels for an A4 printer page in portrait.
const PageRect kPaper = CalcPaperRect(2100, 2970, 432, 312);

TEST(PreviewPaper, TallPageIsCentredAcrossAndWidePageDown) {
  EXPECT_EQ(kPaper, (PageRect{108, 3, 324, 309}));
  // Landscape: the width fills the client area less 1 % each side.
  EXPECT_EQ(CalcPaperRect(2970, 2100, 432, 312), (PageRect{4, 6, 427, 305}));
  // No page size: the client area stands in.
  EXPECT_EQ(CalcPaperRect(0, 0, 432, 312), (PageRect{4, 0, 427, 312}));
}

TEST(PreviewPaper, MarginsAndRectanglesConvertBothWays) {
  const PageRect item = ItemRect(kPaper, PageMargins{10, 10, 10, 10});
  EXPECT_EQ(item, (PageRect{130, 34, 302, 278}));
  EXPECT_EQ(MarginsFromRect(kPaper, item), (PageMargins{10, 10, 10, 10}));
  // Margins that overlap give a swapped, not an inverted, rectangle.
  const PageRect swapped = ItemRect(kPaper, PageMargins{70, 0, 70, 0});
  EXPECT_LE(swapped.left, swapped.right);
  EXPECT_EQ(MarginsFromRect(PageRect{}, item), PageMargins{});
}

TEST(PreviewPaper, CursorCodesFollowEdgesCornersAndInside) {
  const PageRect r{100, 100, 200, 200};
  struct Case {
    int x, y, mode;
  };
  const Case cases[] = {{101, 102, 6}, {98, 199, 8},  {203, 97, 7},  {200, 200, 9},
                        {100, 150, 1}, {202, 150, 3}, {150, 104, 2}, {150, 196, 4},
                        {150, 150, 5}, {300, 150, 0}, {150, 206, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(WhereIsCursor(r, c.x, c.y, true, true), c.mode) << c.x << "," << c.y;
  EXPECT_EQ(WhereIsCursor(r, 150, 150, false, true), 0);
  EXPECT_EQ(WhereIsCursor(r, 100, 150, true, false), 0);
}

TEST(PreviewDrag, EdgesAndCornersStopShortOfTheirOpposite) {
  const PageRect r{130, 34, 302, 278};
  PageDrag drag;
  struct Case {
    int mode, x, y;
  };
  // Each dragged past its opposite side, or off the paper: the rectangle stays.
  const Case past[] = {
      {kDragLeft, 310, 100},       {kDragLeft, 50, 100},     {kDragRight, 120, 100},
      {kDragRight, 400, 100},      {kDragTop, 200, 290},     {kDragTop, 200, 1},
      {kDragBottom, 200, 20},      {kDragBottom, 200, 320},  {kDragLeftTop, 310, 290},
      {kDragRightBottom, 120, 20}, {kDragRightTop, 120, 40}, {kDragLeftBottom, 140, 20}};
  for (const Case& c : past) {
    drag.mode = c.mode;
    for (bool ctrl : {false, true})
      EXPECT_EQ(DragRect(drag, r, kPaper, c.x, c.y, ctrl), r) << c.mode << " " << ctrl;
  }
  drag.mode = kDragLeft;
  EXPECT_EQ(DragRect(drag, r, kPaper, 150, 100, false), (PageRect{150, 34, 302, 278}));
  drag.mode = kDragRightBottom;
  EXPECT_EQ(DragRect(drag, r, kPaper, 250, 200, false), (PageRect{130, 34, 250, 200}));
  // Every allowed drag keeps the margins within the paper.
  const PageMargins m = MarginsFromRect(kPaper, DragRect(drag, r, kPaper, 324, 309, false));
  EXPECT_TRUE(MarginsUsable(m));
}

TEST(PreviewDrag, CtrlKeepsTheAspectAndNeverDividesByZero) {
  const PageRect r{130, 34, 230, 134};  // square
  PageDrag drag;
  drag.mode = kDragRight;
  EXPECT_EQ(DragRect(drag, r, kPaper, 180, 50, true), (PageRect{130, 34, 180, 84}));
  drag.mode = kDragBottom;
  EXPECT_EQ(DragRect(drag, r, kPaper, 50, 84, true), (PageRect{130, 34, 180, 84}));
  // A Ctrl drag whose other side would leave the paper is not taken.
  drag.mode = kDragBottom;
  EXPECT_EQ(DragRect(drag, r, kPaper, 50, 300, true), r);
  // A rectangle of no width: no aspect to keep, the edge still moves.
  const PageRect flat{130, 34, 130, 134};
  drag.mode = kDragLeft;
  EXPECT_EQ(DragRect(drag, flat, kPaper, 120, 50, true).left, 120);
  drag.mode = kDragMove;
  drag.startX = 10;
  drag.startY = 10;
  drag.startRect = r;
  EXPECT_EQ(DragRect(drag, r, kPaper, 15, 8, false), (PageRect{135, 32, 235, 132}));
}

TEST(PreviewMargins, StoredMarginsAreCheckedBeforeUse) {
  EXPECT_TRUE(MarginsUsable(PageMargins{60, 0, 39, 0}));
  EXPECT_FALSE(MarginsUsable(PageMargins{60, 0, 45, 0}));
  EXPECT_FALSE(MarginsUsable(PageMargins{150, 0, 0, 0}));
  EXPECT_FALSE(MarginsUsable(PageMargins{0, -1, 0, 0}));
  EXPECT_FALSE(MarginsUsable(PageMargins{0, 50, 0, 50}));
}

TEST(PreviewPicture, FittingKeepsSizeOrAspect) {
  const PageRect placeholder{50, 60, 250, 160};  // 200 × 100
  // A compass rose keeps its own size, stretched or not.
  EXPECT_EQ(FitOverlayPicture(placeholder, 37, 49, false), (PageRect{50, 60, 87, 109}));
  EXPECT_EQ(FitOverlayPicture(placeholder, 37, 49, true), (PageRect{50, 60, 87, 109}));
  // A large logo stretched fills the item's width at its own aspect.
  EXPECT_EQ(FitOverlayPicture(placeholder, 2000, 1000, true), (PageRect{50, 60, 250, 160}));
  EXPECT_EQ(FitOverlayPicture(placeholder, 4000, 1000, true), (PageRect{50, 60, 250, 110}));
  // Upright item and upright picture: the item's height stays.
  EXPECT_EQ(FitOverlayPicture(PageRect{0, 0, 100, 200}, 500, 1000, true),
            (PageRect{0, 0, 100, 200}));
  // An item of no height, and a picture of none.
  EXPECT_EQ(FitOverlayPicture(PageRect{0, 0, 100, 0}, 2000, 1000, true), (PageRect{0, 0, 100, 50}));
  EXPECT_FALSE(FitOverlayPicture(placeholder, 0, 0, true).has_value());
  EXPECT_FALSE(FitOverlayPicture(placeholder, 100, 0, false).has_value());
}

}  // namespace
}  // namespace qv
