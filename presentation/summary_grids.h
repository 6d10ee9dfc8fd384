#pragma once

#include "dataio/raw_import.h"
#include "numeric/arrays.h"

// The cell grids of the summary plots: the metal factor of a resistivity and a
// polarisability model, and the average and the change of the models of a time-lapse
// (monitoring) series.

namespace qv {

// Polarisability × 1000 / resistivity, cell by cell ([column][row]); NoValue where the
// resistivity is not positive or a value is missing. Empty when the shapes differ.
ararofdoubleM MetalFactorGrid(const ararofdoubleM& resistivity,
                              const ararofdoubleM& polarizability);

// getarrmon: over every channel of kind 0 or 1 whose model grid has the shape of
// `current`, the geometric mean (average) and the mean relative deviation from it in
// percent (change). Both empty when the channel list is empty, its first channel is of
// kind 2 or more, or no channel grid fits.
void getarrmon(const arofchannelM& channels, const ararofdoubleM& current, ararofdoubleM& average,
               ararofdoubleM& change);

}  // namespace qv
