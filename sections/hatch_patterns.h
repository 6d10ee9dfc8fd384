#pragma once

// The hatch table of lithological columns: layer patterns 8 and above are 8 x 8 bitmaps.

namespace qv {

// Bitmap pattern n >= 8 of the hatch table: the row bits (8 x 8, bit 7 leftmost). Any
// number gives a pattern of the table.
const unsigned char* HatchBitmap(int pattern);
// How many distinct bitmap patterns there are (8 .. 8 + count - 1).
int HatchPatternCount();

}  // namespace qv
