#include <algorithm>
#include <cmath>

#include "sections/model_section_data.h"

// The model picture drawn cell by cell: each cell a quadrilateral in the colour of its
// value, hatched when selected or fixed, outlined by the mesh (or pulled in by a pixel
// so that neighbours do not overlap), with object borders where neighbours differ by
// more than BorderThreshold percent of the scale.
namespace qv {
namespace {

constexpr std::int32_t kWhite = 0xFFFFFF;
constexpr std::int32_t kBlack = 0;

// Pixels are whole numbers, rounded half to even; what is not a number lands on 0.
int RoundPixel(double p) {
  if (!std::isfinite(p)) return 0;
  return static_cast<int>(std::nearbyint(std::clamp(p, -1e9, 1e9)));
}

int Channel(std::int32_t c, int shift) {
  return (c >> shift) & 0xFF;
}

// Per channel the mean of two colours, rounded half to even (white and black give
// 128 grey).
std::int32_t MeanColor(std::int32_t a, std::int32_t b) {
  std::int32_t c = 0;
  for (int shift : {0, 8, 16}) {
    const int v = static_cast<int>(std::nearbyint((Channel(a, shift) + Channel(b, shift)) / 2.0));
    c |= v << shift;
  }
  return c;
}

template <class Grid>
bool InGrid(const Grid& grid, int column, int row) {
  return column >= 0 && column < grid.Length() && row >= 0 && row < grid[column].Length();
}

}  // namespace

std::int32_t ContrastColor(std::int32_t color) {
  const int sum = Channel(color, 0) + Channel(color, 8) + Channel(color, 16);
  return sum < 384 ? kWhite : kBlack;
}

void ModelSectionData::SizeImage(int width, int height) {
  ModelImage.Reset(width, height, SectionImageClearColor);
}

double ModelSectionData::XToImage(double x) const {
  if (XMax == XMin) return 0.0;
  return (x - XMin) * ModelImage.Width / (XMax - XMin);
}

double ModelSectionData::ZToImage(double z) const {
  if (ZMax == ZMin) return 0.0;
  return (z - ZMin) * ModelImage.Height / (ZMax - ZMin);
}

int ModelSectionData::XToPixel(double x) const {
  return RoundPixel(XToImage(x));
}

int ModelSectionData::ZToPixel(double z) const {
  return RoundPixel(ZToImage(z));
}

double ModelSectionData::PixelToX(double pixel) const {
  if (ModelImage.Width <= 0) return XMin;
  return XMin + pixel * (XMax - XMin) / ModelImage.Width;
}

double ModelSectionData::PixelToZ(double pixel) const {
  if (ModelImage.Height <= 0) return ZMin;
  return ZMin + pixel * (ZMax - ZMin) / ModelImage.Height;
}

CellCorners ModelSectionData::CornersOfCell(int column, int row) const {
  CellCorners k;
  k.XLeft = XToPixel(XNodes[column]);
  k.XRight = XToPixel(XNodes[column + 1]);
  k.TopLeft = ZToPixel(NodeZ(column, row));
  k.TopRight = ZToPixel(NodeZ(column + 1, row));
  k.BottomLeft = ZToPixel(NodeZ(column, row + 1));
  k.BottomRight = ZToPixel(NodeZ(column + 1, row + 1));
  return k;
}

void ModelSectionData::DrawCells() {
  if (ValueLayers.IsEmpty()) return;
  if (ModelImage.Width == 0 || ModelImage.Height == 0) {
    // No picture yet (before the chart is laid out, or headless): nothing to draw into.
  } else if (SmoothMode || LayeredMode) {
    RenderImage();
  } else {
    const int columns = std::min(LastColumn, XNodes.Length() - 2);
    const int rows = std::min(LastRow, ZNodes.Length() - 2);
    for (int c = 0; c <= columns; ++c)
      for (int r = 0; r <= rows; ++r) PaintCellPolygon(CornersOfCell(c, r), false, r, c);
  }
  // The cell under the mouse stays what it is; an unset one, or one the mesh no longer
  // has, becomes the first cell (the colour bar shows once a cursor cell is set).
  if (CursorColumn < 0 || CursorRow < 0 || CursorColumn > LastColumn || CursorRow > LastRow)
    CursorColumn = CursorRow = 0;
  MarkShown = false;
  PublishImage();
}

void ModelSectionData::RedrawCell(int column, int row) {
  if (column < 0 || row < 0 || column > XNodes.Length() - 2 || row > ZNodes.Length() - 2) return;
  PaintCellPolygon(CornersOfCell(column, row), true, row, column);
}

void ModelSectionData::DrawCell(int column, int row) {
  if (ReadOnly || column < 0 || column > LastColumn || row < 0 || row > LastRow) return;
  RedrawCell(column, row);
  PublishImage();
}

void ModelSectionData::RefreshCell(int column, int row) {
  if (column < 0 || row < 0 || column > XNodes.Length() - 2 || row > ZNodes.Length() - 2) return;
  RedrawCell(column, row);
  PublishImage();
}

void ModelSectionData::RedrawColumnsAround(int i) {
  if (i <= 0 || i >= LastColumn + 1) return;
  for (int c = i - 1; c <= i; ++c)
    for (int r = 0; r <= LastRow; ++r) RedrawCell(c, r);
  PublishImage();
}

void ModelSectionData::RedrawRowsAround(int j) {
  if (j <= 0 || j >= LastRow + 1) return;
  for (int c = 0; c <= LastColumn; ++c)
    for (int r = j - 1; r <= j; ++r) RedrawCell(c, r);
  PublishImage();
}

void ModelSectionData::PaintCellPolygon(const CellCorners& k, bool single, int row, int column) {
  if (SmoothMode || ModelImage.Width == 0 || ModelImage.Height == 0) return;
  const double v = CellValue(column, row);
  const std::int32_t fill = ColorOfValue(v);

  const bool selected = InGrid(Selected, column, row) && Selected[column][row];
  const bool fixed = InGrid(Fixed, column, row) && Fixed[column][row];
  const bool hatched = selected || fixed;
  std::int32_t hatch = selected && fixed ? MeanColor(SelectionColor, FixedColor)
                       : selected        ? SelectionColor
                                         : FixedColor;
  // White stands for a colour that shows on the fill.
  if (hatch == kWhite) hatch = ContrastColor(fill);

  const int xl = k.XLeft, xr = k.XRight;
  if (row == LastRow && TopoX.Length() >= 3) {
    // The bottom row under topography, down to the bottom of the picture when asked.
    const int bottom = ModelImage.Height;
    if (ExtendLastRow)
      FillCellQuad(ModelImage, xl, xr, k.TopLeft, k.TopRight, bottom, bottom, fill, hatched, hatch,
                   fill);
    else
      FillCellQuad(ModelImage, xl, xr, k.TopLeft, k.TopRight, k.BottomLeft, k.BottomRight, fill,
                   hatched, hatch, fill);
  }

  if (MeshVisible) {
    FillCellQuad(ModelImage, xl, xr, k.TopLeft, k.TopRight, k.BottomLeft, k.BottomRight, fill,
                 hatched, hatch, MeshColor);
  } else {
    // Pulled in by one pixel on the right and at the bottom, so neighbours meet without
    // overlapping; the last column and row, and cells without width or height, keep it.
    const int e = column == LastColumn || xr == xl ? 1 : 0;
    const int f = row == LastRow || k.BottomLeft == k.TopLeft ? 1 : 0;
    FillCellQuad(ModelImage, xl, xr + e - 1, k.TopLeft, k.TopRight, k.BottomLeft + f - 1,
                 k.BottomRight + f - 1, fill, hatched, hatch, fill);
    SetRasterPixel(ModelImage, xl, k.TopLeft, fill);
  }

  if (!BordersVisible || xr < xl || k.BottomLeft < k.TopLeft || k.BottomRight < k.TopRight) return;
  const auto differs = [&](int c, int r) {
    return ValueDifference(v, CellValue(c, r)) > BorderThreshold;
  };
  if (column == 0 || differs(column - 1, row))
    DrawRasterLine(ModelImage, xl, k.TopLeft, xl, k.BottomLeft, BorderColor);
  if (row == 0 || differs(column, row - 1))
    DrawRasterLine(ModelImage, xl, k.TopLeft, xr, k.TopRight, BorderColor);
  if ((single || column == LastColumn) && (column == LastColumn || differs(column + 1, row)))
    DrawRasterLine(ModelImage, xr, k.TopRight, xr, k.BottomRight, BorderColor);
  if (single && row != LastRow && differs(column, row + 1))
    DrawRasterLine(ModelImage, xl, k.BottomLeft, xr, k.BottomRight, BorderColor);
}

void ModelSectionData::MarkLinkedCell(double xl, double xr, double ztl, double ztr, double zbl,
                                      double zbr) {
  if (!ReadOnly) return;
  const int l = XToPixel(xl), r = XToPixel(xr);
  const int tl = ZToPixel(ztl), tr = ZToPixel(ztr), bl = ZToPixel(zbl), br = ZToPixel(zbr);
  if (MarkShown) PasteRaster(ModelImage, MarkBitmap, MarkRect.Left, MarkRect.Top);
  // The part of the marker's rectangle inside the picture is kept.
  MarkRect.Left = std::max(l - 1, 0);
  MarkRect.Right = std::min(r + 1, ModelImage.Width - 1);
  MarkRect.Top = std::max(std::min(tl, tr) - 2, 0);
  MarkRect.Bottom = std::min(std::max(bl, br) + 2, ModelImage.Height - 1);
  MarkBitmap = CopyRasterRect(ModelImage, MarkRect);
  DrawRasterLine(ModelImage, l, tl, r, tr, kBlack);
  DrawRasterLine(ModelImage, r, tr, r, br, kBlack);
  DrawRasterLine(ModelImage, r, br, l, bl, kBlack);
  DrawRasterLine(ModelImage, l, bl, l, tl, kBlack);
  MarkShown = true;
  PublishImage();
}

}  // namespace qv
