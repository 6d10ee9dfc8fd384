#pragma once

#include "dataio/raw_import.h"
#include "engine/survey_records.h"
#include "state/prep_settings.h"

// Snapping electrode positions onto regular steps, so that equal spacings are equal
// numbers, repeated positions are recognised and the mesh nodes fall on the electrodes:
// the rounding of the raw positions to the user's step, the receiver spacing handed to
// the mesh constructor, and the regularisation of the surface electrodes' positions
// along the ground. Remote electrodes (stored with the remote mark) take no part: they
// stand far off the line and are no grid points of it.

namespace qv {

// The mean over the values v of |v/t - round(v/t)|: how far the values lie from the
// multiples of t.
double MeanFractionalMisfit(const arofdoubleM& values, double t);

// Rounds the raw x of the electrodes to multiples of prep.RoundingStep counted from the
// first distinct position, which never moves. With prep.RoundForSources each record
// moves as a whole by the rounding of its first current electrode. Floating electrodes
// (with a water level) over ground below the water are lifted to the water surface.
// Then the rows are cleaned again (CleanRawRows), since rounding may make readings
// coincide.
void RoundRawPositions(RawImport& raw, const PrepSettings& prep);

// The receiver spacing for the mesh constructor: the mean gap of the distinct potential
// electrode positions when they are irregular (their gaps depart from the mean gap by
// 10 % or more on average), else NoValue.
double EstimateReceiverSpacing(const RawImport& raw);

// Snaps the along-surface positions of the ordinary surface electrodes (more than ten of
// them) to a fifth of their typical spacing, keeping each gap a whole number of steps.
void RegulariseElectrodeSpacing(elecarray& electrodes);

}  // namespace qv
