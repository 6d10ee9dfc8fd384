#pragma once

#include "numeric/arrays.h"

// A layered model (one value per layer, the depths of the layer tops ascending from 0,
// the last layer without a bottom) put onto the rows of one mesh column. The layer tops
// and the column's node depths cut the column into intervals (a top within 1e-5 of a
// node counts as lying on it); an interval belongs to the row that holds it, and those
// below the deepest node to the deepest row. A row takes the thickness-weighted mean
// of its intervals.

namespace qv {

// One value per row (one fewer than the nodes); empty without layers or rows.
arofdoubleM ResampleLayersToRows(const arofdoubleM& values, const arofdoubleM& tops,
                                 const arofdoubleM& nodes);

// Layer limits (lower in re, upper in im; NoValue in either: unset) per row. With b the
// share of the row's thickness in layers without limits: b <= 0.8 gives the
// thickness-weighted means of the set limits widened to (lower / (1 + b), upper ·
// (1 + b)); more gives (0, 0), no limits.
arofcomplexM ResampleLimitsToRows(const arofcomplexM& limits, const arofdoubleM& tops,
                                  const arofdoubleM& nodes);

}  // namespace qv
