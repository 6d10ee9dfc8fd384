#pragma once

#include <string>

#include "numeric/arrays.h"
#include "presentation/section_outline.h"

// The ray cut of the seismic window ("Cut by rays"): the model is trusted above the
// ray-coverage line R ((x, z) in the model frame, left to right), a line that starts and
// ends near the surface.

namespace qv {

// The kept area: R, the surface nodes over it from right to left, R's first point.
// Empty for an empty R.
arofcomplexM RayCutKeptArea(const arofcomplexM& ray, const SectionOutline& outline);

// The cut-off area: the surface left of R, R, the surface right of R, the bottom from
// right to left. Empty for an empty R.
arofcomplexM RayCutOffArea(const arofcomplexM& ray, const SectionOutline& outline);

// Writes the ray cut as a blanking file: the cut-off area closed over the top of the
// model box, z negated (plus elevationShift: 0, or the negated vertical offset of the
// depth axis with "Absolute coordinates"), as "count,1" and one line "x z" per point
// from the last to the first. Writes nothing and returns false for an empty R or an
// unusable outline; false also when the file cannot be written.
bool SaveRayCuttingBln(const std::string& fileName, const arofcomplexM& ray,
                       const SectionOutline& outline, double elevationShift);

}  // namespace qv
