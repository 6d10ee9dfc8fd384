#pragma once

#include <cstdint>

#include "numeric/arrays.h"
#include "sections/pseudo_section_data.h"
#include "sections/triangle_raster.h"

// The smooth colour image of a pseudosection, headless: what the chart component draws
// into its image tool, and what the benchmarks and tests render without a window.
namespace qv {

// The length of the colour table the image is drawn with.
inline constexpr int SectionTextureSize = 1024;

// Pixel positions of the points in a picture of width × height that spans the raw
// extent of the points (x to the right, depth downward), as the chart's image tool
// places them on linear axes. Indexed like Vertices.
void ImagePixelPositions(const PseudoSectionData& section, int width, int height,
                         arofdoubleM& pixelX, arofdoubleM& pixelY);

// The image of `section` at width × height on linear axes.
RasterImage RenderSectionImage(PseudoSectionData& section, int width, int height);

}  // namespace qv
