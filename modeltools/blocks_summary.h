#pragma once

#include "numeric/arrays.h"

// Summarises a model into a few uniform blocks: an edge-preserving smoothing, a
// quantisation of the smoothed values into classes, and the mean of the original
// values of each class (geometric with `logarithmic`) written into its cells.
namespace qv {

// grid and source are [column][row]; the rows above startLayer take the values of
// source. A smoothed grid without spread gives one class.
void BlocksSummary(ararofdoubleM& grid, bool logarithmic, int classCount, int startLayer,
                   const ararofdoubleM& source);

}  // namespace qv
