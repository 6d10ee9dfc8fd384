#pragma once

// The weight of a datum from its error estimate, and the error gate drawn back from a
// weight. The instrument readers turn error columns into data weights with ErrorWeight;
// the data displays and filters draw gates with ErrorBounds.

namespace qv {

// Weight in [0, 1] of a value v with error e: e in the value's unit when `absolute`,
// else in percent of v. No error gives 1. A percent error of a zero value weighs as
// the same percent error of any other value does (the weight of a percent error does
// not depend on the value).
double ErrorWeight(bool absolute, double e, double v);

// The error gate [lower, upper] around v for weight w: v itself for w >= 1. The gate's
// half-width is the one of two candidates whose absolute ErrorWeight lies closer to w;
// without `additive` the gate is then made a factor m around v (v / m .. v * m). A
// zero value has the gate [0, 0], where no factor exists.
void ErrorBounds(bool additive, double& upper, double& lower, double w, double v);

}  // namespace qv
