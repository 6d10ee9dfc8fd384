#pragma once

#include <array>

#include "dataio/sounding_export.h"
#include "engine/survey_records.h"

// The readings of the data set as the conversion to soundings takes them, and the page
// of the conversion window that fits them best.

namespace qv {

// One row per receiver, records in order: the electrode indexes of A, B, M and N, the
// apparent resistivity, the chargeability (NoValue without IP) and the resistance,
// taken from the slots that hold them in the parameter mode (0 resistivity, 1 IP).
SoundingRows SoundingRowsOfDataSet(const Asource& sources, int paramMode, bool hasIP);

// The rows of each family: "Schlumberger/Wenner" (the potential pair within the
// current pair), "Pole-Dipole", "Dipole-dipole", "Pole-pole". A row with both current
// electrodes and a potential electrode missing is in none.
std::array<int, 4> SoundingFamilyCounts(const SoundingRows& rows);

// The page of the largest family (the lowest page on a tie, the first without rows);
// "Streamer" whenever the line has a water level.
SoundingPage SoundingPageOfRows(const SoundingRows& rows, double waterLevel);

}  // namespace qv
