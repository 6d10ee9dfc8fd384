#pragma once

#include "numeric/arrays.h"

// Robust reweighting of data shared by the full-waveform inversion of the program and the
// time-domain console engine.
namespace qv {

// Lowers the weights of values whose weighted residuals absResiduals[i] (|r_i| with the
// current weight) stand out, with the robust scale of the whole data set. Weights never
// rise; values with a zero residual keep theirs.
void RobustDataReweight(arofdoubleM& weights, const arofdoubleM& absResiduals);

}  // namespace qv
