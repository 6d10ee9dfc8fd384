#pragma once

#include <QImage>

#include "sections/triangle_raster.h"

// Copies between the drawing's own RGB rasters and Qt pictures.
namespace qv {

// The picture as 24-bit RGB (transparency dropped).
RasterImage ToRaster(const QImage& picture);
QImage FromRaster(const RasterImage& raster);

}  // namespace qv
