/*
 * Paints a palette into an image in layers: the white pin strip, one vertical line per colour
 * column, a black frame, the tick pins and the histogram line. PreviewTickX places the pins and
 * PreviewPercent turns mouse positions back into percent for the editor; apart from rounding they
 * are inverses and must change together.
 */
#include "sections/ui/palette_preview.h"

#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>

namespace qv {
namespace {

QColor Color(std::int32_t c) {
  return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

int RoundInt(double v) {
  return static_cast<int>(std::nearbyint(v));
}

}  // namespace

// At width 344, 25 percent is 324 · 0.25 + 10 = 91.
int PreviewTickX(int width, double percent) {
  return RoundInt((width - 2 * kPreviewMargin) * percent / 100.0 + kPreviewMargin);
}

// The result is not clamped, so margin pixels give values outside 0 to 100. The lower limit on the
// span avoids a division by zero on a narrow bar.
double PreviewPercent(int width, double x) {
  const int span = std::max(width - 2 * kPreviewMargin, 1);
  return (x - kPreviewMargin) / span * 100.0;
}

void DrawPalettePreview(QImage& image, TGradPalette& palette, int selectedTick,
                        const arofintM& histogram) {
  const int W = image.width(), H = image.height();
  const int span = W - 2 * kPreviewMargin;
  if (span <= 0 || H <= kPreviewMargin) return;
  QPainter painter(&image);
  painter.fillRect(0, 0, W, kPreviewMargin, Qt::white);
  palette.EnsureTickPositions();

  // One colour per pixel column.
  std::vector<std::int32_t> columns(static_cast<size_t>(span));
  if (palette.Stepped && palette.AllowSteps && palette.StepCount > 0) {
    // The preview shows the colours at 0, 1/s, ..., (s − 1)/s of the scale.
    const int s = palette.StepCount;
    const arofintM t = InterpolateTicks(s, palette.TickColors, palette.TickPositions);
    const double columnsPerStep = double(span) / s;
    for (int i = 0; i < span; ++i) {
      // With 4 steps on 324 columns a step is 81 wide: column 100 gives 0.73 and so step 1, and
      // the last column, 323, gives 3.49 and so step 3.
      const int k = std::clamp(RoundInt(i / columnsPerStep - 0.5), 0, s);
      columns[static_cast<size_t>(i)] = t[k];
    }
  } else {
    const arofintM t = InterpolateTicks(span, palette.TickColors, palette.TickPositions);
    for (int i = 0; i < span; ++i) columns[static_cast<size_t>(i)] = t[i];
  }
  for (int i = 0; i < span; ++i) {
    painter.setPen(Color(columns[static_cast<size_t>(i)]));
    painter.drawLine(i + kPreviewMargin, kPreviewMargin, i + kPreviewMargin, H);
  }
  painter.setPen(Qt::black);
  painter.setBrush(Qt::NoBrush);
  // The outline is drawn one pixel beyond the given size, so the −1 puts it on the last column and
  // row.
  painter.drawRect(kPreviewMargin, kPreviewMargin, span - 1, H - kPreviewMargin - 1);

  const int n = std::min(palette.TickColors.Length(), palette.TickPositions.Length());
  painter.setBrush(QColor(192, 192, 192));
  for (int i = 0; i < n; ++i) {
    const int a = PreviewTickX(W, palette.TickPositions[i]);
    painter.setPen(i == selectedTick ? Qt::red : QColor(128, 128, 128));
    painter.drawPolygon(QPolygon(
        {QPoint(a, 10), QPoint(a - 3, 7), QPoint(a - 4, 1), QPoint(a + 4, 1), QPoint(a + 3, 7)}));
  }

  const int bins = histogram.Length();
  if (bins > 11) {
    const auto [lo, hi] = std::minmax_element(histogram.begin(), histogram.end());
    const double m = *lo, M = *hi;
    QPolygon line;
    for (int j = 0; j < bins; ++j) {
      const double share = M > m ? (histogram[j] - m) / (M - m) : 0.0;  // all equal: flat
      // Each point is at the centre of its bin. At H = 49 the lowest count is at y = 47 and the
      // highest at 22.
      line << QPoint(RoundInt(span * (j + 0.5) / bins + kPreviewMargin),
                     RoundInt(H - 2 - H / 2.0 * share));
    }
    painter.setPen(QColor(192, 192, 192));
    painter.drawPolyline(line);
  }
}

}  // namespace qv
