#pragma once

#include "numeric/arrays.h"
#include "sections/grad_palette.h"

// The calculations of the contour-level editor: levels generated between two limits,
// the value histogram shown in the palette editor, and palettes made from the level
// colours.
namespace qv {

// Spreads the levels (their count kept) from `min` to `max`, evenly or evenly in the
// logarithm, and rounds each to a short number: to the power of ten below the smaller
// of its size and its spacing to the next level (the level before, for the last one).
// A level between a negative and a positive one becomes 0. One level becomes `min`.
// False, and nothing changed, unless min < max, max is not the no-value mark and (for
// a logarithmic spread) min > 0.
bool AutomaticLevels(arofdoubleM& levels, double min, double max, bool logarithmic);

// Counts of `values` in five bins per level interval, the intervals extended by one
// spacing below the first level and above the last (the outer bins reach to ±1e30);
// in the natural logarithm of the levels when `logarithmic` and every level is
// positive. Empty with fewer than two levels.
arofintM BuildLevelHistogram(const arofdoubleM& levels, const arofdoubleM& values,
                             bool logarithmic);

// The ticks of each palette become its colours, spread evenly over the scale; a palette
// whose colour list is empty keeps its ticks.
void RebuildPalettes(const arofintM& intervalColors, const arofintM& isolineColors,
                     TGradPalette& imagePalette, TGradPalette& isolinePalette);

}  // namespace qv
