/*
 * Turns a pattern number and a packed colour into a brush: bitmap patterns become a repeating tile
 * painted by HatchImage, the rest use Qt's own brush styles.
 */
#include "sections/ui/layer_brush.h"

#include <QColor>

#include <QPainter>
#include "platform/chart/ui/fill_patterns.h"

namespace qv {

namespace {

// Red sits in the lowest byte, so 255 gives pure red and 65280 pure green.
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

// Side of the tile of a bitmap pattern: the chart layer's patterns repeat every 8 pixels.
constexpr int kTile = 8;

}  // namespace

QImage HatchImage(int pattern, std::int32_t colour) {
  QImage image(kTile, kTile, QImage::Format_RGB32);
  // A new QImage holds undefined pixels, so the white has to go in before the pattern.
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.fillRect(image.rect(), platform::PatternBrush(pattern, colour));
  painter.end();
  return image;
}

QBrush LayerBrush(int pattern, std::int32_t colour, bool clearSolid) {
  // Bitmap patterns must leave here, as BrushOf would make them solid.
  if (pattern >= platform::kFirstBitmapPattern) return QBrush(HatchImage(pattern, colour));
  if (pattern == 1 && !clearSolid) return QBrush(Qt::NoBrush);
  return QBrush(RgbColour(colour), BrushOf(pattern));
}

}  // namespace qv
