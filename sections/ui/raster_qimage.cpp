/*
 * Moves pixels row by row rather than in one block, because QImage pads its scan lines to a
 * multiple of four bytes while the raster's rows lie back to back.
 */
#include "sections/ui/raster_qimage.h"

#include <algorithm>
#include <cstddef>

namespace qv {

RasterImage ToRaster(const QImage& picture) {
  const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
  RasterImage raster;
  raster.Reset(rgb.width(), rgb.height(), 0xFFFFFF);
  // At a width of 5, the raster's row y starts at byte 15 * y, while QImage's scan lines are 16
  // bytes apart.
  for (int y = 0; y < rgb.height(); ++y)
    std::copy_n(rgb.constScanLine(y), static_cast<std::size_t>(rgb.width()) * 3,
                raster.Rgb.begin() + static_cast<std::ptrdiff_t>(y) * rgb.width() * 3);
  return raster;
}

QImage FromRaster(const RasterImage& raster) {
  QImage image(raster.Width, raster.Height, QImage::Format_RGB888);
  for (int y = 0; y < raster.Height; ++y)
    std::copy_n(raster.Rgb.begin() + static_cast<std::ptrdiff_t>(y) * raster.Width * 3,
                static_cast<std::size_t>(raster.Width) * 3, image.scanLine(y));
  return image;
}

}  // namespace qv
