#pragma once

#include "numeric/arrays.h"

// The extended node grid: the model grid with extension columns on both sides and
// rows below, so that the outer boundary conditions act far from the electrodes.
namespace qv {

// Extension columns on each side and rows below the model grid, and the growth of
// their spacings (each spacing is 1.15^i times its inner neighbour).
inline constexpr int kExtensionColumns = 8;
inline constexpr int kExtensionRows = 8;
inline constexpr double kExtensionGrowth = 1.15;

// Surface z at an extension node at x, left of the first or right of the last model
// node of x, z (ascending x). The surface leaves the edge with the slope of the edge
// spacing d and levels off: z_edge + (atan(|x - x_edge| / d) / 0.785)^2 (z_e - z_edge),
// z_e being the edge line one spacing out. x >= x[0] counts as the right side. One node
// gives its z, none 0, a zero edge spacing the edge z.
double ExtendTopography(const arofdoubleM& x, const arofdoubleM& z, double position);

// The grid lines extended by `count` lines beyond the last one, spacing i (i = 1 ..
// count) being growth^i times the one before; at least two lines are needed.
arofdoubleM ExtendGridLines(const arofdoubleM& lines, int count, double growth);

// The node columns x with `count` columns added on each side: on the right as
// ExtendGridLines, on the left its mirror image (spacing i outwards is growth^i times
// the one inside it). x needs at least two columns.
arofdoubleM PadColumnsBothSides(const arofdoubleM& x, int count, double growth);

}  // namespace qv
