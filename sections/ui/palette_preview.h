#pragma once

#include <QImage>

#include "numeric/arrays.h"
#include "sections/grad_palette.h"

// The colour bar of the palette editor: the palette's colours across the bar (from
// x = 10 to width − 11, below a 10-pixel strip), a pin per tick in the strip (the
// selected one outlined red), and optionally a histogram of the values over the bar.
namespace qv {

inline constexpr int kPreviewMargin = 10;

// Draws the preview into `image` (its size is the bar's size). Repairs the palette's
// tick positions first.
void DrawPalettePreview(QImage& image, TGradPalette& palette, int selectedTick,
                        const arofintM& histogram);

// The pixel column of a tick position (percent) on a bar `width` pixels wide.
int PreviewTickX(int width, double percent);
// The position in percent of a pixel column.
double PreviewPercent(int width, double x);

}  // namespace qv
