#pragma once

#include <vector>

#include "numeric/arrays.h"

// The inversion record mask of "Invert only visible data": which records take part in
// the inversion, one flag per receiver record in data-set order.

namespace qv {

struct MainState;

// All true unless "Invert only visible data" is ticked. Then, in the graphs view, only
// the records whose flat numbers `visibleCurveRecords` lists (the points of the visible
// observed curves; numbers outside the data set are ignored); in the pseudosection
// view only the records whose absolute array kind is the record filter (every record
// for a negative filter); any other view leaves all true.
arofboolM GetArrayofHidden(const MainState& state, const std::vector<int>& visibleCurveRecords);

}  // namespace qv
