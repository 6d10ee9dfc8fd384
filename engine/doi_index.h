#pragma once

#include "numeric/arrays.h"

// The depth-of-investigation index of a model from two inversions of its own synthetic
// data drawn towards two references (three times more and three times less resistive
// than the smoothed model): where both end at the same resistivity the data decide the
// model (index 0), where each stays at its own reference they do not (index 1).
namespace qv {

// The factor between the smoothed model and each reference.
inline constexpr double kDOIReferenceFactor = 3.0;

// Passes of the five-point average over a grid [column][row] (the cell, its left,
// right, upper and lower neighbours, indexes clamped into the grid), each pass reading
// the previous one; on the logarithms (a geometric mean) when `logarithmic`.
ararofdoubleM FivePointAverage(const ararofdoubleM& grid, int passes, bool logarithmic);

// Every cell times `factor`.
ararofdoubleM ScaledGrid(const ararofdoubleM& grid, double factor);

// Per cell, with D = |ln R1 - ln R2|: index sqrt(|ln M1 - ln M2| / D) and deviation
// (|ln M1 - ln R1| + |ln M2 - ln R2|) / D / (cell width x cell height), from the x and
// depth nodes. Not smoothed. Cells that the grids do not all hold, and cells without a
// positive value, are 0 in both.
void DOIGrids(const ararofdoubleM& m1, const ararofdoubleM& m2, const ararofdoubleM& r1,
              const ararofdoubleM& r2, const arofdoubleM& xNodes, const arofdoubleM& zNodes,
              ararofdoubleM& index, ararofdoubleM& deviation);

}  // namespace qv
