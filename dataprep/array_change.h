#pragma once

#include "engine/survey_records.h"
#include "numeric/arrays.h"

// "Change electrodes array" on a surface line: the electrodes stay where they are and
// a new measurement sequence, designed with positions on multiples of the electrode
// separation, is moved onto them.

namespace qv {

// The separation offered to the designer: the trimmed mean of the gaps between the
// sorted distinct along-surface positions (equal within 0.00001); NoValue with fewer
// than two positions.
double ElectrodeSeparation(const elecarray& electrodes);

// Moves every present x of the columns C1 .. P2 onto electrode k = round(x / s): its
// horizontal position when `horizontal`, else its along-surface position. A separation
// that is not above 0, or a k outside the electrode list, gives a message and leaves
// the table as it was (false): the sequence must fit the existing cable.
bool SnapSequenceToElectrodes(ararofdoubleM& table, const elecarray& electrodes, double s,
                              bool horizontal);

// Whether the table's positions are horizontal ones: the largest x of the present
// topography and of the topography kept from the load differ by less than 0.01 (also
// when both are empty).
bool TopographyUnchanged(const arofcomplexM& topography, const arofcomplexM& saved);

}  // namespace qv
