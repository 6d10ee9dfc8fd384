#pragma once

#include "numeric/arrays.h"

// "Convert AMN&&MNB -> AMNB" and "Convert AMN&&MNB -> AMNA": every forward pole-dipole
// record (the current electrode left of the dipole) is paired with the first reverse
// record of the same dipole (the current electrode right of it) whose distance to the
// dipole is not more than 0.001 m shorter, and the pair becomes one four-electrode
// record whose resistance is the sum (a Schlumberger-type reading) or the difference
// of the two.

namespace qv {

struct MainState;
struct SurveyData;
class PrepareHost;

// The rows of the converted raw table (width RawRowBaseWidth, no channels): C1 the
// forward current electrode, C2 the reverse one, P1 and P2 the dipole, weight 1, the
// resistance sum or difference where both are present and, with IP, the mean of the
// two chargeabilities. Values are read in the resistivity layout whatever paramMode
// says. Empty when no pair exists.
ararofdoubleM PairPoleDipoleRecords(const SurveyData& data, int paramMode, bool hasIP, bool sum);

// Converttoschlum without the window: "No data" and nothing changed when no pair
// exists; otherwise the new table replaces the old one (the difference also makes the
// return electrode count with the sign of A, signed resistances and the resistance
// view), the channels and the along-slope topography are dropped and the data set is
// rebuilt. The caller redraws.
bool Converttoschlum(MainState& state, PrepareHost& host, bool sum);

}  // namespace qv
