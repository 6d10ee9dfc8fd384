#pragma once

#include <vector>

#include "dataprep/electrode_list.h"

// The source records of the data set: the rows of the cleaned, sorted raw table grouped
// by their current-electrode pair, one receiver per row.

namespace qv {

struct MainState;

// Builds Sources from the raw table and the electrode list: one record per run of
// consecutive rows with the same current electrodes, one receiver per row with its
// values, channels and electrode indexes. Also decides whether the iso-graphs make
// sense (a survey with one reading per source gets "Iso-PsZ graphics").
void BuildSourceRecords(MainState& state, const std::vector<RemoteSlotMask>& remoteSlots);

// Keeps the values as loaded in every receiver (channels, resistance, chargeability)
// and, with data, sets HasIP from whether any receiver holds a chargeability.
void KeepLoadedValues(MainState& state);

// A missing weight becomes 1, a negative one 0; a missing or zero IP weight takes the
// weight.
void RepairWeights(Asource& sources);

}  // namespace qv
