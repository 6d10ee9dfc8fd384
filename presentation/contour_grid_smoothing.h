#pragma once

#include "numeric/arrays.h"

// The smoothing every contour section applies to its value grid before the contours
// are traced.

namespace qv {

// Called before the smoothing; marks no cells (the mask stays empty).
ararofdoubleM ContourGridHook(const ararofdoubleM& grid);

// `passes` rounds ("Smoothness degree"; none for 0 or less) of replacing every value
// grid[i][j] by the mean of itself and its four neighbours from the round before; a
// neighbour beyond the edge counts as the edge value itself. Rows are as long as row
// 0. With `logarithmic` the means are taken of the natural logarithms (a geometric
// mean). The mask is not read. The grid is not changed.
ararofdoubleM SmoothGridForContours(const ararofdoubleM& grid, const ararofdoubleM& mask,
                                    bool logarithmic, int passes);

}  // namespace qv
