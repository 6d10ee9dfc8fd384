#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <cstdlib>

namespace qv::testing {

// The pixels of a picture of the 3D view in colour (the sections' faces), the colour bar
// at `colorBar` with its labels left out.
inline int View3DSectionPixels(const QImage& page, const QRect& colorBar) {
  int n = 0;
  const QRect bar = colorBar.adjusted(-5, -5, 60, 30);
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) {
      if (bar.contains(x, y)) continue;
      const QColor c = page.pixelColor(x, y);
      n += std::abs(c.red() - c.green()) + std::abs(c.green() - c.blue()) > 40;
    }
  return n;
}

}  // namespace qv::testing
