#pragma once

#include <QBrush>
#include <QImage>
#include <cstdint>

// The fills of lithological layers: Qt brush styles for patterns 0 .. 7, the bitmap
// patterns of the chart layer's table (platform/chart/ui/fill_patterns.h, the brush
// editor's) for 8 and above. Colours are R + 256 G + 65536 B.

namespace qv {

// The bitmap pattern n >= 8 in the colour on white, one tile, as a brush texture.
QImage HatchImage(int pattern, std::int32_t colour);
// The fill of a layer: brush styles 0 .. 7 (1 clear, or solid with `clearSolid`) in the
// colour, 8 and above the hatch in the colour on white.
QBrush LayerBrush(int pattern, std::int32_t colour, bool clearSolid);

}  // namespace qv
