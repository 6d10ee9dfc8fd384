#pragma once

#include <array>

#include "engine/survey_records.h"
#include "numeric/arrays.h"
#include "tdip/res_forward_invers_td.h"

// Quick Cole-Cole estimates without a finite-element model: the fit of one decay (or
// phase spectrum) of a unit-resistivity Cole-Cole model through the frequency-to-time
// filter, the apparent parameters of every receiver, and the deconvolution of a
// model-space data cube.
namespace qv {

// One fit's parameters: rho0 (fixed at 1), m (a fraction), tau (s), c.
using ColeColeBlock = std::array<double, 4>;

// Fits tau and c to the shape of the decay (ratios of its values), then m to its
// amplitude, on the object's TimeFilter and Omegas. apparentMode: the fixed limits of the
// apparent parameters (m -1 .. 1, tau 0.0001 .. 10 s, c 0.001 .. 1) and the start values
// tau 0.01 s, c 0.5; otherwise the object's limits and the block's values. data: one value
// per time window (spectra: -tan of every phase), NoValue for missing. False, and the block
// unchanged, when no value is valid.
bool FitColeColeDecay(const ResForwardInversTD& td, const arofdoubleM& data, bool apparentMode,
                      ColeColeBlock& block);

// The weights of the fit's data: 0 for missing values and switched-off channels, 0.1 for
// values of the sign opposite to the largest one's, 1 otherwise.
arofdoubleM ColeColeFitWeights(const ResForwardInversTD& td, const arofdoubleM& data);

// Apparent m (percent), tau and c of every receiver into Receivers[j].ApparentParams, or
// four times NoValue where the fit has no valid value (also for a DC value of 0). Nothing
// when the first receiver already holds its parameters. False, with a message, when the
// time filter cannot be built.
bool CalcApparentParameters(ResForwardInversTD& td, const Asource& mainSources);

// The window's start sections from cube[t][column][row] (percent): per parameter group
// the decay of its first cell is smoothed, fitted and written to the group's cells, four
// passes with SmoothGrid5 between them. Outputs chargeability (percent), tau and c grids.
bool DeconvolveTDSections(ResForwardInversTD& td, const DynArray<ararofdoubleM>& cube,
                          ararofdoubleM& charge, ararofdoubleM& tau, ararofdoubleM& exponent);

// out[i][j] := mean of a[i][j] and its four neighbours, indexes clamped into the grid.
ararofdoubleM SmoothGrid5(const ararofdoubleM& a);

}  // namespace qv
