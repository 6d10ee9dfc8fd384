#pragma once

#include <QBrush>
#include <QPainter>
#include <QString>

#include "platform/chart/chart_color.h"

// The fill patterns a layer or body can be drawn with, by number: 0 to 7 are the brush
// styles (solid, clear, horizontal, vertical, forward diagonal, backward diagonal,
// cross, diagonal cross); 8 and above are the bitmap patterns of the table below
// (pattern n is bitmap n - 8), drawn in the pattern colour on white. A pattern number
// travels in 7 bits (0 to 127); a number past the table fills solid.
namespace qv::platform {

inline constexpr int kBrushStyleCount = 8;
inline constexpr int kFirstBitmapPattern = kBrushStyleCount;
// The number of bitmap patterns in the table.
int BitmapPatternCount();
// Every pattern number the table offers: 0 .. PatternCount() - 1.
inline int PatternCount() {
  return kBrushStyleCount + BitmapPatternCount();
}
// A pattern number as it is stored: limited to 7 bits.
inline int StoredPattern(int pattern) {
  return pattern & 0x7F;
}

// The name of a pattern ("Solid", "Sand", ...); "Pattern n" past the table.
QString PatternName(int pattern);
// The brush that fills with pattern `pattern` in `color`. Bitmap patterns and the line
// styles leave the background to the painter; FillPattern paints it white first.
QBrush PatternBrush(int pattern, ChartColor color);
// Fills `rect` with the pattern: the clear pattern draws nothing, every other pattern
// lies over an opaque white background.
void FillPattern(QPainter& painter, const QRectF& rect, int pattern, ChartColor color);

}  // namespace qv::platform
