#pragma once

#include <vector>

#include "engine/survey_records.h"
#include "numeric/arrays.h"

// The inversion record mask of "Invert only visible data": which records take part in
// the inversion, one flag per receiver record in data-set order. Records with
// coincident electrodes never do.

namespace qv {

struct MainState;

// A record whose two current electrodes, or whose two potential electrodes, are one
// electrode (A = B or M = N): no ground gives it a potential difference and it has no
// geometric factor. It stays in the data set, as read, but is never inverted.
bool HasCoincidentElectrodes(const source& s, int receiver);

// The records of the data set that HasCoincidentElectrodes.
int CountCoincidentElectrodeRecords(const Asource& data);

// False for the records with coincident electrodes; the rest true unless "Invert only
// visible data" is ticked. Then, in the graphs view, only
// the records whose flat numbers `visibleCurveRecords` lists (the points of the visible
// observed curves; numbers outside the data set are ignored); in the pseudosection
// view only the records whose absolute array kind is the record filter (every record
// for a negative filter); any other view leaves all true.
arofboolM GetArrayofHidden(const MainState& state, const std::vector<int>& visibleCurveRecords);

}  // namespace qv
