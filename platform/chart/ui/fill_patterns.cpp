/*
 * Turns a pattern number into a name, a brush or a filled rectangle. Numbers below
 * kBrushStyleCount index the two style tables, the next ones index kBitmaps after subtracting
 * kFirstBitmapPattern, and anything else gets a solid brush and a numbered name. FillPattern
 * builds on PatternBrush and adds the white ground that patterned brushes leave open.
 */
#include "platform/chart/ui/fill_patterns.h"

#include <QBitmap>
#include <QImage>
#include <QPainter>
#include <array>
#include <cstdint>

#include "platform/chart/chart_style.h"

namespace qv::platform {

namespace {

// One bitmap pattern: eight rows of eight pixels, the highest bit leftmost.
struct BitmapPattern {
  const char* name;
  // Row 0 is the top one; a row of 0xF0 sets the four left pixels.
  std::array<std::uint8_t, 8> rows;
};

// Lithological signs of our own, each repeating every 8 pixels.
constexpr BitmapPattern kBitmaps[] = {
    {"Sand", {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00}},
    {"Dense sand", {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00}},
    {"Silt", {0xAA, 0x00, 0x55, 0x00, 0xAA, 0x00, 0x55, 0x00}},
    {"Clay", {0x00, 0xF0, 0x00, 0x00, 0x00, 0x0F, 0x00, 0x00}},
    {"Loam", {0x00, 0xE0, 0x00, 0x04, 0x00, 0x0E, 0x00, 0x40}},
    {"Gravel", {0x60, 0x90, 0x90, 0x60, 0x06, 0x09, 0x09, 0x06}},
    {"Pebbles", {0x00, 0x38, 0x44, 0x44, 0x38, 0x00, 0x00, 0x00}},
    {"Limestone", {0xFF, 0x80, 0x80, 0x80, 0xFF, 0x08, 0x08, 0x08}},
    {"Dolomite", {0xFF, 0x80, 0x40, 0x80, 0xFF, 0x08, 0x04, 0x08}},
    {"Sandstone", {0xFF, 0x00, 0x22, 0x00, 0xFF, 0x00, 0x88, 0x00}},
    {"Shale", {0xFF, 0x00, 0x00, 0x00, 0xF0, 0x00, 0x00, 0x00}},
    {"Granite", {0x81, 0x42, 0x00, 0x00, 0x18, 0x24, 0x00, 0x00}},
    {"Peat", {0x00, 0x44, 0x28, 0x10, 0x00, 0x44, 0x28, 0x10}},
    {"Waves", {0x00, 0x30, 0x49, 0x86, 0x00, 0x30, 0x49, 0x86}},
    {"Checker", {0xF0, 0xF0, 0xF0, 0xF0, 0x0F, 0x0F, 0x0F, 0x0F}},
    {"Conglomerate", {0x66, 0x99, 0x99, 0x66, 0x00, 0x18, 0x18, 0x00}},
};
// Taken from the table, so a new entry at its end extends PatternCount() without renumbering the
// others. With 16 entries the pattern numbers run up to 23.
constexpr int kBitmapCount = static_cast<int>(sizeof(kBitmaps) / sizeof(kBitmaps[0]));

constexpr const char* kStyleNames[kBrushStyleCount] = {
    "Solid", "Clear",         "Horizontal", "Vertical", "Forward diagonal", "Backward diagonal",
    "Cross", "Diagonal cross"};

// Must keep the order of kStyleNames, since one number indexes both.
constexpr Qt::BrushStyle kQtStyles[kBrushStyleCount] = {
    Qt::SolidPattern, Qt::NoBrush,      Qt::HorPattern,   Qt::VerPattern,
    Qt::FDiagPattern, Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};

bool IsBitmap(int pattern) {
  return pattern >= kFirstBitmapPattern && pattern < kFirstBitmapPattern + kBitmapCount;
}

}  // namespace

int BitmapPatternCount() {
  return kBitmapCount;
}

QString PatternName(int pattern) {
  if (pattern >= 0 && pattern < kBrushStyleCount) return kStyleNames[pattern];
  if (IsBitmap(pattern)) return kBitmaps[pattern - kFirstBitmapPattern].name;
  return QString("Pattern %1").arg(pattern);
}

QBrush PatternBrush(int pattern, ChartColor color) {
  const QColor c = ToQColor(color);
  if (pattern >= 0 && pattern < kBrushStyleCount) return QBrush(c, kQtStyles[pattern]);
  if (!IsBitmap(pattern)) return QBrush(c, Qt::SolidPattern);
  const BitmapPattern& bitmap = kBitmaps[pattern - kFirstBitmapPattern];
  QImage bits(8, 8, QImage::Format_MonoLSB);
  bits.setColor(0, QColor(Qt::white).rgb());
  bits.setColor(1, QColor(Qt::black).rgb());
  // Bit 7 - x goes to column x: for 0x80 the shift at x = 0 gives 1, and at x = 1 gives 2, whose
  // lowest bit is 0. Index 1 marks the pixels that take the colour.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) bits.setPixel(x, y, (bitmap.rows[y] >> (7 - x)) & 1);
  QBrush brush(c);
  brush.setTexture(QBitmap::fromImage(bits));  // a bitmap texture is drawn in the brush colour
  return brush;
}

void FillPattern(QPainter& painter, const QRectF& rect, int pattern, ChartColor color) {
  if (pattern == static_cast<int>(BrushStyle::Clear)) return;
  painter.save();
  painter.setPen(Qt::NoPen);
  // Transparent mode keeps the gaps of the pattern from being painted with the painter's own
  // background, so the white laid first shows through. Like the pen, the mode is the caller's and
  // is put back by restore().
  painter.setBackgroundMode(Qt::TransparentMode);
  painter.fillRect(rect, Qt::white);
  painter.fillRect(rect, PatternBrush(pattern, color));
  painter.restore();
}

}  // namespace qv::platform
