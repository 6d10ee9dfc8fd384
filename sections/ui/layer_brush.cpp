#include "sections/ui/layer_brush.h"

#include <QColor>

#include "sections/hatch_patterns.h"

namespace qv {

namespace {

QColor RgbColour(std::int32_t c) {
  return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

Qt::BrushStyle BrushOf(int pattern) {
  switch (pattern) {
    case 2:
      return Qt::HorPattern;
    case 3:
      return Qt::VerPattern;
    case 4:
      return Qt::FDiagPattern;
    case 5:
      return Qt::BDiagPattern;
    case 6:
      return Qt::CrossPattern;
    case 7:
      return Qt::DiagCrossPattern;
    default:
      return Qt::SolidPattern;  // 0, and 1 (clear) painted solid
  }
}

}  // namespace

QImage HatchImage(int pattern, std::int32_t colour) {
  const unsigned char* rows = HatchBitmap(pattern);
  QImage image(8, 8, QImage::Format_RGB32);
  const QRgb ink = RgbColour(colour).rgb();
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      image.setPixel(x, y, (rows[y] >> (7 - x)) & 1 ? ink : qRgb(255, 255, 255));
  return image;
}

QBrush LayerBrush(int pattern, std::int32_t colour, bool clearSolid) {
  if (pattern >= 8) return QBrush(HatchImage(pattern, colour));
  if (pattern == 1 && !clearSolid) return QBrush(Qt::NoBrush);
  return QBrush(RgbColour(colour), BrushOf(pattern));
}

}  // namespace qv
