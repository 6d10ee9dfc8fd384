#pragma once

#include <string>
#include <vector>

#include "engine/survey_records.h"

// What the electrode marks of the model section say ("Display on electrode"): nothing,
// the electrode's number, its position along the line or the misfit of the readings
// that use it, and how many marks are skipped between two drawn ones so that a long
// line stays readable.
namespace qv {

namespace electrodelabel {
inline constexpr int Nothing = 0;
inline constexpr int Index = 1;
inline constexpr int Distance = 2;
inline constexpr int Rms = 3;
}  // namespace electrodelabel

// Every n-th mark is drawn: (electrodes - 1) / 50 for the numbers, / 30 for the
// positions and misfits, rounded half to even, at least 1.
int ElectrodeMarkStep(int electrodeCount, int mode);

// The misfit of every electrode in per cent: the root mean square of the relative
// differences between observed and calculated apparent values of the readings it takes
// part in (as source or receiver); NoValue for an electrode without such a reading.
std::vector<double> ElectrodeRmsPercent(const Asource& data, int electrodeCount);

// The label of every electrode for a mode: "1", "2", ... for Index, the along-line
// position for Distance, the misfit ("2.5") for Rms ("" where it has none); all empty
// for Nothing.
std::vector<std::string> ElectrodeLabels(const Asource& data, const elecarray& electrodes,
                                         int mode);

}  // namespace qv
