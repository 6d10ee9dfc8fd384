#pragma once

// The weight of a datum from its error estimate, and the error gate drawn back from a
// weight. The instrument readers turn error columns into data weights with
// ErrorWeight; the data displays and filters draw gates with ErrorBounds.

#include "dataio/error_weight.h"

namespace qv {

// The error gate [lower, upper] around v for weight w: v itself for w >= 1. The gate's
// half-width is the one of two candidates whose absolute ErrorWeight lies closer to w;
// without `additive` the gate is then made a factor m around v (v / m .. v * m). A
// zero value has the gate [0, 0], where no factor exists.
void ErrorBounds(bool additive, double& upper, double& lower, double w, double v);

}  // namespace qv
