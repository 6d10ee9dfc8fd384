#pragma once

#include "numeric/arrays.h"

// The water rows that a water layer puts on top of the model grid.
namespace qv {

// Relative depths of `rows` water rows, from -1 (the water surface) towards 0 (the
// ground surface, not included). Rows are thin (thickness 1) where electrodes are and
// thicken by 1.15 per row away from them: near the water surface when an electrode
// hangs in the water (surfaceBuried: on the surface list but with a depth), near the
// bed when an electrode is off the surface (offSurface), near both when both. Without
// conducting water (waterRes > 1e8) the rows are thin at the bed and thicken by 1.5
// upwards.
arofdoubleM WaterRowDepths(int rows, bool surfaceBuried, bool offSurface, double waterRes);

}  // namespace qv
